/*
 * Encodes gate replies and early failures for the two transports. For the IPC scheme, a reply
 * becomes a response with a body and headers. For the message channel, it becomes a JSON text, and
 * answer_script reads that same text back to build the script form, so the member names written by
 * callback_answer and read by run_callback_script have to agree. Whatever cannot be read back as a
 * reply ends up as a console error.
 */
#include "shell/bridge/reply_encoding.h"

#include <optional>
#include <variant>
#include <vector>

#include "shell/bridge/js_literal.h"
#include "shell/bridge/names.h"

namespace velmora::bridge {
namespace {

// A page of another origin can read a custom response header only when it is exposed by name, so
// without the second header it could not tell "ok" from "error".
void add_cross_origin_headers(platform::SchemeResponse& response) {
  response.headers.push_back({"Access-Control-Allow-Origin", "*"});
  response.headers.push_back(
      {"Access-Control-Expose-Headers", std::string(names::kResponseStatusHeader)});
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The bytes of a reply's "bytes" member, when every element is one.
std::optional<std::vector<std::uint8_t>> reply_bytes(const nlohmann::json& bytes) {
  // One unfit element refuses the whole array: [0, 255] gives two bytes, while [256], [-1] and
  // [1.5] give nothing. An empty array is a valid, empty result.
  if (!bytes.is_array()) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  for (const nlohmann::json& element : bytes) {
    // The type test comes first, so get() is never asked to turn a negative number or a fraction
    // into an unsigned one.
    if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
  }
  return out;
}

// "window.<bridge>.runCallback(<id>, <value>)" for a reply answer, or
// nothing when the text is not one.
std::optional<std::string> run_callback_script(std::string_view answer_text) {
  // With exceptions turned off, a syntax error yields a discarded value, which is not an object
  // and so leaves at the next line.
  const auto reply = nlohmann::json::parse(answer_text, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  const auto id = reply.find("id");
  if (id == reply.end() || !id->is_number_unsigned()) return std::nullopt;
  std::string value;
  // "bytes" takes precedence over "value", and a malformed "bytes" fails the answer instead of
  // falling back to "value".
  if (const auto bytes = reply.find("bytes"); bytes != reply.end()) {
    const auto raw = reply_bytes(*bytes);
    if (!raw) return std::nullopt;
    value = js_array_buffer_literal(*raw);
  } else if (const auto json = reply.find("value"); json != reply.end()) {
    value = js_literal(*json);
  } else {
    return std::nullopt;
  }
  std::string script = "window.";
  script.append(names::kBridgeObject).append(".runCallback(");
  script.append(std::to_string(id->get<std::uint64_t>())).append(", ");
  return script.append(value).append(")");
}

}  // namespace

platform::SchemeResponse scheme_reply(const acl::Reply& reply) {
  platform::SchemeResponse response;
  response.status = 200;
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) {
    response.headers.push_back({"Content-Type", "application/json"});
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw here.
    response.body = bytes_of(json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else {
    response.headers.push_back({"Content-Type", "application/octet-stream"});
    response.body = std::get<std::vector<std::uint8_t>>(reply.value);
  }
  // The status is 200 for failed commands too, so this header is what tells the two kinds of reply
  // apart.
  response.headers.push_back({std::string(names::kResponseStatusHeader),
                              reply.kind == acl::ReplyKind::kOk ? "ok" : "error"});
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
  // One reply settles one of the two callbacks: with callback 7 and error 8, a failed reply
  // holding the bytes 1 and 2 becomes {"bytes":[1,2],"id":8}.
  answer["id"] = reply.kind == acl::ReplyKind::kOk ? callback : error;
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) {
    answer["value"] = *json;
  } else {
    answer["bytes"] = std::get<std::vector<std::uint8_t>>(reply.value);
  }
  platform::MessageAnswer text{
      platform::MessageAnswer::Kind::kText,
      answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
      {}};
  // The text has to be complete before this call, which parses it to build the script.
  text.script = answer_script(text);
  return text;
}

platform::MessageAnswer console_error_answer(std::string_view message) {
  platform::MessageAnswer error{
      platform::MessageAnswer::Kind::kConsoleError, std::string(message), {}};
  error.script = answer_script(error);
  return error;
}

std::string answer_script(const platform::MessageAnswer& answer) {
  if (answer.kind == platform::MessageAnswer::Kind::kText) {
    // A text that is no reply falls through and is logged to the console as it stands.
    if (auto script = run_callback_script(answer.text)) return *std::move(script);
  }
  std::string script = "console.error(";
  return script.append(js_string_literal(answer.text)).append(")");
}

}  // namespace velmora::bridge
