#include "platform/gtk/os_services.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/gtk/gobject_ptr.h"

namespace velmora::platform::gtk {
namespace {

Status error_from(GError* error, std::string_view what) {
  std::string message = std::string(what) + ": " + (error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return make_error(std::move(message));
}

// Launches `program` with one argument, the way a named opener is used.
Status launch_with(const std::string& program, const std::string& argument) {
  const gchar* argv[] = {program.c_str(), argument.c_str(), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, nullptr, &error)) {
    return error_from(error, "cannot start " + program);
  }
  return {};
}

}  // namespace

Status GtkOsServices::random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error("getrandom failed: " + std::generic_category().message(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

std::optional<std::filesystem::path> GtkOsServices::local_app_data_folder() {
  // The per-user data folder ($XDG_DATA_HOME, by default ~/.local/share).
  const gchar* folder = g_get_user_data_dir();
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::filesystem::path(folder);
}

Status GtkOsServices::probe_folder_writable(const std::filesystem::path& folder) {
  std::string pattern = (folder / ".write-probe-XXXXXX").string();
  const int file = g_mkstemp(pattern.data());
  if (file < 0) return make_error(std::generic_category().message(errno));
  close(file);
  if (unlink(pattern.c_str()) != 0) return make_error(std::generic_category().message(errno));
  return {};
}

std::string GtkOsServices::ui_language() {
  // The first entry is the user's preferred message locale, e.g. "de_DE.UTF-8".
  const gchar* const* names = g_get_language_names();
  return names != nullptr && names[0] != nullptr ? names[0] : "C";
}

Status GtkOsServices::show_error_dialog(const ErrorDialog& dialog) {
  // The text as Pango markup, with the placeholder turned into a live link.
  GCharPtr escaped(g_markup_escape_text(dialog.text.c_str(), -1));
  std::string markup = escaped.get();
  if (!dialog.link_placeholder.empty()) {
    GCharPtr link(g_markup_escape_text(dialog.link_url.c_str(), -1));
    GCharPtr shown(g_markup_escape_text(dialog.link_placeholder.c_str(), -1));
    if (auto at = markup.find(shown.get()); at != std::string::npos) {
      markup.replace(at, std::strlen(shown.get()),
                     std::string("<a href=\"") + link.get() + "\">" + shown.get() + "</a>");
    }
  }
  GtkWidget* window =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, nullptr);
  if (window == nullptr) return make_error("cannot create the error dialog");
  gtk_window_set_title(GTK_WINDOW(window), dialog.title.c_str());
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(window), markup.c_str());
  // Links in the label open with the default handler; the dialog stays.
  gtk_dialog_run(GTK_DIALOG(window));
  gtk_widget_destroy(window);
  return {};
}

Status GtkOsServices::open_url(std::string_view url, const std::optional<std::string>& with) {
  const std::string text(url);
  if (with) return launch_with(*with, text);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
    return error_from(error, "cannot open " + text);
  }
  return {};
}

Status GtkOsServices::open_path(std::string_view path, const std::optional<std::string>& with) {
  const std::string text(path);
  if (with) return launch_with(*with, text);
  GObjectPtr<GFile> file = adopt(g_file_new_for_path(text.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return open_url(uri.get(), std::nullopt);
}

Status GtkOsServices::reveal_items(const std::filesystem::path& folder,
                                   const std::vector<std::filesystem::path>& items) {
  // The desktop's file manager interface shows items selected in their folder.
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& item : items) {
    GObjectPtr<GFile> file = adopt(g_file_new_for_path((folder / item.filename()).c_str()));
    GCharPtr uri(g_file_get_uri(file.get()));
    g_variant_builder_add(&uris, "s", uri.get());
  }
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) return error_from(error, "cannot reach the session bus");
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) return error_from(error, "cannot show items in the file manager");
  g_variant_unref(reply);
  return {};
}

// glibc keeps freed blocks in its heaps, and after freeing one of at least
// its mmap threshold it raises the threshold to that block's size, so large
// buffers then come from the heap too and stay there; this trims every
// arena and returns its free pages.
void GtkOsServices::release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace velmora::platform::gtk
