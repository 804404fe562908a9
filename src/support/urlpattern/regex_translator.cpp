/*
 * Rewrites an ECMAScript regular expression, read in unicode sets mode, into pattern text for
 * PCRE2, or reports the first syntax error it meets. A first pass over the decoded pattern records
 * the capturing groups; a recursive descent parser then walks it from the start, checking each
 * construct and appending its replacement to one output string. Character classes take a detour:
 * their operands gather in set objects that are later turned into text fragments. The parsing
 * methods share the read position, the output and the error slot, and return false to stop. Beside
 * the pattern, the result carries ranges of group numbers that Regex::exec uses to turn empty
 * captures into unset ones.
 */
#include "support/urlpattern/regex_translator.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "support/text/ascii.h"
#include "support/text/utf8.h"
#include "support/urlpattern/error.h"
#include "support/urlpattern/unicode.h"

namespace velmora::urlpattern {
namespace {

// ECMAScript WhiteSpace and LineTerminator (https://tc39.es/ecma262/#sec-compiletocharset, \s).
constexpr std::string_view kWhiteSpaceItems =
    "\\x{9}-\\x{d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}"
    "\\x{205f}\\x{3000}\\x{feff}";
// Written as bare class items, without brackets, so that the "." translation can put them inside a
// negated class.
constexpr std::string_view kLineTerminatorItems = R"(\x{a}\x{d}\x{2028}\x{2029})";
// An explicit full range instead of ".", whose meaning in PCRE2 depends on the newline setting and
// the s flag.
constexpr std::string_view kAnyCodePoint = "[\\x{0}-\\x{10ffff}]";
// An empty negative lookahead fails at every position. It stands for whatever can match no
// subject, such as "[]" or a lone surrogate.
constexpr std::string_view kNothing = "(?!)";

// UTF-8 cannot encode surrogates and PCRE2 refuses them as code points in UTF mode, so the
// translation must never write one into the pattern. The callers drop them from classes or replace
// them with kNothing.
bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool is_lead_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_trail_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// https://tc39.es/ecma262/#prod-SyntaxCharacter
bool is_syntax_character(char32_t c) {
  return std::u32string_view(U"^$\\.*+?()[]{}|").find(c) != std::u32string_view::npos;
}
// https://tc39.es/ecma262/#prod-ClassSetSyntaxCharacter
bool is_class_set_syntax_character(char32_t c) {
  return std::u32string_view(U"()[]{}/-\\|").find(c) != std::u32string_view::npos;
}
// https://tc39.es/ecma262/#prod-ClassSetReservedPunctuator
bool is_class_set_reserved_punctuator(char32_t c) {
  return std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos;
}
// The first code point of https://tc39.es/ecma262/#prod-ClassSetReservedDoublePunctuator
bool is_double_punctuator_code_point(char32_t c) {
  return std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos;
}

// The braces end the number, so a digit that follows in the pattern cannot be read as part of it.
std::string hex_escape(char32_t c) {
  std::string digits;
  // The loop body runs before the test so that U+0000 still yields one digit, giving "\x{0}" and
  // not empty braces.
  do {
    digits.insert(digits.begin(), text::lower_hex_digit(c));
    c >>= 4;
  } while (c != 0);
  return "\\x{" + digits + "}";
}

// Everything except ASCII letters and digits is written as a hex escape, so no source character
// can turn into a PCRE2 metacharacter: "-" becomes "\x{2d}", for example.
std::string literal(char32_t c) {
  if (text::is_ascii_alphanumeric(c)) return {static_cast<char>(c)};
  return hex_escape(c);
}

// One character class being built: the code points that fit in one PCRE2
// class, fragments that each match one element, and strings from \q{...}.
struct ClassSet {
  // Class items without the surrounding brackets. Each piece is complete in itself and a literal
  // hyphen is always escaped, so joining two lists cannot form a new range by accident.
  std::string items;
  // Holds what cannot be written as plain items, such as "\S", a negated nested class or the
  // result of a set operation.
  std::vector<std::string> alternatives;
  // Holds the strings whose length is not one code point; class_string_disjunction stores single
  // ones as items. A class with entries here cannot be negated.
  std::vector<std::string> strings;

  void add_code_point(char32_t c) {
    if (!is_surrogate(c)) items += hex_escape(c);
  }
  void add_range(char32_t low, char32_t high) {
    // Endpoints inside the surrogate block move to its nearest edge: U+D900 to U+E010 becomes
    // U+E000 to U+E010, and "a" to U+D900 becomes "a" to U+D7FF. With both ends inside, low
    // becomes U+E000 and high U+D7FF, so the test below discards the range.
    if (is_surrogate(low)) low = 0xE000;
    if (is_surrogate(high)) high = 0xD7FF;
    if (low > high) return;
    items += hex_escape(low) + "-" + hex_escape(high);
  }
  void merge(ClassSet other) {
    items += other.items;
    for (auto& alternative : other.alternatives) alternatives.push_back(std::move(alternative));
    for (auto& string : other.strings) strings.push_back(std::move(string));
  }

  // A fragment that matches one element of the set; strings first, longest
  // first, as ECMAScript tries them.
  std::string fragment() const {
    std::vector<std::string> parts = strings;
    std::stable_sort(parts.begin(), parts.end(), [](const std::string& a, const std::string& b) {
      return a.size() > b.size();
    });
    if (!items.empty()) parts.push_back("[" + items + "]");
    parts.insert(parts.end(), alternatives.begin(), alternatives.end());
    if (parts.empty()) return std::string(kNothing);
    // A lone class or alternative is already one unit. Several parts need the group below, or a
    // quantifier written after the class would bind to the last part only: "[\s\S]*" must repeat
    // the whole choice.
    if (parts.size() == 1 && strings.empty()) return parts.front();
    std::string result = "(?:";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) result += "|";
      result += parts[i];
    }
    return result + ")";
  }

  // The complement, as a fragment matching one code point.
  std::string complement_fragment() const {
    // Strings are not looked at here, so callers must refuse a negated set that has any before
    // they call this.
    if (alternatives.empty()) {
      if (items.empty()) return std::string(kAnyCodePoint);
      return "[^" + items + "]";
    }
    // Alternatives cannot go inside a negated PCRE2 class, so the complement is a negative
    // lookahead followed by any code point. "[^\S]" becomes a lookahead that refuses
    // non-white-space and then takes the one code point that is left.
    return "(?:(?!" + fragment() + ")" + std::string(kAnyCodePoint) + ")";
  }
};

// Parses one pattern, once. The methods follow the grammar: disjunction calls alternative, which
// calls term, which calls atom and then quantifier, and a group leads back to disjunction.
class Translator {
 public:
  // Decoding first makes every index below count code points, so an astral character is one atom
  // and one class member, and a quantifier after it applies to all of it.
  explicit Translator(std::string_view pattern) : pattern_(text::decode_utf8(pattern)) {}

  Expected<Translation, PatternError> run() {
    // The group scan has to come first, because a backreference may point to a group further
    // right, as in "\1(a)", and is checked against the full list.
    if (prescan() && disjunction()) {
      if (at_end()) {
        // The output and the translation are moved out, so a second call would not start from a
        // clean state.
        translation_.pattern = std::move(out_);
        return std::move(translation_);
      }
      fail(peek() == U')' ? "unmatched ')'" : "unexpected character");
    }
    // Reading the error is valid only because each path that makes the two passes return false has
    // called fail. A new failure path must do the same.
    return pattern_error("invalid regular expression '" + text::encode_utf8(pattern_) +
                         "': " + *error_ + " at " + std::to_string(position_));
  }

 private:
  bool at_end() const { return position_ >= pattern_.size(); }
  // Past the end this yields 0, so lookahead needs no length check. A NUL in the pattern also
  // reads as 0, which is why loops that must stop at the end test at_end as well.
  char32_t peek(std::size_t ahead = 0) const {
    return position_ + ahead < pattern_.size() ? pattern_[position_ + ahead] : 0;
  }
  bool has(std::size_t count) const { return position_ + count <= pattern_.size(); }
  bool accept(char32_t c) {
    if (at_end() || peek() != c) return false;
    ++position_;
    return true;
  }
  bool fail(std::string message) {
    // The first message is kept, so a caller that fails again while unwinding does not hide the
    // original cause.
    if (!error_) error_ = std::move(message);
    return false;
  }

  // Counts capturing groups and collects their names, so that backreferences
  // can be checked wherever they appear.
  bool prescan() {
    std::size_t class_depth = 0;
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
      const char32_t c = pattern_[i];
      if (c == U'\\') {
        // Skips the escaped character, so that "\(" opens no group and "\[" opens no class.
        ++i;
      } else if (c == U'[') {
        // Classes nest in unicode sets mode, so a depth is counted and not just a flag; in
        // "[[a]b]" the first "]" does not end the outer class.
        ++class_depth;
      } else if (c == U']' && class_depth > 0) {
        --class_depth;
      } else if (c == U'(' && class_depth == 0) {
        if (i + 1 < pattern_.size() && pattern_[i + 1] == U'?') {
          if (i + 2 < pattern_.size() && pattern_[i + 2] == U'<' && i + 3 < pattern_.size() &&
              pattern_[i + 3] != U'=' && pattern_[i + 3] != U'!') {
            const std::size_t start = i + 3;
            const std::size_t end = pattern_.find(U'>', start);
            if (end == std::u32string::npos) return fail("unterminated group name");
            std::u32string name = pattern_.substr(start, end - start);
            if (std::find(group_names_.begin(), group_names_.end(), name) != group_names_.end()) {
              return fail("duplicate group name");
            }
            group_names_.push_back(std::move(name));
          }
        } else {
          // An unnamed group still takes a slot, which keeps index plus one equal to the group
          // number. For "(a)(?<x>b)" the list is an empty name and "x", so "\k<x>" resolves to
          // group 2.
          group_names_.emplace_back();
        }
      }
    }
    return true;
  }

  // https://tc39.es/ecma262/#prod-Disjunction
  bool disjunction() {
    if (!alternative()) return false;
    while (accept(U'|')) {
      out_ += "|";
      if (!alternative()) return false;
    }
    return true;
  }

  // https://tc39.es/ecma262/#prod-Alternative
  bool alternative() {
    // Stops in front of "|" or ")" without consuming it, leaving disjunction or the enclosing
    // group to decide. An empty alternative, as in "a|", is therefore accepted.
    while (!at_end() && peek() != U'|' && peek() != U')') {
      if (!term()) return false;
    }
    return true;
  }

  // https://tc39.es/ecma262/#prod-Term
  bool term() {
    const char32_t c = peek();
    if (c == U'^' || c == U'$') {
      // Returns without looking for a quantifier. In "^*" the star then starts the next term,
      // where atom rejects it with "nothing to repeat"; the same holds for "\b" and the
      // lookarounds below.
      ++position_;
      out_ += static_cast<char>(c);
      return true;
    }
    if (c == U'\\' && (peek(1) == U'b' || peek(1) == U'B')) {
      out_ += "\\";
      out_ += static_cast<char>(peek(1));
      position_ += 2;
      return true;
    }
    if (c == U'(' && peek(1) == U'?') {
      // Lookarounds are assertions: in unicode mode they take no quantifier.
      const char32_t kind = peek(2);
      const bool lookbehind = kind == U'<' && (peek(3) == U'=' || peek(3) == U'!');
      if (kind == U'=' || kind == U'!' || lookbehind) {
        const std::size_t length = lookbehind ? 4 : 3;
        // The opening is copied unchanged, as PCRE2 spells the four lookarounds the same way; only
        // the body needs translating.
        out_ += text::encode_utf8(pattern_.substr(position_, length));
        position_ += length;
        if (!disjunction()) return false;
        if (!accept(U')')) return fail("unterminated lookaround");
        out_ += ")";
        return true;
      }
    }
    const bool capturing_atom =
        c == U'(' && (peek(1) != U'?' || (peek(2) == U'<' && peek(3) != U'=' && peek(3) != U'!'));
    // Taken before the atom is parsed, because groups_opened_ then grows with the group itself and
    // all those nested in it.
    const std::size_t first_group = groups_opened_ + 1;
    if (!atom()) return false;
    // Stays 1 when no quantifier follows, so an unquantified group is not recorded below.
    std::size_t minimum = 1;
    if (!quantifier(minimum)) return false;
    // ECMAScript rejects an iteration beyond the minimum that matches the empty
    // string, leaving its captures undefined; PCRE2 keeps them as "". When the
    // atom is itself a capturing group, an empty capture shows such an iteration.
    if (capturing_atom && minimum == 0) {
      // Covers the group and those nested in it. In "(a(b))*" the outer group is 1 and
      // groups_opened_ has reached 2, giving the range 1 to 2, so exec clears both when group 1
      // captured an empty string.
      translation_.empty_means_unset.push_back({first_group, groups_opened_});
    }
    return true;
  }

  // https://tc39.es/ecma262/#prod-Quantifier
  bool quantifier(std::size_t& minimum_out) {
    // With no quantifier here, the method succeeds and leaves both the output and minimum_out as
    // they were.
    const char32_t c = peek();
    if (c == U'*' || c == U'+' || c == U'?') {
      minimum_out = c == U'+' ? 1 : 0;
      ++position_;
      out_ += static_cast<char>(c);
    } else if (c == U'{') {
      std::size_t minimum = 0;
      std::size_t maximum = 0;
      bool bounded = true;
      ++position_;
      if (!decimal_digits(minimum)) return fail("invalid quantifier");
      // Makes "{3}" an exact count; the maximum is read separately only after a comma. In "{3,}"
      // it stays 3 and bounded turns false, so the order check is skipped.
      maximum = minimum;
      if (accept(U',')) {
        bounded = peek() != U'}';
        if (bounded && !decimal_digits(maximum)) return fail("invalid quantifier");
      }
      if (!accept(U'}')) return fail("invalid quantifier");
      if (bounded && maximum < minimum) return fail("numbers out of order in quantifier");
      // NOTE: PCRE2 caps repeat counts at 65535; ECMAScript has no such cap.
      if (minimum > 65535 || maximum > 65535) return fail("quantifier too large");
      minimum_out = minimum;
      out_ += "{" + std::to_string(minimum);
      if (!bounded) {
        out_ += ",";
      } else if (maximum != minimum) {
        out_ += "," + std::to_string(maximum);
      }
      out_ += "}";
    } else {
      return true;
    }
    // A trailing "?" makes any of the forms above lazy, and PCRE2 writes it the same way.
    if (accept(U'?')) out_ += "?";
    return true;
  }

  // Reads a run of digits and returns false, without setting an error, when there is none; the
  // caller picks the message.
  bool decimal_digits(std::size_t& value) {
    if (!text::is_ascii_digit(peek()) || at_end()) return false;
    value = 0;
    while (!at_end() && text::is_ascii_digit(peek())) {
      // Clamping at 1,000,000 keeps long digit runs from overflowing, yet stays above the 65535
      // repeat limit, so an oversized count is still refused.
      value = std::min<std::size_t>(value * 10 + (peek() - U'0'), 1'000'000);
      ++position_;
    }
    return true;
  }

  // https://tc39.es/ecma262/#prod-Atom
  bool atom() {
    const char32_t c = peek();
    switch (c) {
      case U'.':
        ++position_;
        // The choice is spelled out at each dot from the tracked s flag, because a plain "." in
        // PCRE2 excludes only its configured newline and not all four ECMAScript line terminators.
        out_ += dot_all_ ? std::string("(?s:.)") : "[^" + std::string(kLineTerminatorItems) + "]";
        return true;
      case U'(':
        return group();
      case U'[': {
        ++position_;
        std::string fragment;
        if (!character_class(fragment)) return false;
        out_ += fragment;
        return true;
      }
      case U'\\':
        ++position_;
        return atom_escape();
      case U'*':
      case U'+':
      case U'?':
      case U'{':
        return fail("nothing to repeat");
      case U'}':
      case U']':
        return fail("lone quantifier bracket");
      default:
        ++position_;
        out_ += literal(c);
        return true;
    }
  }

  // Groups other than lookarounds: capturing, named, non-capturing, modifiers.
  bool group() {
    ++position_;  // (
    // Saved before modifiers can change it, so that in "(?s:.)." only the first dot matches line
    // terminators.
    bool saved_dot_all = dot_all_;
    if (accept(U'?')) {
      if (accept(U':')) {
        out_ += "(?:";
      } else if (accept(U'<')) {
        std::u32string name;
        if (!group_name(name)) return false;
        out_ += "(";  // NOTE: unnamed in PCRE2; names are resolved here, by number.
        // Counted at the opening parenthesis, before the body is parsed, which is the order in
        // which PCRE2 numbers groups too.
        ++groups_opened_;
      } else if (!modifiers()) {
        return false;
      }
    } else {
      out_ += "(";
      ++groups_opened_;
    }
    if (!disjunction()) return false;
    if (!accept(U')')) return fail("unterminated group");
    out_ += ")";
    dot_all_ = saved_dot_all;
    return true;
  }

  // https://tc39.es/ecma262/#prod-RegularExpressionModifiers: (?ims-ims: ... )
  bool modifiers() {
    // Flags before and after "-" are collected apart, but a flag may appear only once in total, so
    // "(?i-i:a)" is refused. A second "-" falls through to "invalid group".
    std::string add;
    std::string remove;
    std::string* target = &add;
    while (!at_end() && peek() != U':') {
      const char32_t c = peek();
      if (c == U'-' && target == &add) {
        target = &remove;
      } else if (c == U'i' || c == U'm' || c == U's') {
        const char flag = static_cast<char>(c);
        if (add.find(flag) != std::string::npos || remove.find(flag) != std::string::npos) {
          return fail("repeated modifier flag");
        }
        *target += flag;
      } else {
        return fail("invalid group");
      }
      ++position_;
    }
    if (!accept(U':')) return fail("invalid group");
    // Refuses a bare "(?-:a)", while "(?i-:a)" passes because one side names a flag.
    if (target == &remove && add.empty() && remove.empty()) return fail("invalid modifiers");
    if (add.find('s') != std::string::npos) dot_all_ = true;
    if (remove.find('s') != std::string::npos) dot_all_ = false;
    out_ += "(?" + add + (target == &remove ? "-" + remove : std::string()) + ":";
    return true;
  }

  // https://tc39.es/ecma262/#prod-GroupName, after "<"; consumes ">".
  bool group_name(std::u32string& name) {
    bool first = true;
    while (!at_end() && peek() != U'>') {
      const char32_t c = peek();
      if (!is_valid_name_code_point(c, first)) return fail("invalid group name");
      name += c;
      first = false;
      ++position_;
    }
    // An empty name is refused, so "\k<>" can never match the empty slots that stand for unnamed
    // groups in group_names_.
    if (name.empty() || !accept(U'>')) return fail("invalid group name");
    return true;
  }

  // https://tc39.es/ecma262/#prod-AtomEscape, after "\".
  bool atom_escape() {
    if (at_end()) return fail("\\ at end of pattern");
    const char32_t c = peek();
    if (c >= U'1' && c <= U'9') {
      std::size_t number = 0;
      decimal_digits(number);
      // Compared with the total from prescan, not with the groups opened so far, so a forward
      // reference is valid and "\2" in a pattern with one group is an error.
      if (number > group_names_.size()) return fail("invalid escape");
      // The braces force PCRE2 to read a group reference; a bare "\11" could be taken for an octal
      // escape when there are fewer groups.
      out_ += "\\g{" + std::to_string(number) + "}";
      return true;
    }
    if (c == U'k') {
      ++position_;
      if (!accept(U'<')) return fail("invalid named reference");
      std::u32string name;
      if (!group_name(name)) return false;
      const auto found = std::find(group_names_.begin(), group_names_.end(), name);
      if (found == group_names_.end()) return fail("invalid named capture referenced");
      out_ += "\\g{" + std::to_string(found - group_names_.begin() + 1) + "}";
      return true;
    }
    ClassSet set;
    if (character_class_escape(set)) {
      out_ += set.fragment();
      return true;
    }
    // Tells the two kinds of false apart: a malformed "\p{...}" has set an error and ends the
    // parse, while an escape that is no class goes on to character_escape.
    if (error_) return false;
    char32_t code_point = 0;
    if (!character_escape(code_point, /*in_class=*/false)) return false;
    // A lone surrogate can occur in no UTF-8 subject, so the atom becomes one that fails instead
    // of an invalid code point.
    out_ += is_surrogate(code_point) ? std::string(kNothing) : literal(code_point);
    return true;
  }

  // https://tc39.es/ecma262/#prod-CharacterClassEscape, after "\". Returns
  // false without an error when the escape is not one.
  bool character_class_escape(ClassSet& set) {
    const char32_t c = peek();
    switch (c) {
      case U'd':
      case U'D':
      case U'w':
      case U'W':
        ++position_;
        // Copied as they are, since PCRE2 limits these to ASCII unless its UCP option is on, and
        // Regex::create does not set it.
        set.items += "\\";
        set.items += static_cast<char>(c);
        return true;
      case U's':
        ++position_;
        set.items += kWhiteSpaceItems;
        return true;
      case U'S':
        ++position_;
        // The complement of a list cannot be expressed as items beside others in the same
        // brackets, so it becomes a class of its own.
        set.alternatives.push_back("[^" + std::string(kWhiteSpaceItems) + "]");
        return true;
      case U'p':
      case U'P': {
        ++position_;
        if (!accept(U'{')) return fail("invalid property name");
        std::string name;
        while (!at_end() && peek() != U'}') {
          const char32_t n = peek();
          if (!text::is_ascii_alphanumeric(n) && n != U'_' && n != U'=') {
            return fail("invalid property name");
          }
          name += static_cast<char>(n);
          ++position_;
        }
        if (name.empty() || !accept(U'}')) return fail("invalid property name");
        // Only the spelling is checked here. A property name that PCRE2 does not know surfaces as
        // a compile error in Regex::create.
        set.items += "\\";
        set.items += static_cast<char>(c);
        set.items += "{" + name + "}";
        return true;
      }
      default:
        return false;
    }
  }

  // https://tc39.es/ecma262/#prod-CharacterEscape (unicode mode), after "\";
  // in a class also ClassSetReservedPunctuator and \b.
  bool character_escape(char32_t& code_point, bool in_class) {
    if (at_end()) return fail("\\ at end of pattern");
    const char32_t c = peek();
    ++position_;
    switch (c) {
      case U'f':
        code_point = 0x0C;
        return true;
      case U'n':
        code_point = 0x0A;
        return true;
      case U'r':
        code_point = 0x0D;
        return true;
      case U't':
        code_point = 0x09;
        return true;
      case U'v':
        code_point = 0x0B;
        return true;
      case U'c':
        if (!text::is_ascii_alpha(peek())) return fail("invalid unicode escape");
        // Upper and lower case give the same control character: "J" is 74 and "j" is 106, and both
        // leave 10, the line feed.
        code_point = peek() % 32;
        ++position_;
        return true;
      case U'0':
        // "\0" means NUL only when no digit follows; "\01" would be a legacy octal escape, which
        // unicode mode does not have.
        if (text::is_ascii_digit(peek())) return fail("invalid decimal escape");
        code_point = 0;
        return true;
      case U'x':
        if (!text::is_ascii_hex_digit(peek()) || !text::is_ascii_hex_digit(peek(1)))
          return fail("invalid escape");
        code_point = text::hex_value(peek()) * 16 + text::hex_value(peek(1));
        position_ += 2;
        return true;
      case U'u':
        return unicode_escape(code_point);
      default:
        break;
    }
    if (is_syntax_character(c) || c == U'/') {
      code_point = c;
      return true;
    }
    if (in_class && (is_class_set_reserved_punctuator(c))) {
      code_point = c;
      return true;
    }
    if (in_class && c == U'b') {
      // Backspace, in classes only; outside a class term has already consumed "\b" as a word
      // boundary.
      code_point = 0x08;
      return true;
    }
    return fail("invalid escape");
  }

  // https://tc39.es/ecma262/#prod-RegExpUnicodeEscapeSequence, after "\u".
  bool unicode_escape(char32_t& code_point) {
    if (accept(U'{')) {
      std::uint32_t value = 0;
      std::size_t digits = 0;
      while (text::is_ascii_hex_digit(peek()) && !at_end()) {
        value = value * 16 + text::hex_value(peek());
        // Tested after every digit, so the value never exceeds 0x10FFFF before the next
        // multiplication by 16 and cannot overflow. Leading zeros are accepted in any number.
        if (value > 0x10FFFF) return fail("invalid unicode escape");
        ++digits;
        ++position_;
      }
      if (digits == 0 || !accept(U'}')) return fail("invalid unicode escape");
      code_point = value;
      return true;
    }
    if (!four_hex_digits(code_point)) return fail("invalid unicode escape");
    if (is_lead_surrogate(code_point) && peek() == U'\\' && peek(1) == U'u') {
      const std::size_t saved = position_;
      position_ += 2;
      char32_t trail = 0;
      if (four_hex_digits(trail) && is_trail_surrogate(trail)) {
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (trail - 0xDC00);
      } else {
        // What follows is not a trail surrogate, so the position goes back and the second escape
        // is parsed as a character of its own.
        position_ = saved;
      }
    }
    return true;
  }

  // Moves the position only on success, and sets no error, so unicode_escape can use it to try for
  // a trail surrogate.
  bool four_hex_digits(char32_t& value) {
    if (!has(4)) return false;
    value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!text::is_ascii_hex_digit(peek(i))) return false;
      value = value * 16 + text::hex_value(peek(i));
    }
    position_ += 4;
    return true;
  }

  // https://tc39.es/ecma262/#prod-CharacterClass in unicode sets mode, after
  // "[": yields a fragment that matches one element of the class.
  bool character_class(std::string& fragment) {
    const bool negated = accept(U'^');
    ClassSet set;
    if (!class_contents(set)) return false;
    if (!accept(U']')) return fail("unterminated character class");
    if (negated) {
      // A complement matches exactly one code point, so a set holding longer or empty strings has
      // none.
      if (!set.strings.empty()) return fail("negated character class may contain strings");
      fragment = set.complement_fragment();
    } else {
      fragment = set.fragment();
    }
    return true;
  }

  // Only the doubled character is an operator; a single "-" may belong to a range.
  bool at_operator(char32_t c) const { return peek() == c && peek(1) == c; }

  // https://tc39.es/ecma262/#prod-ClassContents in unicode sets mode: a union,
  // an intersection (&&) or a subtraction (--) of operands.
  bool class_contents(ClassSet& result) {
    // An empty class is legal, and the "]" is left for the caller. "[]" then yields kNothing and
    // "[^]" any code point.
    if (peek() == U']') return true;
    ClassSet first;
    bool was_range = false;
    if (!class_operand(first, /*allow_range=*/true, was_range)) return false;
    if (at_operator(U'&') || at_operator(U'-')) {
      const char32_t op = peek();
      // A bare range cannot be an operand: "[a-z--b]" is refused, while "[[a-z]--b]" is accepted
      // because the nested class is a single operand.
      if (was_range) return fail("invalid set operation in character class");
      std::string lookarounds;
      while (at_operator(op)) {
        position_ += 2;
        // https://tc39.es/ecma262/#prod-ClassIntersection: [lookahead ≠ &]
        if (op == U'&' && peek() == U'&') return fail("invalid set operation in character class");
        ClassSet operand;
        bool operand_range = false;
        if (!class_operand(operand, /*allow_range=*/false, operand_range)) return false;
        // Every further operand becomes a lookahead tested at the same position before the first
        // operand consumes anything. "[[a-z]--a]" turns into "(?:(?![\x{61}])[\x{61}-\x{7a}])".
        lookarounds += (op == U'&' ? "(?=" : "(?!") + operand.fragment() + ")";
      }
      // One class may use only one kind of operator and no plain members after it, so "[a&&b--c]"
      // and "[a&&bc]" both end here.
      if (peek() != U']') return fail("invalid set operation in character class");
      result.alternatives.push_back("(?:" + lookarounds + first.fragment() + ")");
      return true;
    }
    result.merge(std::move(first));
    while (!at_end() && peek() != U']') {
      // The reverse mix, an operator after a union has begun, as in "[ab--c]", is refused as well.
      if (at_operator(U'&') || at_operator(U'-')) {
        return fail("invalid set operation in character class");
      }
      ClassSet operand;
      bool operand_range = false;
      if (!class_operand(operand, /*allow_range=*/true, operand_range)) return false;
      result.merge(std::move(operand));
    }
    return true;
  }

  // https://tc39.es/ecma262/#prod-ClassSetOperand, or a ClassSetRange when allowed.
  bool class_operand(ClassSet& set, bool allow_range, bool& was_range) {
    if (at_end()) return fail("unterminated character class");
    const char32_t c = peek();
    if (c == U'[') {
      ++position_;
      const bool negated = accept(U'^');
      ClassSet inner;
      if (!class_contents(inner)) return false;
      if (!accept(U']')) return fail("unterminated character class");
      if (negated) {
        if (!inner.strings.empty()) return fail("negated character class may contain strings");
        set.alternatives.push_back(inner.complement_fragment());
      } else {
        set.merge(std::move(inner));
      }
      return true;
    }
    if (c == U'\\') {
      ++position_;
      if (character_class_escape(set)) return true;
      if (error_) return false;
      if (peek() == U'q') return class_string_disjunction(set);
      // Steps back onto the backslash, because class_set_character expects to read the whole
      // escape itself.
      --position_;
    }
    char32_t low = 0;
    if (!class_set_character(low)) return false;
    // Checking the second hyphen keeps "[a--b]" a subtraction. A hyphen before "]" does start a
    // range, and then fails because "]" is no class character, so a literal one has to be escaped.
    if (allow_range && peek() == U'-' && peek(1) != U'-') {
      ++position_;
      char32_t high = 0;
      if (!class_set_character(high)) return false;
      if (high < low) return fail("range out of order in character class");
      set.add_range(low, high);
      was_range = true;
      return true;
    }
    set.add_code_point(low);
    return true;
  }

  // https://tc39.es/ecma262/#prod-ClassSetCharacter
  bool class_set_character(char32_t& code_point) {
    if (at_end()) return fail("unterminated character class");
    const char32_t c = peek();
    if (c == U'\\') {
      ++position_;
      return character_escape(code_point, /*in_class=*/true);
    }
    if (is_class_set_syntax_character(c)) return fail("invalid character in character class");
    // One such character is an ordinary member, but two in a row are reserved: "[!]" is valid and
    // "[!!]" is not.
    if (is_double_punctuator_code_point(c) && peek(1) == c) {
      return fail("invalid set operation in character class");
    }
    ++position_;
    code_point = c;
    return true;
  }

  // https://tc39.es/ecma262/#prod-ClassStringDisjunction, at "q" after "\".
  bool class_string_disjunction(ClassSet& set) {
    ++position_;  // q
    if (!accept(U'{')) return fail("invalid escape");
    std::u32string current;
    auto finish = [&] {
      // A single code point joins the items, which keeps "[^\q{a}]" valid, since only entries in
      // strings block negation.
      if (current.size() == 1) {
        set.add_code_point(current.front());
      } else {
        std::string sequence;
        // One surrogate makes the whole string unmatchable, because kNothing fails in the middle
        // of the sequence.
        for (char32_t c : current) sequence += is_surrogate(c) ? std::string(kNothing) : literal(c);
        set.strings.push_back("(?:" + sequence + ")");
      }
      current.clear();
    };
    while (true) {
      if (at_end()) return fail("unterminated class string disjunction");
      if (accept(U'}')) break;
      if (accept(U'|')) {
        finish();
        continue;
      }
      char32_t c = 0;
      if (!class_set_character(c)) return false;
      current += c;
    }
    // The last string has no "|" after it and is stored here. It may be empty, so "\q{}"
    // contributes the empty string.
    finish();
    return true;
  }

  std::u32string pattern_;
  std::size_t position_ = 0;
  // The number of the latest capturing group written to the output, while group_names_.size() is
  // the total found by prescan.
  std::size_t groups_opened_ = 0;
  Translation translation_;
  std::string out_;
  // Once set, parsing is over. While it is empty, a false from character_class_escape only means
  // that something else should be tried.
  std::optional<std::string> error_;
  std::vector<std::u32string> group_names_;  // per capturing group, empty when unnamed
  // Whether "." matches line terminators at the current position; group restores it when the group
  // closes.
  bool dot_all_ = false;
};

}  // namespace

// Each call builds its own translator, so no state carries over from one pattern to the next.
Expected<Translation, PatternError> translate_ecmascript_regexp(std::string_view pattern) {
  return Translator(pattern).run();
}

}  // namespace velmora::urlpattern
