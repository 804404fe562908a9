// The running application as the set-up hook and the shell's handlers see
// it: its windows, found by label.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace velmora::runtime {

class App {
 public:
  explicit App(platform::Backend& backend) : backend_(&backend) {}

  // The window whose web view carries `label`, or null.
  platform::Window* get_webview_window(std::string_view label) const;

  platform::Backend& backend() const { return *backend_; }

 private:
  platform::Backend* backend_;
};

}  // namespace velmora::runtime
