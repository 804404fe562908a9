#include "shell/engine/engine_environment.h"

namespace velmora::engine {

using platform::EngineSetting;

std::vector<platform::EngineSettingValue> engine_settings(const WebKeys& keys) {
  return {
      {EngineSetting::kStatusBar, false},
      {EngineSetting::kDefaultContextMenus, true},
      {EngineSetting::kZoomControl, keys.zoom_hotkeys_enabled},
      {EngineSetting::kPinchZoom, keys.zoom_hotkeys_enabled},
      {EngineSetting::kDevTools, keys.devtools.value_or(false)},
      {EngineSetting::kScript, !keys.javascript_disabled},
      {EngineSetting::kGeneralAutofill, true},
      {EngineSetting::kSwipeNavigation, false},
      {EngineSetting::kNonClientRegionSupport, true},
  };
}

platform::ErrorDialog missing_runtime_dialog() {
  const std::string link(kRuntimeDownloadUrl);
  return platform::ErrorDialog{
      .title = "Error",
      // Three paragraphs apart by empty lines, and one line break after them.
      .text = "Could not find the WebView2 Runtime.\n\n"
              "Make sure it is installed or download it from " + link + "\n\n"
              "You may have it installed on another user account, but it is not "
              "available for this one.\n",
      .link_placeholder = link,
      .link_url = link,
  };
}

}  // namespace velmora::engine
