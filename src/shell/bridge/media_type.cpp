#include "shell/bridge/media_type.h"

namespace velmora::bridge {
namespace {

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// https://mimesniff.spec.whatwg.org/#http-token-code-point
bool is_http_token_code_point(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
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

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_http_token_code_point(c)) return false;
  }
  return true;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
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
  return ascii_lowercase(type) + "/" + ascii_lowercase(subtype);
}

}  // namespace velmora::bridge
