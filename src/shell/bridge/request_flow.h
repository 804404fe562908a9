// The path every parsed page request takes, whichever transport brought it:
// the invoke-key test, then the request gate.
#pragma once

#include "shell/acl/request.h"
#include "shell/bridge/bridge_host.h"
#include "shell/bridge/page_request.h"

namespace velmora::bridge {

// A request with a wrong invoke key is dropped: one diagnostic line that
// names no key, and `respond` is never called; the host's dropped requests
// hold it until its document goes or the cap pushes it out. Any other goes to the gate
// with the labels of the bound web view, and its one reply goes to
// `respond`, at once or later.
void pass_on(const BridgeHost& host, PageRequest page_request, acl::Responder respond);

}  // namespace velmora::bridge
