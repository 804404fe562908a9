// Rules for the web engine's environment that every backend applies: where
// the profile lives, the engine's argument text, its language and its
// settings. Plain data and functions, independent of any engine.
#pragma once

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

// The engine's language from the user's display language as the system
// names it: POSIX names such as "de_DE.UTF-8" or "sr_RS@latin" become
// "de-DE" and "sr-RS"; names already in that form are kept. "C" and "POSIX"
// mean no language preference and give "en-US".
std::string language_from_system_locale(std::string_view system_name);

// How the web view answers a page that asks for a new window (nothing
// opens) or to close its window (the web view goes, the window stays open).
// Navigation is never restricted.
inline constexpr platform::NewWindowPolicy kNewWindowPolicy =
    platform::NewWindowPolicy::kOpenNothing;
inline constexpr platform::PageClosePolicy kPageClosePolicy =
    platform::PageClosePolicy::kDropWebView;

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
inline constexpr std::string_view kRuntimeDownloadUrl =
    "https://developer.microsoft.com/en-us/microsoft-edge/webview2/";
platform::ErrorDialog missing_runtime_dialog();

}  // namespace velmora::engine
