/*
 * Finds a window by label and returns it only when its web view carries that same label.
 */
#include "shell/runtime/app.h"

namespace velmora::runtime {

platform::Window* App::get_webview_window(std::string_view label) const {
  platform::Window* window = backend_->find_window(label);
  if (window == nullptr || window->webview() == nullptr) return nullptr;
  return window->webview()->label() == label ? window : nullptr;
}

}  // namespace velmora::runtime
