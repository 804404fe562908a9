// A page request as the request gate sees it, whichever transport brought
// it, and the way its one reply goes back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/acl/reply.h"
#include "support/url/url.h"

namespace velmora::acl {

using RequestBody = std::variant<nlohmann::json, std::vector<std::uint8_t>>;
using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string command_key;
  std::string window_label;   // of the sending web view's window
  std::string webview_label;  // of the sending web view
  url::Url page_url;          // of the page that sent it
  RequestBody body;
  RequestHeaders headers;
};

// Delivers the one reply to a request, at once or later, back through the
// transport that brought it.
using Responder = std::function<void(Reply)>;

}  // namespace velmora::acl
