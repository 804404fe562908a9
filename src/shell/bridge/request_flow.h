// The path every parsed page request takes, whichever transport brought it:
// the invoke-key test, then the request gate.
#pragma once

#include <variant>

#include "shell/acl/reply.h"
#include "shell/bridge/bridge_host.h"
#include "shell/bridge/page_request.h"

namespace velmora::bridge {

// The request carried a wrong key; it gets no reply.
struct Dropped {
  friend bool operator==(const Dropped&, const Dropped&) = default;
};
// A command took the request and answers later by running the callback in
// the document.
struct AnsweredLater {
  friend bool operator==(const AnsweredLater&, const AnsweredLater&) = default;
};

using Flow = std::variant<Dropped, acl::Reply, AnsweredLater>;

// A reply known by the time the gate returns (the gate's own, or a
// command's that answered at once) comes back as the result; a later one
// is delivered through runCallback in the bound web view.
Flow pass_on(const BridgeHost& host, PageRequest request);

}  // namespace velmora::bridge
