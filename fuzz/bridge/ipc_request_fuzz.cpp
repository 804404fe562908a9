// The IPC scheme request parser on arbitrary requests. The input is read as
//   <uri> "\n" (<name> ":" <value> "\n")* "\n" <body>
// A request that parses is built again from its fields and must parse to
// the same fields; its reply encodings must not fail.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/bridge/ipc_request.h"
#include "shell/bridge/js_literal.h"
#include "shell/bridge/reply_encoding.h"

namespace {

using velmora::platform::SchemeRequest;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::string_view take_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

SchemeRequest request_from(std::string_view input) {
  SchemeRequest request;
  request.method = "POST";
  request.uri = std::string(take_line(input));
  while (!input.empty()) {
    const std::string_view line = take_line(input);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    request.headers.push_back(
        {std::string(line.substr(0, colon)),
         colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1))});
  }
  request.body.assign(input.begin(), input.end());
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const SchemeRequest request = request_from(input);
  auto parsed = velmora::bridge::parse_ipc_request(request);
  if (!parsed) {
    (void)velmora::bridge::scheme_failure(500, parsed.error().message);
    return 0;
  }

  // Rebuilt from the parsed fields, with the body in its canonical form.
  SchemeRequest again;
  again.method = "POST";
  const velmora::bridge::Envelope& envelope = parsed->envelope;
  const velmora::acl::Request& gated = parsed->request;
  std::string path;
  for (char c : gated.command_key) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
    path += escaped;
  }
  again.uri = "ipc://localhost/" + path;
  const auto* json = std::get_if<nlohmann::json>(&gated.body);
  again.headers = {{"Content-Type", json ? "application/json" : "application/octet-stream"},
                   {"x-velmora-invoke-key", envelope.invoke_key},
                   {"Origin", gated.page_url.href()},
                   {"x-velmora-callback", std::to_string(envelope.callback)},
                   {"x-velmora-error", std::to_string(envelope.error)}};
  if (json) {
    const std::string text = json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    again.body.assign(text.begin(), text.end());
  } else {
    again.body = std::get<std::vector<std::uint8_t>>(gated.body);
  }
  auto reparsed = velmora::bridge::parse_ipc_request(std::move(again));
  if (!reparsed) fail("a rebuilt request does not parse");
  if (reparsed->request.command_key != gated.command_key) fail("the command changed");
  if (reparsed->envelope.invoke_key != envelope.invoke_key) fail("the invoke key changed");
  if (!(reparsed->request.page_url == gated.page_url)) fail("the page address changed");
  if (reparsed->envelope.callback != envelope.callback ||
      reparsed->envelope.error != envelope.error) {
    fail("a callback id changed");
  }
  if (reparsed->request.body != gated.body) fail("the body changed");

  const velmora::acl::Reply reply =
      json ? velmora::acl::Reply::ok(*json)
           : velmora::acl::Reply::ok_bytes(std::get<std::vector<std::uint8_t>>(gated.body));
  (void)velmora::bridge::scheme_reply(reply);
  (void)velmora::bridge::answer_script(
      velmora::bridge::callback_answer(reply, envelope.callback, envelope.error));
  return 0;
}
