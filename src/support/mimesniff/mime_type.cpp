#include "support/mimesniff/mime_type.h"

#include "support/text/ascii.h"

namespace velmora::mimesniff {
namespace {

// https://fetch.spec.whatwg.org/#http-whitespace
bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// https://mimesniff.spec.whatwg.org/#http-token-code-point
bool is_http_token_code_point(char c) {
  if (text::is_ascii_alphanumeric(c)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

bool is_token(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value) {
    if (!is_http_token_code_point(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> mime_type_essence(std::string_view input) {
  // 1. Remove leading and trailing HTTP whitespace.
  while (!input.empty() && is_http_whitespace(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_http_whitespace(input.back())) input.remove_suffix(1);
  // 2.-4. Collect the type up to "/".
  const std::size_t slash = input.find('/');
  const std::string_view type = input.substr(0, slash);
  // 5. Fail on an empty or non-token type, or when no "/" follows.
  if (!is_token(type) || slash == std::string_view::npos) return std::nullopt;
  // 6.-8. Collect the subtype up to ";" and remove its trailing whitespace.
  std::string_view subtype = input.substr(slash + 1);
  subtype = subtype.substr(0, subtype.find(';'));
  while (!subtype.empty() && is_http_whitespace(subtype.back())) subtype.remove_suffix(1);
  // 9. Fail on an empty or non-token subtype.
  if (!is_token(subtype)) return std::nullopt;
  // 10. The essence in ASCII lower case.
  return text::ascii_lowercase(type) + "/" + text::ascii_lowercase(subtype);
}

}  // namespace velmora::mimesniff
