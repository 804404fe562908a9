/*
 * Splits a pattern once into a literal head, a literal tail and the non-empty pieces between
 * stars, then tests whole texts against that split. The constructor prepares a failure table for
 * each middle piece. matches() compares head and tail directly and then places the middle pieces
 * left to right through find(), each search resuming where the previous one ended.
 */
#include "support/wildcard/wildcard.h"

namespace velmora::wildcard {

Pattern::Pattern(std::string_view pattern) : text_(pattern) {
  const std::size_t first = text_.find('*');
  if (first == std::string::npos) return;
  has_star_ = true;
  const std::size_t last = text_.rfind('*');
  head_size_ = first;
  // "a*b*cd" gives first = 1 and last = 3, so the head is "a", the tail "cd" and the one middle
  // piece "b". With a single star, first equals last and the loop below does not run.
  tail_size_ = text_.size() - last - 1;

  std::size_t start = first + 1;
  while (start < last) {
    std::size_t star = text_.find('*', start);
    // Adjacent stars leave nothing between them. Skipping that gap keeps pieces non-empty, which
    // find() relies on when it reads p[k].
    if (star > start) {
      Piece piece{start, star - start, std::vector<std::size_t>(star - start, 0)};
      // failure[i]: length of the longest proper border of piece[0..i].
      const std::string_view p = piece_text(piece);
      for (std::size_t i = 1, k = 0; i < p.size(); ++i) {
        while (k > 0 && p[i] != p[k]) k = piece.failure[k - 1];
        if (p[i] == p[k]) ++k;
        piece.failure[i] = k;
      }
      middle_.push_back(std::move(piece));
    }
    start = star + 1;
  }
}

std::string_view Pattern::piece_text(const Piece& piece) const {
  return std::string_view(text_).substr(piece.offset, piece.size);
}

// Position just past the leftmost occurrence of the piece in text at or
// after `from`, or npos.
std::size_t Pattern::find(const Piece& piece, std::string_view text, std::size_t from) const {
  const std::string_view p = piece_text(piece);
  std::size_t k = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    while (k > 0 && text[i] != p[k]) k = piece.failure[k - 1];
    if (text[i] == p[k]) ++k;
    if (k == p.size()) return i + 1;
  }
  return std::string_view::npos;
}

bool Pattern::matches(std::string_view text) const {
  if (!has_star_) return text == text_;
  // Head and tail may not share characters: "ab*ba" must reject "aba". The check also keeps the
  // length subtraction below from wrapping.
  if (text.size() < head_size_ + tail_size_) return false;
  if (!text.starts_with(head()) || !text.ends_with(tail())) return false;
  // The middle pieces must fit, in order, between head and tail.
  const std::string_view middle = text.substr(head_size_, text.size() - head_size_ - tail_size_);
  std::size_t position = 0;
  for (const Piece& piece : middle_) {
    position = find(piece, middle, position);
    if (position == std::string_view::npos) return false;
  }
  return true;
}

bool matches(std::string_view pattern, std::string_view text) {
  return Pattern(pattern).matches(text);
}

}  // namespace velmora::wildcard
