// https://url.spec.whatwg.org/#special-scheme
#include "support/url/url.h"

namespace velmora::url {

// Matches schemes exactly and case-sensitively, so "HTTP" and "http:" are not special.
bool is_special_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws";
    case 3:
      return scheme == "ftp" || scheme == "wss";
    case 4:
      return scheme == "http" || scheme == "file";
    case 5:
      return scheme == "https";
    default:
      return false;
  }
}

// "file" is special yet yields nullopt, so an empty result does not mean that the scheme is not
// special.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace velmora::url
