// How replies travel back to the page: as IPC scheme responses, or as the
// answer to the posted message, which runs the callback in the document.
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

// The answer to a channel message that carries a reply: one JSON object
// {"id": the success or the error id by the reply's kind, then "value": the
// JSON value, or "bytes": the raw bytes as an array of numbers}. The
// posting document's web-view layer calls runCallback(id, value) with it.
// Both answers carry their answer_script as well.
platform::MessageAnswer callback_answer(const acl::Reply& reply, std::uint32_t callback,
                                        std::uint32_t error);

// The answer that writes `message` to the posting document's console.
platform::MessageAnswer console_error_answer(std::string_view message);

// The script that delivers `answer` in the posting document, for engines
// whose web-message API carries no answer back (WebView2): a reply becomes
// "window.<bridge>.runCallback(<id>, <value as a script literal>)", raw
// bytes an ArrayBuffer; anything else becomes "console.error(<text>)".
std::string answer_script(const platform::MessageAnswer& answer);

}  // namespace velmora::bridge
