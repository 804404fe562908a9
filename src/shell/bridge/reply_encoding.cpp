#include "shell/bridge/reply_encoding.h"

#include <variant>

#include "shell/bridge/js_literal.h"
#include "shell/bridge/names.h"

namespace velmora::bridge {
namespace {

void add_cross_origin_headers(platform::SchemeResponse& response) {
  response.headers.push_back({"Access-Control-Allow-Origin", "*"});
  response.headers.push_back(
      {"Access-Control-Expose-Headers", std::string(names::kResponseStatusHeader)});
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

platform::SchemeResponse scheme_reply(const acl::Reply& reply) {
  platform::SchemeResponse response;
  response.status = 200;
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) {
    response.headers.push_back({"Content-Type", "application/json"});
    response.body = bytes_of(json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else {
    response.headers.push_back({"Content-Type", "application/octet-stream"});
    response.body = std::get<std::vector<std::uint8_t>>(reply.value);
  }
  response.headers.push_back({std::string(names::kResponseStatusHeader),
                              reply.kind == acl::ReplyKind::Ok ? "ok" : "error"});
  add_cross_origin_headers(response);
  return response;
}

platform::SchemeResponse scheme_failure(std::uint16_t status, std::string_view text) {
  platform::SchemeResponse response;
  response.status = status;
  response.headers.push_back({"Content-Type", "text/plain"});
  response.body = bytes_of(text);
  add_cross_origin_headers(response);
  return response;
}

platform::SchemeResponse scheme_preflight() {
  platform::SchemeResponse response;
  response.status = 200;
  response.headers.push_back({"Access-Control-Allow-Headers", "*"});
  add_cross_origin_headers(response);
  return response;
}

std::string callback_script(const acl::Reply& reply, std::uint32_t callback, std::uint32_t error) {
  std::string script = "window.";
  script.append(names::kBridgeObject).append(".runCallback(");
  script.append(std::to_string(reply.kind == acl::ReplyKind::Ok ? callback : error));
  script.append(", ");
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) {
    script.append(js_literal(*json));
  } else {
    script.append(js_array_buffer_literal(std::get<std::vector<std::uint8_t>>(reply.value)));
  }
  script.append(")");
  return script;
}

std::string console_error_script(std::string_view message) {
  std::string script = "console.error(";
  script.append(js_string_literal(message)).append(")");
  return script;
}

}  // namespace velmora::bridge
