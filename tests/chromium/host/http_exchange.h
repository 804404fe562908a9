// One HTTP/1.1 exchange on a loopback connection, in the small subset the
// engine uses to reach the shell's custom schemes: a request line, headers
// and a body of Content-Length bytes; one response, after which the
// connection closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/expected.h"

namespace velmora::chromium_host {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent: the path and query
  std::vector<platform::Header> headers;
  std::vector<std::uint8_t> body;

  std::optional<std::string_view> header(std::string_view name) const;
};

// Collects the bytes of one request as they arrive.
class RequestReader {
 public:
  // Larger requests are refused: the bridge's largest request (16 MiB)
  // with room for its head.
  static constexpr std::size_t kMaxRequestBytes = 17 * 1024 * 1024;

  // Adds bytes. Returns the request once it is complete, nothing while more
  // is needed, or an error naming what is malformed.
  Expected<std::optional<HttpRequest>> feed(std::string_view bytes);

 private:
  std::string buffer_;
  std::optional<HttpRequest> head_;  // parsed once the blank line arrived
  std::size_t body_start_ = 0;
  std::size_t body_length_ = 0;
};

// The response's bytes, with Content-Length and "Connection: close" added.
std::string format_response(const platform::SchemeResponse& response);

}  // namespace velmora::chromium_host
