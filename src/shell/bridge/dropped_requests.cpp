#include "shell/bridge/dropped_requests.h"

namespace velmora::bridge {

void DroppedRequests::hold(acl::Responder responder, std::optional<std::uint64_t> body_bytes) {
  // Released on return, unanswered, when it may keep more than the budget.
  if (!body_bytes || *body_bytes > kBodyBytesPerDocument) return;
  held_.push_back({std::move(responder), *body_bytes});
  body_bytes_ += *body_bytes;
  while (held_.size() > kCapPerDocument || body_bytes_ > kBodyBytesPerDocument) {
    body_bytes_ -= held_.front().body_bytes;
    held_.pop_front();
  }
}

void DroppedRequests::release_all() {
  // Moved out first: releasing a responder may call back into the backend.
  std::deque<Held> released;
  released.swap(held_);
  body_bytes_ = 0;
}

}  // namespace velmora::bridge
