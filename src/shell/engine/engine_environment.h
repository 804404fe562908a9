// Rules for the web engine's environment that every backend applies: where
// the profile lives, the engine's argument text, its language and its
// settings. Plain data and functions, independent of any engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/expected.h"
#include "support/url/url.h"

namespace velmora::engine {

// The profile folder: the per-user local application-data folder joined with
// the application identifier. None when the known folder is unknown, and
// then the engine's own default location applies.
std::optional<std::filesystem::path> profile_folder(
    const std::optional<std::filesystem::path>& local_app_data, std::string_view identifier);

// Makes the profile folder with every missing parent; an existing folder is
// reused as it is.
Status ensure_profile_folder(const std::filesystem::path& folder);

inline constexpr std::string_view kDefaultBrowserArguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
inline constexpr std::string_view kAutoplayArgument = " --autoplay-policy=no-user-gesture-required";

// The engine's argument text. A window's own argument text wins unchanged;
// otherwise the defaults, the autoplay switch and, with a proxy, its switch.
Expected<std::string> browser_arguments(const std::optional<std::string>& window_arguments,
                                        const std::optional<url::Url>& proxy);

// " --proxy-server=<kind>://host:port" for an http or socks5 proxy address.
Expected<std::string> proxy_argument(const url::Url& proxy);

// The media autoplay that an argument text asks for, for engines that take
// no argument text: the last "--autoplay-policy=" switch decides, and a text
// without one (or with a value the engine would not know) leaves the
// engine's own default.
platform::AutoplayPolicy autoplay_policy(std::string_view browser_arguments);

// The engine's language from the user's display language as the system
// names it: POSIX names such as "de_DE.UTF-8" become "de-DE"; a modifier
// that names a script or variant keeps it ("sr_RS@latin" gives "sr-Latn-RS",
// "ca_ES@valencia" gives "ca-ES-valencia"), other modifiers ("@euro") are
// dropped; names already in that form are kept. "C" and "POSIX" mean no
// language preference and give "en-US".
std::string language_from_system_locale(std::string_view system_name);

// How the web view answers a page that asks for a new window (nothing
// opens) or to close its window (the web view goes, the window stays open).
// Navigation is never restricted.
inline constexpr platform::NewWindowPolicy kNewWindowPolicy =
    platform::NewWindowPolicy::kOpenNothing;
inline constexpr platform::PageClosePolicy kPageClosePolicy =
    platform::PageClosePolicy::kDropWebView;

// What the web view does when an engine process fails, with the one line
// it writes about it: a new web view after the browser process, a reload
// after the page's process ended or hung; the engine brings back the others
// itself.
platform::ProcessFailureAnswer process_failure_answer(platform::EngineProcessFailure failure,
                                                      std::int32_t engine_kind);

// Window keys that shape the engine's settings.
struct WebKeys {
  bool zoom_hotkeys_enabled = false;
  bool javascript_disabled = false;
  std::optional<bool> devtools;  // none: off
};

// The settings every web view is created with, one entry per setting.
std::vector<platform::EngineSettingValue> engine_settings(const WebKeys& keys);

// The error a web view creation fails with when no engine runtime exists,
// and the dialog shown to the user before that.
inline constexpr std::string_view kMissingRuntimeError =
    "Could not find the webview runtime, make sure it is installed";

// The engine runtimes a backend is built on; each has its own way back to a
// working install, so each has its own missing-runtime dialog.
enum class EngineRuntime : std::uint8_t {
  kWebView2,   // Windows: a runtime the user downloads
  kWebKitGtk,  // Linux: the distribution's WebKitGTK 4.1 package
};

// The runtime of the platform the program was built for.
constexpr EngineRuntime native_engine_runtime() {
#ifdef _WIN32
  return EngineRuntime::kWebView2;
#else
  return EngineRuntime::kWebKitGtk;
#endif
}

inline constexpr std::string_view kRuntimeDownloadUrl =
    "https://developer.microsoft.com/en-us/microsoft-edge/webview2/";
// The Debian package that holds the engine library and its helper programs.
inline constexpr std::string_view kWebKitGtkPackage = "libwebkit2gtk-4.1-0";
inline constexpr std::string_view kWebKitGtkPackageUrl =
    "https://packages.debian.org/stable/libwebkit2gtk-4.1-0";

platform::ErrorDialog missing_runtime_dialog(EngineRuntime runtime);

}  // namespace velmora::engine
