// The path every page request takes, whichever transport brought it: the
// invoke-key test, before any work that grows with the request's body, then
// the request gate.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/acl/request.h"
#include "shell/bridge/bridge_host.h"

namespace velmora::bridge {

// Tests a request's invoke key. A wrong key drops the request: one
// diagnostic line that names no key, and `respond` is never called; the
// host's dropped requests hold it, with the `body_bytes` it keeps alive in
// the engine (unset: unknown), until its document goes or their bounds
// push it out. Returns whether the request goes on; `respond` is moved
// from only when it does not.
bool admit(const BridgeHost& host, std::string_view invoke_key, acl::Responder& respond,
           std::optional<std::uint64_t> body_bytes = 0);

// An admitted request goes to the gate with the labels of the bound web
// view, and its one reply goes to `respond`, at once or later.
void judge(const BridgeHost& host, acl::Request request, const acl::Responder& respond);

}  // namespace velmora::bridge
