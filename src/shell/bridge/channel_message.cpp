/*
 * Turns a text posted on the message channel into a page request in two passes. The first streams
 * through the text and keeps only a few top-level fields and the greatest depth; the second builds
 * the JSON value, and runs only once size and depth are within the limits. The envelope and
 * command come from the first pass, the body and headers from the second, and the page URL from
 * the posted source. The first failure met ends the work and is returned.
 */
#include "shell/bridge/channel_message.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "shell/bridge/names.h"
#include "shell/bridge/request_limits.h"

namespace velmora::bridge {
namespace {

using Json = nlohmann::json;

std::string field_error(std::string_view field, std::string_view problem) {
  std::string text = "invalid message: field ";
  text.append(field).append(" ").append(problem);
  return text;
}

// Reads options.headers into `out`; customProtocolIpcBlocked is only
// checked, since the host answers the same whichever transport a page uses.
Status read_options(const Json& message, acl::RequestHeaders& out) {
  // Absent or null options succeed and leave `out` empty. On a failure `out` may already hold some
  // headers, so the caller must discard it, as parse_channel_message does with its whole request.
  const auto options = message.find("options");
  if (options == message.end() || options->is_null()) return {};
  if (!options->is_object()) return make_error(field_error("options", "must be an object"));

  if (const auto headers = options->find("headers");
      headers != options->end() && !headers->is_null()) {
    if (!headers->is_object()) {
      return make_error(field_error("options.headers", "must be an object"));
    }
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) {
        return make_error(field_error("options.headers." + name, "must be a string"));
      }
      out.emplace_back(name, value.get<std::string>());
    }
  }

  if (const auto blocked = options->find("customProtocolIpcBlocked");
      blocked != options->end() && !blocked->is_null()) {
    if (!blocked->is_boolean()) {
      return make_error(field_error("options.customProtocolIpcBlocked", "must be a boolean"));
    }
  }
  return {};
}

// One top-level member the head needs, as the last occurrence left it.
struct HeadField {
  // kOther marks a value that is present but neither a string nor an unsigned integer. Keeping it
  // apart from kAbsent lets a null cmd be reported as the wrong type rather than as missing.
  enum class State : std::uint8_t { kAbsent, kString, kUnsigned, kOther };
  State state = State::kAbsent;
  std::string text;
  std::uint64_t number = 0;
};

// The streaming pass: it follows the nesting and keeps only the top-level
// members the head needs, so no value of the text is ever built.
class HeadReader {
 public:
  // These are the callbacks of nlohmann's SAX parser, where returning true continues the parse. A
  // field of the wrong type therefore does not stop the pass; it is recorded, and head() reports
  // it at the end.
  bool null() { return other(); }
  bool boolean(bool /*value*/) { return other(); }
  bool number_integer(Json::number_integer_t /*value*/) { return other(); }
  bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) {
    return other();
  }
  bool binary(Json::binary_t& /*value*/) { return other(); }
  bool number_unsigned(Json::number_unsigned_t value) {
    // The assignment replaces the state, text and number together, so nothing of an earlier
    // duplicate survives.
    if (HeadField* field = top_member()) {
      *field = {HeadField::State::kUnsigned, {}, value};
    }
    return true;
  }
  bool string(Json::string_t& value) {
    if (HeadField* field = top_member()) *field = {HeadField::State::kString, value, 0};
    return true;
  }
  bool start_object(std::size_t /*size*/) { return open(true); }
  bool start_array(std::size_t /*size*/) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(Json::string_t& name) {
    // Names deeper down are ignored: in {"payload":{"cmd":"x"}} the inner cmd arrives at depth 2,
    // and member_ stays "payload".
    if (depth_ == 1) member_ = name;
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& failure) {
    error_ = failure.what();
    return false;
  }

  // Valid only after the parse has ended. The syntax error is tested first, because the fields of
  // a text that broke off midway prove nothing about it.
  Expected<ChannelHead> head(std::size_t text_size) const {
    if (!error_.empty()) return make_error(error_);
    if (!is_object_) return make_error("invalid message: not a JSON object");
    if (command_.state == HeadField::State::kAbsent) return missing("cmd");
    if (command_.state != HeadField::State::kString) return not_string("cmd");
    ChannelHead head;
    head.command = command_.text;
    auto callback = id(callback_, "callback");
    if (!callback) return Unexpected(callback.error());
    head.envelope.callback = *callback;
    auto error = id(error_id_, "error");
    if (!error) return Unexpected(error.error());
    head.envelope.error = *error;
    // Only presence matters here: a payload of null is recorded as kOther and passes.
    if (payload_.state == HeadField::State::kAbsent) return missing("payload");
    if (key_.state == HeadField::State::kAbsent) return missing(names::kInvokeKeyField);
    if (key_.state != HeadField::State::kString) return not_string(names::kInvokeKeyField);
    head.envelope.invoke_key = key_.text;
    head.text_size = text_size;
    head.depth = max_depth_;
    return head;
  }

 private:
  static Unexpected<Error> missing(std::string_view name) {
    return make_error(field_error(name, "is missing"));
  }
  static Unexpected<Error> not_string(std::string_view name) {
    return make_error(field_error(name, "must be a string"));
  }
  static Expected<std::uint32_t> id(const HeadField& field, std::string_view name) {
    if (field.state == HeadField::State::kAbsent) return missing(name);
    // The parser reports -1 as a signed number and 1.0 as a float, so both are kOther and refused;
    // 4294967296 is unsigned but one past the maximum.
    if (field.state != HeadField::State::kUnsigned ||
        field.number > std::numeric_limits<std::uint32_t>::max()) {
      return make_error(field_error(name, "must be an unsigned 32-bit number"));
    }
    return static_cast<std::uint32_t>(field.number);
  }

  // The field a value at the current place sets, if it is a member of the
  // message object that the head keeps.
  HeadField* top_member() {
    // Depth 1 is directly inside the outermost value. If that is an array, member_ is still empty
    // and no field matches.
    if (depth_ != 1) return nullptr;
    if (member_ == "cmd") return &command_;
    if (member_ == "callback") return &callback_;
    if (member_ == "error") return &error_id_;
    if (member_ == "payload") return &payload_;
    if (member_ == names::kInvokeKeyField) return &key_;
    return nullptr;
  }
  bool other() {
    if (HeadField* field = top_member()) *field = {HeadField::State::kOther, {}, 0};
    return true;
  }
  bool open(bool object) {
    // Depth 0 occurs only at the outermost value. A bare string or number never gets here, so
    // is_object_ stays false for it.
    if (depth_ == 0) is_object_ = object;
    // Recorded before depth_ grows, while the container still counts as its member's value. For
    // {"payload":[1]} the array marks payload at depth 1; the 1 inside then comes at depth 2 and
    // is ignored, and max_depth_ ends at 2.
    other();
    ++depth_;
    max_depth_ = std::max(max_depth_, depth_);
    return true;
  }
  bool close() {
    // The parser reports an end only for a container it has opened, so this cannot drop below
    // zero.
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  std::size_t max_depth_ = 0;
  bool is_object_ = false;
  std::string member_;
  HeadField command_;
  HeadField callback_;
  HeadField error_id_;
  HeadField payload_;
  HeadField key_;
  std::string error_;
};

}  // namespace

Expected<ChannelHead> read_channel_head(std::string_view text) {
  HeadReader reader;
  // The result can be ignored: parse_error has stored the message, and head() returns it.
  Json::sax_parse(text, &reader);
  return reader.head(text.size());
}

// A value equal to a limit still passes. The depth is that of the deepest value anywhere in the
// message, so nesting under options is held to it too.
Status check_channel_limits(const ChannelHead& head) {
  if (head.text_size > kMaxRequestBytes) return make_error(too_large_text());
  // The payload is one level inside the message object.
  if (head.depth > kMaxBodyDepth + 1) return make_error(too_deep_text());
  return {};
}

Expected<PageRequest> parse_channel_message(const platform::PostedMessage& posted) {
  // Tested before the first pass, so an oversized text is not even streamed through; for texts
  // that get further, check_channel_limits adds the depth test.
  if (posted.text.size() > kMaxRequestBytes) return make_error(too_large_text());
  auto head = read_channel_head(posted.text);
  if (!head) return Unexpected(head.error());
  if (auto limits = check_channel_limits(*head); !limits) return Unexpected(limits.error());
  // Within the limits: the whole value may be built now.
  auto message = parse_bounded_json(posted.text, kMaxBodyDepth + 1);
  if (!message) return Unexpected(message.error());

  PageRequest parsed;
  parsed.envelope = std::move(head->envelope);
  acl::Request& request = parsed.request;
  request.command_key = std::move(head->command);
  // Moved, not copied: the payload is never walked again here.
  const auto payload = message->find("payload");
  // The head has already refused a text without payload; this test keeps the dereference below
  // valid by itself.
  if (payload == message->end()) return make_error(field_error("payload", "is missing"));
  request.body = std::move(*payload);

  // Options is a member of its own, so moving the payload out of the message leaves it intact.
  if (auto options = read_options(*message, request.headers); !options) {
    return Unexpected(options.error());
  }

  auto source = url::parse(posted.source_url);
  if (!source) return make_error("the message's source is not a valid URL: " + posted.source_url);
  request.page_url = *std::move(source);
  return parsed;
}

}  // namespace velmora::bridge
