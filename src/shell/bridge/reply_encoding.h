// How replies travel back to the page: as IPC scheme responses, or as a
// script that runs the callback in the document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/acl/reply.h"

namespace velmora::bridge {

// Status 200, the reply's value as JSON or raw bytes, the response-status
// header ("ok" or "error") and the cross-origin headers.
platform::SchemeResponse scheme_reply(const acl::Reply& reply);

// A request the handler refuses before the gate: `status`, text/plain
// `text`, and the cross-origin headers.
platform::SchemeResponse scheme_failure(std::uint16_t status, std::string_view text);

// The answer to a CORS preflight.
platform::SchemeResponse scheme_preflight();

// "window.<bridge>.runCallback(<id>, <value>)" for the reply's id.
std::string callback_script(const acl::Reply& reply, std::uint32_t callback, std::uint32_t error);

// "console.error(<message>)".
std::string console_error_script(std::string_view message);

}  // namespace velmora::bridge
