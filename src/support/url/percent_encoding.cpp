// Percent-encode sets, percent-encoding and percent-decoding
// (https://url.spec.whatwg.org/#percent-encoded-bytes).
#include "support/url/percent_encoding.h"

#include "support/text/utf8.h"
#include "support/url/code_points.h"

namespace velmora::url {
namespace detail {
namespace {

// Percent-encoding looks up each byte in a 256-entry table whose entries hold one bit for each
// encode set, filled once from the rules below. Decoding works without the table, and
// percent_decode_to_utf8 then makes the decoded bytes well-formed as a whole.
constexpr std::uint8_t bit(EncodeSet set) {
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(set));
}

constexpr bool is_in(char32_t c, std::u32string_view members) {
  return members.find(c) != std::u32string_view::npos;
}

// Each set is defined from the one before it, as in the standard.
constexpr std::uint8_t sets_containing(char32_t c) {
  std::uint8_t bits = 0;
  const bool c0 = c < 0x20 || c > 0x7E;
  if (c0) bits |= bit(EncodeSet::kC0Control);
  if (c0 || is_in(c, U" \"<>`")) bits |= bit(EncodeSet::kFragment);
  // Restarts from c0 rather than from the fragment set, because '`' is in that set but not in the
  // query set; it comes back with the path set.
  const bool query = c0 || is_in(c, U" \"#<>");
  if (query) bits |= bit(EncodeSet::kQuery);
  if (query || c == U'\'') bits |= bit(EncodeSet::kSpecialQuery);
  const bool path = query || is_in(c, U"?^`{}");
  if (path) bits |= bit(EncodeSet::kPath);
  const bool userinfo = path || is_in(c, U"/:;=@[\\]|");
  if (userinfo) bits |= bit(EncodeSet::kUserinfo);
  // '%' first enters here, so the sets above leave existing escapes alone: "%20" stays as it is
  // under kUserinfo but becomes "%2520" under kComponent.
  const bool component = userinfo || is_in(c, U"$%&+,");
  if (component) bits |= bit(EncodeSet::kComponent);
  if (component || is_in(c, U"!'()~")) bits |= bit(EncodeSet::kApplicationXWwwFormUrlencoded);
  return bits;
}

constexpr std::array<std::uint8_t, 256> make_encode_set_table() {
  std::array<std::uint8_t, 256> table{};
  for (char32_t c = 0; c < 256; ++c) table[c] = sets_containing(c);
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256> kEncodeSetTable = make_encode_set_table();

}  // namespace detail

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus) {
  std::string output;
  output.reserve(input.size());
  for (const char c : input) {
    // Tested before the set, since a set that contains the space would turn it into "%20".
    if (space_as_plus && c == ' ') {
      output.push_back('+');
    } else {
      detail::append_utf8_percent_encoded(output, c, set);
    }
  }
  return output;
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // A '%' without two hex digits after it is copied as it stands. Output is not scanned again,
    // so "%2541" gives "%41".
    if (detail::starts_with_percent_encoded_byte(input.substr(i))) {
      output.push_back(
          static_cast<char>(text::hex_value(input[i + 1]) << 4 | text::hex_value(input[i + 2])));
      i += 2;
    } else {
      output.push_back(input[i]);
    }
  }
  return output;
}

std::string percent_decode_to_utf8(std::string_view input) {
  // The UTF-8 step has to follow decoding, because one character may span several escapes, as in
  // "%E2%82%AC".
  return text::to_well_formed_utf8(percent_decode(input));
}

}  // namespace velmora::url
