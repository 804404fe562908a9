// The byte-pattern rows and the pattern matching algorithm of the WHATWG
// MIME Sniffing Standard (https://mimesniff.spec.whatwg.org/).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::mimesniff {

using Bytes = std::span<const std::uint8_t>;

// Bytes that may precede a pattern, as the standard's tables name them.
enum class Ignored : std::uint8_t {
  kNone,
  kWhitespace,  // 0x09, 0x0A, 0x0C, 0x0D, 0x20
};

// What must follow a pattern. The standard writes a tag-terminating byte as
// "TT" at the end of a pattern; it stands for either 0x20 or 0x3E, which one
// mask cannot express, so rows carry it apart from the pattern.
enum class Terminator : std::uint8_t {
  kNone,
  kTagTerminatingByte,  // 0x20 (SP) or 0x3E (">")
};

// One row of a pattern table: `pattern` and `mask` have the same length;
// a mask byte of 0xFF compares exactly, 0xDF ignores ASCII case and 0x00
// ignores the byte.
struct PatternRow {
  std::string_view pattern;
  std::string_view mask;
  Ignored ignored;
  std::string_view mime_type;
  Terminator terminator = Terminator::kNone;
};

// https://mimesniff.spec.whatwg.org/#pattern-matching-algorithm
bool pattern_matching_algorithm(Bytes input, std::string_view pattern, std::string_view mask,
                                Ignored ignored);

// The type of the first row of `table` that `input` matches.
std::optional<std::string_view> match_pattern_table(Bytes input, std::span<const PatternRow> table);

}  // namespace velmora::mimesniff
