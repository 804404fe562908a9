#include "shell/bridge/dropped_requests.h"

namespace velmora::bridge {

void DroppedRequests::hold(acl::Responder responder) {
  if (held_.size() == kCapPerDocument) held_.pop_front();
  held_.push_back(std::move(responder));
}

void DroppedRequests::release_all() {
  // Moved out first: releasing a responder may call back into the backend.
  std::deque<acl::Responder> released;
  released.swap(held_);
}

}  // namespace velmora::bridge
