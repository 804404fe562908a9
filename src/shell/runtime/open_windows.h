// The windows that are open, and what the event loop does when one of them
// closes: once none is left the shell raises an exit request, and unless the
// request is cancelled the loop ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace velmora::runtime {

class OpenWindows {
 public:
  // `cancel_exit` answers the exit request: true keeps the loop serving.
  explicit OpenWindows(std::function<bool()> cancel_exit) : cancel_exit_(std::move(cancel_exit)) {}

  // Open from the moment the backend is asked to make it: the user can
  // close a window while its web view is still starting.
  void opened(std::string_view label);
  // A window the backend reported closed. Only the close of the last open
  // window raises the exit request; a label not open changes nothing.
  platform::AfterClose closed(std::string_view label);
  // A window the backend failed to make; raises no exit request.
  void forget(std::string_view label);

  bool is_open(std::string_view label) const;
  // Whether the loop was told to end.
  bool ending() const { return ending_; }

 private:
  std::function<bool()> cancel_exit_;
  std::vector<std::string> labels_;
  bool ending_ = false;
};

}  // namespace velmora::runtime
