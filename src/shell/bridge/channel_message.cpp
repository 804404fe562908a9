#include "shell/bridge/channel_message.h"

#include <limits>

#include "shell/bridge/names.h"

namespace velmora::bridge {
namespace {

using Json = nlohmann::json;

std::string field_error(std::string_view field, std::string_view problem) {
  std::string text = "invalid message: field ";
  text.append(field).append(" ").append(problem);
  return text;
}

Expected<const Json*> member(const Json& object, std::string_view name) {
  const auto found = object.find(name);
  if (found == object.end()) return make_error(field_error(name, "is missing"));
  return &*found;
}

Expected<std::string> string_member(const Json& object, std::string_view name) {
  auto value = member(object, name);
  if (!value) return Unexpected(value.error());
  if (!(*value)->is_string()) return make_error(field_error(name, "must be a string"));
  return (*value)->get<std::string>();
}

Expected<std::uint32_t> id_member(const Json& object, std::string_view name) {
  auto value = member(object, name);
  if (!value) return Unexpected(value.error());
  const Json& id = **value;
  if (!id.is_number_unsigned() ||
      id.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return make_error(field_error(name, "must be an unsigned 32-bit number"));
  }
  return static_cast<std::uint32_t>(id.get<std::uint64_t>());
}

// Reads options.headers into `out`; customProtocolIpcBlocked is only
// checked, since the host answers the same whichever transport a page uses.
Status read_options(const Json& message, acl::RequestHeaders& out) {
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

}  // namespace

Expected<PageRequest> parse_channel_message(const platform::PostedMessage& posted) {
  Json message;
  try {
    message = Json::parse(posted.text);
  } catch (const Json::exception& failure) {
    return make_error(failure.what());
  }
  if (!message.is_object()) return make_error("invalid message: not a JSON object");

  PageRequest parsed;
  Envelope& envelope = parsed.envelope;
  acl::Request& request = parsed.request;

  auto command = string_member(message, "cmd");
  if (!command) return Unexpected(command.error());
  request.command_key = *std::move(command);

  auto callback = id_member(message, "callback");
  if (!callback) return Unexpected(callback.error());
  envelope.callback = *callback;
  auto error = id_member(message, "error");
  if (!error) return Unexpected(error.error());
  envelope.error = *error;

  auto payload = member(message, "payload");
  if (!payload) return Unexpected(payload.error());
  request.body = **payload;

  if (auto options = read_options(message, request.headers); !options) {
    return Unexpected(options.error());
  }

  auto key = string_member(message, names::kInvokeKeyField);
  if (!key) return Unexpected(key.error());
  envelope.invoke_key = *std::move(key);

  auto source = url::parse(posted.source_url);
  if (!source) return make_error("the message's source is not a valid URL: " + posted.source_url);
  request.page_url = *std::move(source);
  return parsed;
}

}  // namespace velmora::bridge
