#include "support/urlpattern/pattern_parser.h"

#include "support/text/utf8.h"
#include "support/urlpattern/error.h"
#include "support/urlpattern/regexp_generator.h"
#include "support/urlpattern/tokenizer.h"

namespace velmora::urlpattern {
namespace {

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
 public:
  PatternParser(std::vector<Token> token_list, const EncodingCallback& encode,
                std::string segment_wildcard_regexp, const ParseOptions& options)
      : token_list_(std::move(token_list)),
        encode_(encode),
        segment_wildcard_regexp_(std::move(segment_wildcard_regexp)),
        options_(options) {}

  // Step 3 of https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
  Expected<std::vector<Part>, PatternError> run() {
    // 3. While parser's index is less than parser's token list's size:
    while (index_ < token_list_.size()) {
      // 3.1. Let char token be the result of running try to consume a token given parser and
      // "char".
      const Token* char_token = try_to_consume_token(TokenType::kChar);
      // 3.2. Let name token be the result of running try to consume a token given parser and
      // "name".
      const Token* name_token = try_to_consume_token(TokenType::kName);
      // 3.3. Let regexp or wildcard token be the result of running try to consume a
      // regexp or wildcard token given parser and name token.
      const Token* regexp_or_wildcard_token = try_to_consume_regexp_or_wildcard_token(name_token);
      // 3.4. If name token is not null or regexp or wildcard token is not null:
      if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
        // 3.4.1-2. Let prefix be char token's value, or the empty string.
        std::string prefix;
        if (char_token != nullptr) prefix = char_token->value;
        // 3.4.3. If prefix is not the empty string and not options's prefix code point:
        if (!prefix.empty() && prefix != options_.prefix_code_point) {
          pending_fixed_value_ += prefix;
          prefix.clear();
        }
        // 3.4.4. Run maybe add a part from the pending fixed value given parser.
        if (auto status = maybe_add_part_from_pending_fixed_value(); !status) return fail(status);
        // 3.4.5. Let modifier token be the result of running try to consume a modifier token.
        const Token* modifier_token = try_to_consume_modifier_token();
        // 3.4.6. Run add a part given parser, prefix, name token, regexp or wildcard
        // token, the empty string, and modifier token.
        if (auto status =
                add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token);
            !status) {
          return fail(status);
        }
        continue;
      }
      // 3.5. Let fixed token be char token.
      const Token* fixed_token = char_token;
      // 3.6. If fixed token is null, then set fixed token to the result of running try
      // to consume a token given parser and "escaped-char".
      if (fixed_token == nullptr) fixed_token = try_to_consume_token(TokenType::kEscapedChar);
      // 3.7. If fixed token is not null:
      if (fixed_token != nullptr) {
        pending_fixed_value_ += fixed_token->value;
        continue;
      }
      // 3.8. Let open token be the result of running try to consume a token given parser and
      // "open".
      const Token* open_token = try_to_consume_token(TokenType::kOpen);
      // 3.9. If open token is not null:
      if (open_token != nullptr) {
        // 3.9.1. Let prefix be the result of running consume text given parser.
        std::string prefix = consume_text();
        // 3.9.2. Set name token to the result of running try to consume a token given
        // parser and "name".
        name_token = try_to_consume_token(TokenType::kName);
        // 3.9.3. Set regexp or wildcard token to the result of running try to consume a
        // regexp or wildcard token given parser and name token.
        regexp_or_wildcard_token = try_to_consume_regexp_or_wildcard_token(name_token);
        // 3.9.4. Let suffix be the result of running consume text given parser.
        std::string suffix = consume_text();
        // 3.9.5. Run consume a required token given parser and "close".
        if (auto status = consume_required_token(TokenType::kClose, "'}'"); !status) {
          return fail(status);
        }
        // 3.9.6. Let modifier token be the result of running try to consume a modifier token.
        const Token* modifier_token = try_to_consume_modifier_token();
        // 3.9.7. Run add a part given parser, prefix, name token, regexp or wildcard
        // token, suffix, and modifier token.
        if (auto status =
                add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token);
            !status) {
          return fail(status);
        }
        continue;
      }
      // 3.10. Run maybe add a part from the pending fixed value given parser.
      if (auto status = maybe_add_part_from_pending_fixed_value(); !status) return fail(status);
      // 3.11. Run consume a required token given parser and "end".
      if (auto status = consume_required_token(TokenType::kEnd, "the end of the pattern");
          !status) {
        return fail(status);
      }
    }
    // 4. Return parser's part list.
    return std::move(part_list_);
  }

 private:
  static Unexpected<PatternError> fail(const Expected<void, PatternError>& status) {
    return Unexpected<PatternError>(status.error());
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_to_consume_token(TokenType type) {
    // 1. Assert: parser's index is less than parser's token list size.
    // 2-3. If next token's type is not type return null.
    const Token& next_token = token_list_[index_];
    if (next_token.type != type) return nullptr;
    // 4. Increment parser's index by 1.
    ++index_;
    return &next_token;
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_to_consume_modifier_token() {
    if (const Token* token = try_to_consume_token(TokenType::kOtherModifier)) return token;
    return try_to_consume_token(TokenType::kAsterisk);
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_to_consume_regexp_or_wildcard_token(const Token* name_token) {
    const Token* token = try_to_consume_token(TokenType::kRegexp);
    if (name_token == nullptr && token == nullptr)
      token = try_to_consume_token(TokenType::kAsterisk);
    return token;
  }

  // https://urlpattern.spec.whatwg.org/#consume-a-required-token
  Expected<void, PatternError> consume_required_token(TokenType type, const char* expected) {
    const std::size_t position = token_list_[index_].index;
    if (try_to_consume_token(type) == nullptr) {
      return pattern_error("invalid pattern: expected " + std::string(expected) +
                           " at code point " + std::to_string(position));
    }
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#consume-text
  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* token = try_to_consume_token(TokenType::kChar);
      if (token == nullptr) token = try_to_consume_token(TokenType::kEscapedChar);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }

  // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
  Expected<void, PatternError> maybe_add_part_from_pending_fixed_value() {
    // 1. If parser's pending fixed value is the empty string, then return.
    if (pending_fixed_value_.empty()) return {};
    // 2. Let encoded value be the result of running parser's encoding callback given
    // parser's pending fixed value.
    auto encoded_value = encode_(pending_fixed_value_);
    if (!encoded_value) return Unexpected<PatternError>(std::move(encoded_value).error());
    // 3. Set parser's pending fixed value to the empty string.
    pending_fixed_value_.clear();
    // 4-5. Append a new fixed-text part.
    Part part;
    part.type = PartType::kFixedText;
    part.value = std::move(*encoded_value);
    part.modifier = PartModifier::kNone;
    part_list_.push_back(std::move(part));
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#add-a-part
  Expected<void, PatternError> add_part(const std::string& prefix, const Token* name_token,
                                        const Token* regexp_or_wildcard_token,
                                        const std::string& suffix, const Token* modifier_token) {
    // 1-2. Let modifier be the modifier the modifier token names, or "none".
    PartModifier modifier = PartModifier::kNone;
    if (modifier_token != nullptr) {
      if (modifier_token->value == "?") {
        modifier = PartModifier::kOptional;
      } else if (modifier_token->value == "*") {
        modifier = PartModifier::kZeroOrMore;
      } else if (modifier_token->value == "+") {
        modifier = PartModifier::kOneOrMore;
      }
    }
    // 3. If name token is null and regexp or wildcard token is null and modifier is "none":
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr &&
        modifier == PartModifier::kNone) {
      pending_fixed_value_ += prefix;
      return {};
    }
    // 4. Run maybe add a part from the pending fixed value given parser.
    if (auto status = maybe_add_part_from_pending_fixed_value(); !status) return status;
    // 5. If name token is null and regexp or wildcard token is null:
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
      // 5.1. Assert: suffix is the empty string.
      // 5.2. If prefix is the empty string, then return.
      if (prefix.empty()) return {};
      // 5.3. Let encoded value be the result of running parser's encoding callback given prefix.
      auto encoded_value = encode_(prefix);
      if (!encoded_value) return Unexpected<PatternError>(std::move(encoded_value).error());
      // 5.4-5. Append a new fixed-text part with the modifier.
      Part part;
      part.type = PartType::kFixedText;
      part.value = std::move(*encoded_value);
      part.modifier = modifier;
      part_list_.push_back(std::move(part));
      return {};
    }
    // 6. Let regexp value be the empty string.
    std::string regexp_value;
    if (regexp_or_wildcard_token == nullptr) {
      // 7. If regexp or wildcard token is null, then set regexp value to parser's
      // segment wildcard regexp.
      regexp_value = segment_wildcard_regexp_;
    } else if (regexp_or_wildcard_token->type == TokenType::kAsterisk) {
      // 8. Otherwise if regexp or wildcard token's type is "asterisk", then set regexp
      // value to the full wildcard regexp value.
      regexp_value = kFullWildcardRegexpValue;
    } else {
      // 9. Otherwise set regexp value to regexp or wildcard token's value.
      regexp_value = regexp_or_wildcard_token->value;
    }
    // 10. Let type be "regexp".
    PartType type = PartType::kRegexp;
    if (regexp_value == segment_wildcard_regexp_) {
      // 11. If regexp value is parser's segment wildcard regexp:
      type = PartType::kSegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexpValue) {
      // 12. Otherwise if regexp value is the full wildcard regexp value:
      type = PartType::kFullWildcard;
      regexp_value.clear();
    }
    // 13. Let name be the empty string.
    std::string name;
    if (name_token != nullptr) {
      // 14. If name token is not null, then set name to name token's value.
      name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
      // 15. Otherwise if regexp or wildcard token is not null:
      name = std::to_string(next_numeric_name_);
      ++next_numeric_name_;
    }
    // 16. If the result of running is a duplicate name given parser and name is true,
    // then throw a TypeError.
    if (is_duplicate_name(name)) {
      return pattern_error("invalid pattern: the group name '" + name + "' is used twice");
    }
    // 17. Let encoded prefix be the result of running parser's encoding callback given prefix.
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return Unexpected<PatternError>(std::move(encoded_prefix).error());
    // 18. Let encoded suffix be the result of running parser's encoding callback given suffix.
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return Unexpected<PatternError>(std::move(encoded_suffix).error());
    // 19-20. Append the new part.
    Part part;
    part.type = type;
    part.value = std::move(regexp_value);
    part.modifier = modifier;
    part.name = std::move(name);
    part.prefix = std::move(*encoded_prefix);
    part.suffix = std::move(*encoded_suffix);
    part_list_.push_back(std::move(part));
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
  bool is_duplicate_name(const std::string& name) const {
    for (const Part& part : part_list_) {
      if (part.name == name) return true;
    }
    return false;
  }

  std::vector<Token> token_list_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_regexp_;
  const ParseOptions& options_;
  std::vector<Part> part_list_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
};

}  // namespace

Expected<std::vector<Part>, PatternError> parse_pattern_string(std::string_view input,
                                                               const ParseOptions& options,
                                                               const EncodingCallback& encode) {
  // 1. Let parser be a new pattern parser whose encoding callback is encoding callback
  // and segment wildcard regexp is the result of running generate a segment wildcard
  // regexp given options.
  // 2. Set parser's token list to the result of running tokenize given input and "strict".
  auto token_list = tokenize(text::decode_utf8(input), TokenizePolicy::kStrict);
  if (!token_list) return Unexpected<PatternError>(std::move(token_list).error());
  return PatternParser(std::move(*token_list), encode, generate_segment_wildcard_regexp(options),
                       options)
      .run();
}

std::string generate_segment_wildcard_regexp(const ParseOptions& options) {
  // 1. Let result be "[^".
  std::string result = "[^";
  // 2. Append the result of running escape a regexp string given options's delimiter
  // code point to the end of result.
  result += escape_regexp_string(options.delimiter_code_point);
  // 3. Append "]+?" to the end of result.
  result += "]+?";
  return result;
}

std::string_view convert_modifier_to_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::kZeroOrMore:
      return "*";
    case PartModifier::kOptional:
      return "?";
    case PartModifier::kOneOrMore:
      return "+";
    case PartModifier::kNone:
      break;
  }
  return "";
}

}  // namespace velmora::urlpattern
