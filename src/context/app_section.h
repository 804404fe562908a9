// The app section of the configuration record: the window list, the
// security section and the application-wide flags.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "context/security_section.h"
#include "window/window_definition.h"

namespace velmora::context {

// An icon in the system tray or menu bar.
struct TrayIcon {
  std::optional<std::string> id;
  std::filesystem::path icon_path;
  bool icon_as_template = false;  // macOS: drawn in the menu bar's colours
  bool menu_on_left_click = true;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  friend bool operator==(const TrayIcon&, const TrayIcon&) = default;
};

struct AppSection {
  std::vector<window::WindowDefinition> windows;
  SecuritySection security;
  std::optional<TrayIcon> tray_icon;
  bool macos_private_api = false;
  bool with_global_api = false;    // inject the global API object into pages
  bool enable_gtk_app_id = false;  // use the identifier as the GTK application id
  friend bool operator==(const AppSection&, const AppSection&) = default;
};

}  // namespace velmora::context
