// Wildcard patterns over labels and URL texts: "*" stands for any run of
// characters ("/" included) and every other character for itself. A pattern
// matches a text only when it covers the whole text.
//
// Matching takes time linear in pattern plus text, however many stars the
// pattern holds: the literal pieces between stars are found leftmost-first
// with a Knuth-Morris-Pratt search, and a leftmost placement of each piece
// never rules out a match that a later placement would allow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::wildcard {

class Pattern {
 public:
  explicit Pattern(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

  friend bool operator==(const Pattern& a, const Pattern& b) { return a.text_ == b.text_; }

 private:
  struct Piece {
    std::size_t offset = 0;  // into text_
    std::size_t size = 0;
    std::vector<std::size_t> failure;  // KMP failure function of the piece
  };

  std::string_view piece_text(const Piece& piece) const;
  std::size_t find(const Piece& piece, std::string_view text, std::size_t from) const;

  std::string text_;
  bool has_star_ = false;
  // With stars: text before the first star, text after the last one, and
  // the non-empty pieces in between.
  std::string_view head() const { return std::string_view(text_).substr(0, head_size_); }
  std::string_view tail() const {
    return std::string_view(text_).substr(text_.size() - tail_size_);
  }
  std::size_t head_size_ = 0;
  std::size_t tail_size_ = 0;
  std::vector<Piece> middle_;
};

// One-off match without keeping the compiled pattern.
bool matches(std::string_view pattern, std::string_view text);

}  // namespace velmora::wildcard
