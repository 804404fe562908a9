#include "shell/bridge/request_limits.h"

namespace velmora::bridge {
namespace {

// Thrown out of the parser's callback to stop it at the first level too deep.
struct TooDeep {};

}  // namespace

std::string too_deep_text() {
  return "request body nests arrays and objects deeper than " + std::to_string(kMaxBodyDepth) +
         " levels";
}

std::string too_large_text() {
  return "request is larger than " + std::to_string(kMaxRequestBytes) + " bytes";
}

Expected<nlohmann::json> parse_bounded_json(std::string_view text, std::size_t max_depth) {
  using Json = nlohmann::json;
  // The callback's depth counts the containers around the value it reports,
  // so a container that starts at depth d is the (d + 1)th level.
  const Json::parser_callback_t bound = [max_depth](int depth, Json::parse_event_t event,
                                                    Json& /*parsed*/) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        static_cast<std::size_t>(depth) >= max_depth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return Json::parse(text, bound);
  } catch (const TooDeep&) {
    return make_error(too_deep_text());
  } catch (const Json::exception& failure) {
    return make_error(failure.what());
  }
}

}  // namespace velmora::bridge
