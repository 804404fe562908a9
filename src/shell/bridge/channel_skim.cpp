/*
 * Scans a channel text for three members of its outermost object without a JSON parser. One loop
 * moves a position forward while tracking the nesting depth and the name of the member whose value
 * comes next. Strings are stepped over whole, so brackets inside them do not count as nesting. An
 * unclosed string or a surplus closing bracket ends the scan, and what was found so far is
 * returned.
 */
#include "shell/bridge/channel_skim.h"

#include <charconv>

#include "shell/bridge/names.h"

namespace velmora::bridge {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// The end of the string whose opening quote is at `open` (the index of its
// closing quote), or npos; `escaped` tells whether it holds a backslash.
std::size_t string_end(std::string_view text, std::size_t open, bool& escaped) {
  escaped = false;
  std::size_t at = open + 1;
  for (;;) {
    // After an escape `at` may lie past the end; the search then gives npos, the result for an
    // unclosed string.
    at = text.find_first_of("\"\\", at);
    if (at == std::string_view::npos || text[at] == '"') return at;
    escaped = true;
    at += 2;  // the backslash and the character it escapes
  }
}

std::optional<std::uint32_t> unsigned_id(std::string_view number) {
  std::uint32_t id = 0;
  const char* last = number.data() + number.size();
  const auto [end, failure] = std::from_chars(number.data(), last, id);
  // The whole number must be used up, so "-1", "1.5" and "1e3" give no id, and neither does
  // 4294967296, which overflows.
  if (failure != std::errc() || end != last) return std::nullopt;
  return id;
}

}  // namespace

ChannelSkim skim_channel_message(std::string_view text) {
  ChannelSkim found;
  std::size_t depth = 0;
  std::string_view member;  // the message object's member whose value comes
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      bool escaped = false;
      const std::size_t end = string_end(text, at, escaped);
      if (end == std::string_view::npos) break;
      if (depth == 1) {
        const std::string_view content = text.substr(at + 1, end - at - 1);
        const std::size_t next = skip_spaces(text, end + 1);
        // A colon after the string is what tells a member's name from a value.
        if (next < text.size() && text[next] == ':') {
          // An escaped name becomes empty, so its value is credited to no member.
          member = escaped ? std::string_view() : content;
          at = next + 1;
          continue;
        }
        if (member == names::kInvokeKeyField) {
          found.invoke_key = escaped ? std::string() : std::string(content);
        }
      }
      at = end + 1;
      continue;
    }
    if (depth == 1 && is_number_char(c)) {
      std::size_t end = at;
      while (end < text.size() && is_number_char(text[end])) ++end;
      const std::string_view number = text.substr(at, end - at);
      if (member == "callback") found.callback = unsigned_id(number);
      if (member == "error") found.error = unsigned_id(number);
      // The key's last occurrence counts even when it has the wrong type, so an earlier string is
      // dropped.
      if (member == names::kInvokeKeyField) found.invoke_key.clear();
      at = end;
      continue;
    }
    if (c == '{' || c == '[') {
      // Tested before depth grows, while the container is still the member's own value.
      if (depth == 1 && member == names::kInvokeKeyField) found.invoke_key.clear();
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
    } else if (depth == 1 && !is_space(c) && c != ',' && member == names::kInvokeKeyField) {
      // Each letter of the literal comes through here; clearing again changes nothing.
      found.invoke_key.clear();  // a literal: true, false or null
    }
    ++at;
  }
  return found;
}

}  // namespace velmora::bridge
