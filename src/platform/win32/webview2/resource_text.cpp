/*
 * Prepares the texts for serving custom schemes: the address filter, the lookup of a scheme by
 * address, the header lines and the status wording. The functions keep no state and don't call one
 * another.
 */
#include "platform/win32/webview2/resource_text.h"

#include <algorithm>

#include "support/url/url.h"

namespace velmora::platform::win32::wv2 {

std::string scheme_filter(const CustomScheme& scheme) { return scheme.origin + "/*"; }

// Compares whole origins, so a differing scheme, host or port finds nothing. The result points
// into `schemes` and is valid only while that vector stays unchanged.
const CustomScheme* scheme_for_address(const std::vector<CustomScheme>& schemes,
                                       std::string_view address) {
  const auto parsed = url::parse(address);
  if (!parsed || !parsed->host || parsed->includes_credentials()) return nullptr;
  const std::string origin = parsed->scheme + "://" + parsed->host_with_port();
  const auto found = std::ranges::find(schemes, origin, &CustomScheme::origin);
  return found == schemes.end() ? nullptr : &*found;
}

// Lines are joined by CRLF with none after the last: A=1 and B=2 give "A: 1\r\nB: 2", and no
// headers give an empty string.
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
      break;
  }
  // Other codes fall back to their class: 418 / 100 is 4, "Client Error". Values below 100 or from
  // 500 up give "Server Error".
  switch (status / 100) {
    case 1:
      return "Informational";
    case 2:
      return "Success";
    case 3:
      return "Redirection";
    case 4:
      return "Client Error";
    default:
      return "Server Error";
  }
}

}  // namespace velmora::platform::win32::wv2
