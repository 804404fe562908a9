#include "support/mimesniff/pattern_matching.h"

namespace velmora::mimesniff {
namespace {

// https://mimesniff.spec.whatwg.org/#whitespace-byte
bool is_whitespace_byte(std::uint8_t byte) {
  return byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

bool is_ignored(std::uint8_t byte, Ignored ignored) {
  return ignored == Ignored::kWhitespace && is_whitespace_byte(byte);
}

// https://mimesniff.spec.whatwg.org/#tag-terminating-byte
bool is_tag_terminating_byte(std::uint8_t byte) { return byte == 0x20 || byte == 0x3E; }

// The pattern matching algorithm, answering with the index just past the
// matched bytes instead of true.
std::optional<std::size_t> match_at_start(Bytes input, std::string_view pattern,
                                          std::string_view mask, Ignored ignored) {
  // 1. Assert: pattern's length is equal to mask's length.
  if (pattern.size() != mask.size()) return std::nullopt;
  // 2. If input's length is less than pattern's length, return false.
  if (input.size() < pattern.size()) return std::nullopt;
  // 3-4. Skip the leading bytes to be ignored.
  std::size_t s = 0;
  while (s < input.size() && is_ignored(input[s], ignored)) ++s;
  // 5-6. Compare the masked input with the pattern.
  // NOTE: the standard reads input[s] without checking s against the input's
  // length once ignored bytes were skipped; running out of input is a mismatch.
  for (std::size_t p = 0; p < pattern.size(); ++p, ++s) {
    if (s >= input.size()) return std::nullopt;
    const auto masked = static_cast<std::uint8_t>(input[s] & static_cast<std::uint8_t>(mask[p]));
    if (masked != static_cast<std::uint8_t>(pattern[p])) return std::nullopt;
  }
  // 7. Return true.
  return s;
}

}  // namespace

bool pattern_matching_algorithm(Bytes input, std::string_view pattern, std::string_view mask,
                                Ignored ignored) {
  return match_at_start(input, pattern, mask, ignored).has_value();
}

std::optional<std::string_view> match_pattern_table(Bytes input,
                                                    std::span<const PatternRow> table) {
  for (const PatternRow& row : table) {
    const auto end = match_at_start(input, row.pattern, row.mask, row.ignored);
    if (!end) continue;
    if (row.terminator == Terminator::kTagTerminatingByte &&
        (*end >= input.size() || !is_tag_terminating_byte(input[*end]))) {
      continue;
    }
    return row.mime_type;
  }
  return std::nullopt;
}

}  // namespace velmora::mimesniff
