#include "platform/win32/webview2/resource_text.h"

#include "support/text/ascii.h"

namespace velmora::platform::win32::wv2 {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kLocalhostSuffix = ".localhost";

}  // namespace

std::string scheme_filter(std::string_view scheme) {
  return std::string(kHttp).append(scheme).append(kLocalhostSuffix).append("/*");
}

std::optional<std::string> scheme_of_address(std::string_view address) {
  if (address.size() < kHttp.size() ||
      text::ascii_lowercase(address.substr(0, kHttp.size())) != kHttp) {
    return std::nullopt;
  }
  address.remove_prefix(kHttp.size());
  const std::string host = text::ascii_lowercase(address.substr(0, address.find_first_of("/?#")));
  if (!host.ends_with(kLocalhostSuffix)) return std::nullopt;
  std::string scheme = host.substr(0, host.size() - kLocalhostSuffix.size());
  for (const char c : scheme) {
    if (!text::is_ascii_lower_alpha(c) && !text::is_ascii_digit(c) && c != '-') return std::nullopt;
  }
  if (scheme.empty()) return std::nullopt;
  return scheme;
}

std::string header_block(const std::vector<Header>& headers) {
  std::string block;
  for (const Header& header : headers) {
    if (!block.empty()) block += "\r\n";
    // A line break inside a header would start a header of its own.
    for (const char c : header.name + ": " + header.value) {
      if (c != '\r' && c != '\n') block += c;
    }
  }
  return block;
}

std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
}

}  // namespace velmora::platform::win32::wv2
