// Requests dropped for a wrong invoke key. The sender gets no answer, so the
// host keeps each one's responder instead of answering it; the engine keeps
// the request open while its responder lives. A page that keeps sending
// wrong keys must not grow the host without bound: what one document holds
// is capped, and all of it goes when the document does.
#pragma once

#include <cstddef>
#include <deque>

#include "shell/acl/request.h"

namespace velmora::bridge {

class DroppedRequests {
 public:
  // Per top-level document, its frames included (the engine does not say
  // which frame sent a request). No honest page ever has a request here; 16
  // keeps "no answer" observable to a page that probes a few keys while a
  // flood costs the host a fixed, small amount.
  static constexpr std::size_t kCapPerDocument = 16;

  // Keeps the responder unanswered. Past the cap the oldest is released.
  void hold(acl::Responder responder);

  // The top-level document was replaced: its requests and its frames' go.
  void release_all();

  std::size_t held() const { return held_.size(); }

 private:
  std::deque<acl::Responder> held_;
};

}  // namespace velmora::bridge
