#include "shell/bridge/reply_encoding.h"

#include <variant>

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

platform::MessageAnswer callback_answer(const acl::Reply& reply, std::uint32_t callback,
                                        std::uint32_t error) {
  nlohmann::json answer = nlohmann::json::object();
  answer["id"] = reply.kind == acl::ReplyKind::Ok ? callback : error;
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) {
    answer["value"] = *json;
  } else {
    answer["bytes"] = std::get<std::vector<std::uint8_t>>(reply.value);
  }
  return {platform::MessageAnswer::Kind::kText,
          answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

platform::MessageAnswer console_error_answer(std::string_view message) {
  return {platform::MessageAnswer::Kind::kConsoleError, std::string(message)};
}

}  // namespace velmora::bridge
