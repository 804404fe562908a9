/*
 * Keeps the labels of the open windows and decides from them whether the event loop goes on.
 */
#include "shell/runtime/open_windows.h"

#include <algorithm>

namespace velmora::runtime {

// Duplicates are not checked: a label opened twice needs two removals before is_open() turns
// false.
void OpenWindows::opened(std::string_view label) { labels_.emplace_back(label); }

platform::AfterClose OpenWindows::closed(std::string_view label) {
  auto found = std::find(labels_.begin(), labels_.end(), label);
  // Leaves early so that an unknown label cannot raise the exit request when the list is already
  // empty.
  if (found == labels_.end()) return platform::AfterClose::kKeepServing;
  labels_.erase(found);
  if (!labels_.empty() || cancel_exit_()) return platform::AfterClose::kKeepServing;
  ending_ = true;
  return platform::AfterClose::kEndLoop;
}

void OpenWindows::forget(std::string_view label) {
  auto found = std::find(labels_.begin(), labels_.end(), label);
  if (found != labels_.end()) labels_.erase(found);
}

bool OpenWindows::is_open(std::string_view label) const {
  return std::find(labels_.begin(), labels_.end(), label) != labels_.end();
}

}  // namespace velmora::runtime
