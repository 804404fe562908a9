// How the core's engine settings map onto WebKitGTK, one entry per setting.
#include "platform/gtk/webkit/gtk_webview.h"

namespace velmora::platform::gtk {
namespace {

// A "context-menu" handler that returns TRUE keeps the engine's menu from
// showing; without one the engine shows it.
gboolean suppress_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/,
                               GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/,
                               gpointer /*self*/) {
  return TRUE;
}

// WebKitGTK zooms the page on a touchpad pinch, which reaches the view as
// one kind of event; a connected "event" handler that returns TRUE stops it
// before the view's own handling.
gboolean stop_touchpad_pinch(GtkWidget* /*view*/, GdkEvent* event, gpointer /*self*/) {
  return event->type == GDK_TOUCHPAD_PINCH ? TRUE : FALSE;
}

// On a touch screen the engine zooms only when the page leaves a touchmove
// of two or more fingers unhandled, the way the Touch Events model has it.
// This listener handles those moves in a script world of its own, where
// pages cannot reach it; the page still receives every touch event.
constexpr char kTouchPinchScript[] =
    "addEventListener('touchmove', (event) => {"
    "  if (event.touches.length > 1 && event.cancelable) event.preventDefault();"
    "}, {capture: true, passive: false});";
constexpr char kEngineScriptWorld[] = "velmora-engine";

}  // namespace

GObjectPtr<WebKitWebsitePolicies> website_policies(const EngineOptions& options) {
  switch (options.autoplay) {
    case AutoplayPolicy::kAllow:
      return adopt(
          webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    case AutoplayPolicy::kRequireGesture:
      return adopt(
          webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_DENY, nullptr));
    case AutoplayPolicy::kEngineDefault:
      break;
  }
  return adopt(webkit_website_policies_new());
}

void GtkWebViewHost::apply(WebKitSettings* settings, const EngineSettingValue& value) {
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
      // WebKitGTK has no page-zoom shortcuts of its own: without a handler
      // that calls webkit_web_view_set_zoom_level, Ctrl with the wheel, plus
      // or minus never zooms, which is the "off" state.
      break;
    case EngineSetting::kPinchZoom:
      if (!value.enabled) stop_pinch_zoom();
      break;
    case EngineSetting::kDefaultContextMenus:
      if (!value.enabled) {
        g_signal_connect(view_, "context-menu", G_CALLBACK(suppress_context_menu), this);
      }
      break;
    case EngineSetting::kStatusBar:
    case EngineSetting::kGeneralAutofill:
    case EngineSetting::kNonClientRegionSupport:
      // No WebKitGTK equivalent: it shows no status bubble, offers no
      // autofill of its own and has no app-region drag areas.
      break;
  }
}

void GtkWebViewHost::stop_pinch_zoom() {
  g_signal_connect(view_, "event", G_CALLBACK(stop_touchpad_pinch), this);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kTouchPinchScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kEngineScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
}

void GtkWebViewHost::apply_settings() {
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  for (const auto& value : attributes_.engine.settings) apply(settings, value);
  // The site policies carry the autoplay rule; the setting must not undo it.
  if (attributes_.engine.autoplay != AutoplayPolicy::kEngineDefault) {
    webkit_settings_set_media_playback_requires_user_gesture(
        settings, attributes_.engine.autoplay == AutoplayPolicy::kRequireGesture);
  }
  if (attributes_.engine.user_agent) {
    webkit_settings_set_user_agent(settings, attributes_.engine.user_agent->c_str());
  }
}

}  // namespace velmora::platform::gtk
