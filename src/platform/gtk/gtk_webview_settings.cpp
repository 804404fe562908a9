// How the core's engine settings map onto WebKitGTK, one entry per setting.
#include "platform/gtk/gtk_webview.h"

namespace velmora::platform::gtk {
namespace {

void apply(WebKitSettings* settings, const EngineSettingValue& value) {
  switch (value.setting) {
    case EngineSetting::kScript:
      webkit_settings_set_enable_javascript(settings, value.enabled);
      break;
    case EngineSetting::kDevTools:
      // Also removes "Inspect Element" from the context menu; F12 does nothing.
      webkit_settings_set_enable_developer_extras(settings, value.enabled);
      break;
    case EngineSetting::kSwipeNavigation:
      webkit_settings_set_enable_back_forward_navigation_gestures(settings, value.enabled);
      break;
    case EngineSetting::kZoomControl:
    case EngineSetting::kPinchZoom:
      // WebKitGTK has no page-zoom shortcuts or zoom gestures of its own;
      // without a handler that calls webkit_web_view_set_zoom_level the page
      // never zooms, which is the "off" state. Nothing to switch on here.
      break;
    case EngineSetting::kDefaultContextMenus:
      // Not a setting in WebKitGTK: see suppress_context_menu.
      break;
    case EngineSetting::kStatusBar:
    case EngineSetting::kGeneralAutofill:
    case EngineSetting::kNonClientRegionSupport:
      // No WebKitGTK equivalent: it shows no status bubble, offers no
      // autofill of its own and has no app-region drag areas.
      break;
  }
}

// A "context-menu" handler that returns TRUE keeps the engine's menu from
// showing; without one the engine shows it.
gboolean suppress_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/,
                               GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/,
                               gpointer /*self*/) {
  return TRUE;
}

}  // namespace

void GtkWebViewHost::apply_settings() {
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  for (const auto& value : attributes_.engine.settings) {
    apply(settings, value);
    if (value.setting == EngineSetting::kDefaultContextMenus && !value.enabled) {
      g_signal_connect(view_, "context-menu", G_CALLBACK(suppress_context_menu), this);
    }
  }
  webkit_settings_set_media_playback_requires_user_gesture(
      settings, !attributes_.engine.autoplay_without_gesture);
  if (attributes_.engine.user_agent) {
    webkit_settings_set_user_agent(settings, attributes_.engine.user_agent->c_str());
  }
}

}  // namespace velmora::platform::gtk
