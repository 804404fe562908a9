#include "platform/win32/os_services.h"

#include <windows.h>
#include <bcrypt.h>
#include <malloc.h>
#include <shlobj.h>

#include <climits>

#include "platform/win32/handle.h"
#include "platform/win32/shell_open.h"
#include "platform/win32/system_library.h"
#include "platform/win32/task_dialog.h"
#include "platform/win32/text.h"

namespace velmora::platform::win32 {
namespace {

std::optional<std::wstring> wide_option(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return to_wide(*text);
}

// An item list for a path, freed with CoTaskMemFree.
Expected<UniqueCoTaskMemory<ITEMIDLIST>> item_list(const std::filesystem::path& path) {
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr)) || list == nullptr) {
    return make_error("Failed to convert path '" + to_utf8(path.native()) + "' to ITEMIDLIST");
  }
  return UniqueCoTaskMemory<ITEMIDLIST>(list);
}

}  // namespace

Status Win32OsServices::random_bytes(std::span<std::uint8_t> out) {
  // ProcessPrng is the system's own generator (Windows 10 and later) and
  // cannot fail; where it is missing, as in Wine, the system-preferred
  // generator of BCrypt gives the same quality.
  using ProcessPrngFunction = BOOL WINAPI(PBYTE, SIZE_T);
  static auto* const kProcessPrng =
      system_function<ProcessPrngFunction>(L"bcryptprimitives.dll", "ProcessPrng");
  if (kProcessPrng != nullptr && kProcessPrng(out.data(), out.size())) return {};
  if (out.size() > ULONG_MAX) return make_error("too many random bytes asked for");
  const NTSTATUS status = BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) {
    return make_error("BCryptGenRandom failed with status " +
                      std::to_string(static_cast<unsigned long>(status)));
  }
  return {};
}

std::optional<std::filesystem::path> Win32OsServices::local_app_data_folder() {
  PWSTR folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  // The system allocates the text even when it fails.
  UniqueCoTaskMemory<wchar_t> owned(folder);
  if (FAILED(found) || folder == nullptr || *folder == L'\0') return std::nullopt;
  return std::filesystem::path(folder);
}

Status Win32OsServices::probe_folder_writable(const std::filesystem::path& folder) {
  // GetTempFileNameW with no number of its own creates the file it names.
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder.c_str(), L"vwp", 0, name) == 0) {
    return make_error(system_error_text(GetLastError()));
  }
  if (!DeleteFileW(name)) return make_error(system_error_text(GetLastError()));
  return {};
}

std::string Win32OsServices::ui_language() {
  // Neutral names ("de") are allowed where the language has no region.
  wchar_t name[32] = {};
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(locale, name, static_cast<int>(std::size(name)),
                       LOCALE_ALLOW_NEUTRAL_NAMES) == 0) {
    return {};
  }
  return to_utf8(name);
}

Status Win32OsServices::show_error_dialog(const ErrorDialog& dialog) {
  return show_task_dialog(dialog);
}

Status Win32OsServices::open_url(std::string_view url, const std::optional<std::string>& with) {
  return shell_open(to_wide(url), wide_option(with));
}

Status Win32OsServices::open_path(std::string_view path, const std::optional<std::string>& with) {
  return shell_open(to_wide(path), wide_option(with));
}

Status Win32OsServices::reveal_items(const std::filesystem::path& folder,
                                     const std::vector<std::filesystem::path>& items) {
  auto folder_list = item_list(folder);
  if (!folder_list) return Unexpected(folder_list.error());
  std::vector<UniqueCoTaskMemory<ITEMIDLIST>> item_lists;
  std::vector<PCUITEMID_CHILD> children;
  for (const auto& item : items) {
    auto list = item_list(folder / item.filename());
    if (!list) return Unexpected(list.error());
    // The file manager wants each item relative to the folder: the last
    // element of its absolute list.
    children.push_back(ILFindLastID(list->get()));
    item_lists.push_back(*std::move(list));
  }
  const HRESULT shown = SHOpenFolderAndSelectItems(
      folder_list->get(), static_cast<UINT>(children.size()), children.data(), 0);
  if (FAILED(shown)) {
    return make_error("cannot show the items in the file manager: " +
                      system_error_text(static_cast<DWORD>(shown)));
  }
  return {};
}

// The C runtime's heap keeps freed blocks committed; this compacts it and
// decommits what is free.
void Win32OsServices::release_free_memory() { _heapmin(); }

}  // namespace velmora::platform::win32
