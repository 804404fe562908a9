// IPv6 hosts: https://url.spec.whatwg.org/#concept-ipv6-parser and
// https://url.spec.whatwg.org/#concept-ipv6-serializer
#include <optional>

#include "support/url/code_points.h"
#include "support/url/failure.h"
#include "support/url/ip_address.h"

namespace velmora::url::detail {
namespace {

constexpr int kEof = -1;

// A pointer into the input that reads kEof past the end.
class Cursor {
 public:
  explicit Cursor(std::string_view input) : input_(input) {}
  int c() const { return at(pointer_); }
  int next() const { return at(pointer_ + 1); }
  void advance(std::size_t n = 1) { pointer_ += n; }
  void retreat(std::size_t n) { pointer_ -= n; }

 private:
  int at(std::size_t i) const {
    return i < input_.size() ? static_cast<unsigned char>(input_[i]) : kEof;
  }
  std::string_view input_;
  std::size_t pointer_ = 0;
};

bool is_hex(int c) { return c != kEof && text::is_ascii_hex_digit(static_cast<char>(c)); }
bool is_digit(int c) { return c != kEof && text::is_ascii_digit(static_cast<char>(c)); }

// Reads the dotted IPv4 tail into address[piece_index] and the piece after it
// (steps 6.5 of the IPv6 parser).
Expected<void, ParseError> parse_ipv4_in_ipv6(Cursor& cursor, Ipv6Address& address,
                                              std::size_t& piece_index) {
  // 6.5.3. If pieceIndex is greater than 6, return failure: the four bytes
  // need two pieces.
  if (piece_index > 6) return failure("IPv6 address has too many pieces before its IPv4 part");
  int numbers_seen = 0;
  while (cursor.c() != kEof) {
    std::optional<unsigned> ipv4_piece;
    if (numbers_seen > 0) {
      if (cursor.c() == '.' && numbers_seen < 4) {
        cursor.advance();
      } else {
        return failure("IPv4 part of an IPv6 address is malformed");
      }
    }
    if (!is_digit(cursor.c())) return failure("IPv4 part of an IPv6 address is malformed");
    while (is_digit(cursor.c())) {
      const auto number = static_cast<unsigned>(cursor.c() - '0');
      if (!ipv4_piece) {
        ipv4_piece = number;
      } else if (*ipv4_piece == 0) {
        return failure("IPv4 part of an IPv6 address has a leading zero");
      } else {
        *ipv4_piece = *ipv4_piece * 10 + number;
      }
      if (*ipv4_piece > 255) return failure("IPv4 part of an IPv6 address is out of range");
      cursor.advance();
    }
    address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
  }
  if (numbers_seen != 4) return failure("IPv4 part of an IPv6 address has too few parts");
  return {};
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer step 2: the first
// longest run of two or more zero pieces.
std::optional<std::size_t> find_compressed_run(const Ipv6Address& address) {
  std::optional<std::size_t> best;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < address.size();) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < address.size() && address[end] == 0) ++end;
    if (end - i > best_length) {
      best = i;
      best_length = end - i;
    }
    i = end;
  }
  return best;
}

}  // namespace

Expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input) {
  // 1.-4. Let address be eight 0 pieces, pieceIndex 0, compress null, and
  // pointer a pointer for input.
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  Cursor cursor(input);

  // 5. If c is ":", remaining must start with ":" (a leading "::");
  // increase pointer by 2, pieceIndex by 1, and set compress to pieceIndex.
  if (cursor.c() == ':') {
    if (cursor.next() != ':') return failure("IPv6 address starts with a single ':'");
    cursor.advance(2);
    compress = ++piece_index;
  }

  // 6. While c is not the EOF code point:
  while (cursor.c() != kEof) {
    // 6.1. If pieceIndex is 8, return failure.
    if (piece_index == 8) return failure("IPv6 address has too many pieces");
    // 6.2. If c is ":" (the second of "::"), return failure if compress is
    // non-null; otherwise increase pointer and pieceIndex by 1, set compress
    // to pieceIndex, and continue.
    if (cursor.c() == ':') {
      if (compress) return failure("IPv6 address has more than one '::'");
      cursor.advance();
      compress = ++piece_index;
      continue;
    }
    // 6.3.-6.4. Read up to four ASCII hex digits into value, counting them
    // in length.
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_hex(cursor.c())) {
      value = value * 0x10 + text::hex_value(static_cast<char>(cursor.c()));
      cursor.advance();
      ++length;
    }
    // 6.5. If c is ".", the last two pieces are an IPv4 address: length must
    // not be 0; decrease pointer by length, parse it, and break.
    if (cursor.c() == '.') {
      if (length == 0) return failure("IPv4 part of an IPv6 address is malformed");
      cursor.retreat(length);
      if (auto ipv4 = parse_ipv4_in_ipv6(cursor, address, piece_index); !ipv4) {
        return Unexpected(std::move(ipv4).error());
      }
      break;
    }
    // 6.6. Otherwise, if c is ":", increase pointer by 1; failure if c is
    // then the EOF code point.
    if (cursor.c() == ':') {
      cursor.advance();
      if (cursor.c() == kEof) return failure("IPv6 address ends with a single ':'");
    } else if (cursor.c() != kEof) {
      // 6.7. Otherwise, if c is not the EOF code point, return failure.
      return failure("IPv6 address contains an invalid code point");
    }
    // 6.8. (Validation error only.)
    // 6.9.-6.10. Set address[pieceIndex] to value and increase pieceIndex by 1.
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }

  // 7. If compress is non-null, swap the pieces after the compressed run to
  // the end, from pieceIndex 7 down.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if pieceIndex is not 8, return failure.
    return failure("IPv6 address has too few pieces");
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  std::string output;
  output.reserve(39);
  const std::optional<std::size_t> compress = find_compressed_run(address);
  bool ignore0 = false;
  for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
    const std::uint16_t piece = address[piece_index];
    if (ignore0 && piece == 0) continue;
    ignore0 = false;
    if (compress == piece_index) {
      output.append(piece_index == 0 ? "::" : ":");
      ignore0 = true;
      continue;
    }
    // Lowercase hex without leading zeros.
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = piece >> shift & 0xFU;
      if (digit != 0 || started || shift == 0) {
        output.push_back(text::lower_hex_digit(digit));
        started = true;
      }
    }
    if (piece_index != 7) output.push_back(':');
  }
  return output;
}

}  // namespace velmora::url::detail
