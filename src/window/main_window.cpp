/*
 * Starts from a default-constructed definition and overrides only the members named below, so the
 * rest, such as `resizable` and `visible`, keep their initialisers.
 */
#include "window/main_window.h"

#include <utility>

namespace velmora::window {

WindowDefinition main_window_definition(url::Url address, std::string title) {
  WindowDefinition definition;
  definition.label = std::string(kMainWindowLabel);
  definition.create = true;
  definition.url = std::move(address);
  definition.center = true;
  definition.width = 1200;
  definition.height = 800;
  definition.min_width = 375;
  definition.min_height = 600;
  definition.title = std::move(title);
  return definition;
}

}  // namespace velmora::window
