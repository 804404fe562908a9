// The window definition: the record from which the shell creates a window
// and its web view. Member initialisers are the values the shell assumes
// when a key is absent, so a default-constructed definition is what the
// reader yields for an empty object.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/url/url.h"

namespace velmora::window {

// A path served from the embedded frontend at the app-local origin.
struct AppLocalPath {
  std::string path;
  friend bool operator==(const AppLocalPath&, const AppLocalPath&) = default;
};

// Where the web view goes first: an external URL or an app-local path.
using WindowAddress = std::variant<url::Url, AppLocalPath>;

enum class Theme : std::uint8_t { kLight, kDark };

// Only honoured on macOS.
enum class TitleBarStyle : std::uint8_t { kVisible, kTransparent, kOverlay };

// A margin kept free between the window and the monitor's work area.
struct OverflowMargin {
  double width = 0;
  double height = 0;
  friend bool operator==(const OverflowMargin&, const OverflowMargin&) = default;
};

// Either a flag (clamp to the work area or not) or a margin to keep.
using PreventOverflow = std::variant<bool, OverflowMargin>;

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// One byte per channel, straight alpha.
struct RgbaColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

// Backdrop materials: the Windows system backdrops and the macOS visual
// effect materials.
enum class WindowEffect : std::uint8_t {
  kMica,
  kMicaDark,
  kMicaLight,
  kTabbed,
  kTabbedDark,
  kTabbedLight,
  kBlur,
  kAcrylic,
  kAppearanceBased,
  kTitlebar,
  kSelection,
  kMenu,
  kPopover,
  kSidebar,
  kHeaderView,
  kSheet,
  kWindowBackground,
  kHudWindow,
  kFullScreenUi,
  kTooltip,
  kContentBackground,
  kUnderWindowBackground,
  kUnderPageBackground,
};

// When the effects are drawn (macOS).
enum class WindowEffectState : std::uint8_t { kFollowsWindowActiveState, kActive, kInactive };

struct WindowEffects {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<RgbaColor> color;
  friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

// How the web engine treats the page while the window is hidden.
enum class BackgroundThrottling : std::uint8_t { kDisabled, kSuspend, kThrottle };

enum class ScrollBarStyle : std::uint8_t { kDefault, kFluentOverlay };

// Names a persistent web-data store (macOS and iOS).
using DataStoreIdentifier = std::array<std::uint8_t, 16>;

// The title a definition without `title` gets.
inline constexpr std::string_view kPlaceholderTitle = "Untitled window";

// Sizes and positions are logical pixels. Members follow the order of the
// key table in definition_json.cpp, which gives each its wire name.
struct WindowDefinition {
  std::string label = "main";
  bool create = true;
  WindowAddress url = AppLocalPath{"index.html"};
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title{kPlaceholderTitle};
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::kVisible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;  // label of the owner window
  std::optional<url::Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<RgbaColor> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::filesystem::path> data_directory;
  std::optional<DataStoreIdentifier> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::kDefault;

  friend bool operator==(const WindowDefinition&, const WindowDefinition&) = default;
};

}  // namespace velmora::window
