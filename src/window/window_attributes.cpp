/*
 * Copies a window definition member by member into the structure the platform layer takes, without
 * converting or checking a value; the one decision made is whether the position is passed on.
 * Members about the web view, such as `url` and `user_agent`, are not carried over here. A new
 * window flag therefore has no effect through this function until a line for it is added.
 */
#include "window/window_attributes.h"

namespace velmora::window {

platform::WindowAttributes to_window_attributes(const WindowDefinition& definition,
                                                std::optional<platform::RgbaImageView> icon) {
  platform::WindowAttributes attributes;
  attributes.label = definition.label;
  attributes.title = definition.title;
  attributes.width = definition.width;
  attributes.height = definition.height;
  // Each size limit applies on its own.
  attributes.min_width = definition.min_width;
  attributes.min_height = definition.min_height;
  attributes.max_width = definition.max_width;
  attributes.max_height = definition.max_height;
  // A position needs both coordinates; with only one, the window is placed
  // as if neither were given.
  if (definition.x && definition.y) {
    // The test is for presence, not value: `x` = 0 with `y` = 0 is a real position and is passed
    // on.
    attributes.x = definition.x;
    attributes.y = definition.y;
  }
  attributes.center = definition.center;
  attributes.resizable = definition.resizable;
  attributes.maximizable = definition.maximizable;
  attributes.minimizable = definition.minimizable;
  attributes.closable = definition.closable;
  attributes.decorations = definition.decorations;
  attributes.shadow = definition.shadow;
  attributes.transparent = definition.transparent;
  attributes.maximized = definition.maximized;
  attributes.fullscreen = definition.fullscreen;
  attributes.visible = definition.visible;
  attributes.focus = definition.focus;
  attributes.focusable = definition.focusable;
  attributes.always_on_top = definition.always_on_top;
  attributes.always_on_bottom = definition.always_on_bottom;
  attributes.skip_taskbar = definition.skip_taskbar;
  attributes.content_protected = definition.content_protected;
  attributes.visible_on_all_workspaces = definition.visible_on_all_workspaces;
  attributes.icon = icon;
  return attributes;
}

}  // namespace velmora::window
