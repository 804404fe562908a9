// Requests dropped for a wrong invoke key. The sender gets no answer, so the
// host keeps each one's responder instead of answering it; the engine keeps
// the request open, body and all, while its responder lives. A page that
// keeps sending wrong keys must not grow the host without bound: what one
// document holds is capped in count and in body bytes, and all of it goes
// when the document does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "shell/acl/request.h"

namespace velmora::bridge {

class DroppedRequests {
 public:
  // Per top-level document, its frames included (the engine does not say
  // which frame sent a request). No honest page ever has a request here; 16
  // keeps "no answer" observable to a page that probes a few keys while a
  // flood costs the host a fixed, small amount.
  static constexpr std::size_t kCapPerDocument = 16;
  // The bodies the held requests keep alive in the engine, together.
  static constexpr std::uint64_t kBodyBytesPerDocument = std::uint64_t{64} * 1024;

  // Keeps the responder unanswered, unless its request's body (of
  // `body_bytes`, unset where the engine does not tell) is unknown or alone
  // past the budget: such a request is released at once, and the page sees
  // its load fail without any reply. Past the cap or the budget the oldest
  // held requests are released.
  void hold(acl::Responder responder, std::optional<std::uint64_t> body_bytes);

  // The top-level document was replaced: its requests and its frames' go.
  void release_all();

  std::size_t held() const { return held_.size(); }

 private:
  struct Held {
    acl::Responder responder;
    std::uint64_t body_bytes = 0;
  };
  std::deque<Held> held_;
  std::uint64_t body_bytes_ = 0;
};

}  // namespace velmora::bridge
