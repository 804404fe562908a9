/*
 * Assembles what the backend needs to open one window with its web view. The engine options come
 * first: they prepare the profile folder on disk, so a folder problem ends the creation before any
 * window is requested. The web view attributes are then filled in, the app-local scheme is added,
 * and the page bridge adds its own parts before the whole is moved to the backend. The factory
 * keeps only references, so the backend, context, module list and bridge must outlive it.
 */
#include "shell/runtime/window_creation.h"

#include "context/application_context.h"
#include "shell/assets/asset_server.h"
#include "shell/engine/engine_environment.h"
#include "shell/scheme_names.h"
#include "support/text/path_text.h"
#include "window/window_attributes.h"

namespace velmora::runtime {

WindowFactory::WindowFactory(platform::Backend& backend, const context::ApplicationContext& context,
                             const std::vector<ModuleRegistration>& modules,
                             bridge::PageBridge& page_bridge)
    : backend_(backend), context_(context), modules_(modules), page_bridge_(page_bridge) {}

Expected<platform::EngineOptions> WindowFactory::engine_options(
    const window::WindowDefinition& definition) {
  platform::EngineOptions options;
  options.private_mode = definition.incognito;
  // A window's own data directory is used as given, without the application identifier appended.
  if (definition.data_directory) {
    options.profile_folder = definition.data_directory;
  } else {
    options.profile_folder =
        engine::profile_folder(backend_.os().local_app_data_folder(), context_.config.identifier);
  }
  // With no folder known the option stays empty and both checks are skipped.
  if (options.profile_folder) {
    if (auto made = engine::ensure_profile_folder(*options.profile_folder); !made) {
      return Unexpected(made.error());
    }
    // An existing folder may still refuse new files; the engine would then
    // run without saving cookies or storage, so the start fails here instead.
    if (auto writable = backend_.os().probe_folder_writable(*options.profile_folder); !writable) {
      return make_error("cannot write to the profile folder " +
                        text::path_to_utf8(*options.profile_folder) + ": " +
                        writable.error().message);
    }
  }
  auto arguments =
      engine::browser_arguments(definition.additional_browser_args, definition.proxy_url);
  if (!arguments) return Unexpected(arguments.error());
  options.browser_arguments = *std::move(arguments);
  // Read back from the finished text, so it agrees with whichever source won. The default text
  // carries the no-user-gesture-required switch, while a window's own text without such a switch
  // leaves the engine's default.
  options.autoplay = engine::autoplay_policy(options.browser_arguments);
  // Set from the definition itself, so the proxy is passed on even when the window's own argument
  // text replaced the one with the proxy switch.
  if (definition.proxy_url) options.proxy_url = definition.proxy_url->href();
  options.language = engine::language_from_system_locale(backend_.os().ui_language());
  options.user_agent = definition.user_agent;
  options.settings =
      engine::engine_settings({.zoom_hotkeys_enabled = definition.zoom_hotkeys_enabled,
                               .javascript_disabled = definition.javascript_disabled,
                               .devtools = definition.devtools});
  return options;
}

// An external URL is used as it is. Otherwise the definition must hold an app-local path, whose
// address depends on the backend's scheme form and the window's https choice.
std::string WindowFactory::start_address(const window::WindowDefinition& definition) const {
  if (const auto* external = std::get_if<url::Url>(&definition.url)) return external->href();
  const auto& local = std::get<window::AppLocalPath>(definition.url);
  return assets::app_local_url(backend_.custom_scheme_form(), definition.use_https_scheme,
                               local.path);
}

Status WindowFactory::create(const window::WindowDefinition& definition) {
  auto engine = engine_options(definition);
  if (!engine) return Unexpected(engine.error());

  platform::WebViewAttributes webview;
  webview.label = definition.label;
  webview.url = start_address(definition);
  webview.engine = *std::move(engine);
  webview.new_window = engine::kNewWindowPolicy;
  webview.page_close = engine::kPageClosePolicy;
  webview.drag_drop_enabled = definition.drag_drop_enabled;
  // The shell's own drag events; nothing in this program listens to them.
  webview.on_drag = [](const platform::DragEvent&) {};
  webview.on_process_failed = engine::process_failure_answer;

  const auto form = backend_.custom_scheme_form();
  // Derived from webview.url, so the start address has to be set before this point.
  const std::string window_origin =
      assets::window_origin(webview.url, form, definition.use_https_scheme);
  // The scheme handler keeps this raw pointer without owning it, so the context's assets must live
  // as long as requests can arrive. The origin and form are copied into the handler because it
  // outlives this call.
  const assets::AssetProvider* provider = context_.assets.get();
  webview.schemes.push_back(
      {std::string(shell::kAppLocalScheme),
       [provider, window_origin, form](const platform::SchemeRequest& request,
                                       const platform::SchemeResponder& respond) {
         respond(assets::serve(*provider, request.uri, window_origin, form));
       },
       shell::kSchemeSecurity,
       shell::scheme_origin(form, shell::kAppLocalScheme, definition.use_https_scheme)});

  // The page bridge: its scripts with the modules' page scripts, the IPC
  // scheme and the message channel.
  std::vector<std::string> module_scripts;
  // Scripts are collected in registration order, and a module without one adds nothing.
  for (const auto& module : modules_) {
    if (module.page_script) module_scripts.push_back(*module.page_script);
  }
  // The web view is looked up by label at each call and not stored, because it can go away while
  // its window stays open; the result is null when either is missing. The lambda refers to the
  // backend itself and copies the label, so it depends on neither the factory nor the definition.
  bridge::WebViewBinding binding{
      definition.label, definition.label,
      [&backend = backend_, label = definition.label]() -> platform::WebView* {
        platform::Window* window = backend.find_window(label);
        return window != nullptr ? window->webview() : nullptr;
      }};
  // Changes `webview` in place, so it has to run before the attributes are moved into
  // create_window().
  if (auto equipped = page_bridge_.equip(webview, std::move(binding), module_scripts); !equipped) {
    return equipped;
  }

  auto created = backend_.create_window(
      window::to_window_attributes(definition, context_.default_window_icon), std::move(webview));
  if (!created) return Unexpected(created.error());
  return {};
}

}  // namespace velmora::runtime
