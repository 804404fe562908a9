/*
 * Turns a window's keys into the list of engine settings.
 */
#include "shell/engine/engine_environment.h"

namespace velmora::engine {

using platform::EngineSetting;

// Four entries follow the keys and the rest are fixed. The zoom key drives both zoom control and
// pinch zoom, and the script entry is the inverse of its key.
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

}  // namespace velmora::engine
