/*
 * Answers the "fetch" command, replying with an error in each case. The handler finds the channel
 * id header, checks that it is a 32-bit number and names the id or the header's problem in the
 * reply.
 */
#include "shell/bridge/channel_fetch.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "support/text/ascii.h"

namespace velmora::bridge {
namespace {

constexpr std::string_view kFetch = "fetch";

// Returns the first match, as a pointer into `headers` that is valid only while they are, or null.
const std::string* find_header(const acl::RequestHeaders& headers, std::string_view name) {
  for (const auto& [header, value] : headers) {
    if (text::ascii_case_insensitive_match(header, name)) return &value;
  }
  return nullptr;
}

acl::Reply header_error(std::string_view problem) {
  std::string text = "header ";
  text.append(kChannelIdHeader).append(" ").append(problem);
  return acl::Reply::error(std::move(text));
}

}  // namespace

acl::Handling ChannelFetchModule::handle(acl::ModuleCall call) {
  // Left before respond is called, so a command that is not handled gets no reply from here.
  if (call.command_name != kFetch) return acl::Handling::kNotHandled;
  const std::string* id_text = find_header(call.request.headers, kChannelIdHeader);
  if (id_text == nullptr) {
    call.respond(header_error("is missing"));
    return acl::Handling::kHandled;
  }
  std::uint32_t id = 0;
  const char* end = id_text->data() + id_text->size();
  // from_chars skips no spaces and takes no sign, and `stop` exposes trailing text: "12" passes,
  // while "+5", "12x" and "4294967296" (one past the range) fail.
  const auto [stop, failure] = std::from_chars(id_text->data(), end, id);
  if (id_text->empty() || failure != std::errc() || stop != end) {
    call.respond(header_error("must be an unsigned 32-bit number"));
    return acl::Handling::kHandled;
  }
  // Nothing is ever stored under any id: no command of this program
  // succeeds, so none leaves channel data behind.
  call.respond(acl::Reply::error("no channel data for id " + std::to_string(id)));
  return acl::Handling::kHandled;
}

}  // namespace velmora::bridge
