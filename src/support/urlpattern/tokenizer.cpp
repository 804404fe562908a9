#include "support/urlpattern/tokenizer.h"

#include "support/text/ascii.h"
#include "support/text/utf8.h"
#include "support/urlpattern/error.h"
#include "support/urlpattern/unicode.h"

namespace velmora::urlpattern {
namespace {

// https://urlpattern.spec.whatwg.org/#tokenizer
class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  // https://urlpattern.spec.whatwg.org/#tokenize
  Expected<std::vector<Token>, PatternError> run() {
    const std::size_t length = input_.size();
    // 4. While tokenizer's index is less than tokenizer's input's code point length:
    while (index_ < length) {
      // 4.1. Run seek and get the next code point given tokenizer and tokenizer's index.
      seek_and_get_next_code_point(index_);
      // 4.2. If tokenizer's code point is U+002A (*):
      if (code_point_ == U'*') {
        add_token_with_default_position_and_length(TokenType::kAsterisk);
        continue;
      }
      // 4.3. If tokenizer's code point is U+002B (+) or U+003F (?):
      if (code_point_ == U'+' || code_point_ == U'?') {
        add_token_with_default_position_and_length(TokenType::kOtherModifier);
        continue;
      }
      // 4.4. If tokenizer's code point is U+005C (\):
      if (code_point_ == U'\\') {
        // 4.4.1. If tokenizer's index is equal to tokenizer's input's code point length − 1:
        if (index_ == length - 1) {
          if (auto status = process_tokenizing_error(next_index_, index_, "a trailing backslash");
              !status) {
            return Unexpected(std::move(status).error());
          }
          continue;
        }
        // 4.4.2. Let escaped index be tokenizer's next index.
        const std::size_t escaped_index = next_index_;
        // 4.4.3. Run get the next code point given tokenizer.
        get_next_code_point();
        // 4.4.4. Run add a token with default length given tokenizer, "escaped-char",
        // tokenizer's next index, and escaped index.
        add_token_with_default_length(TokenType::kEscapedChar, next_index_, escaped_index);
        continue;
      }
      // 4.5. If tokenizer's code point is U+007B ({):
      if (code_point_ == U'{') {
        add_token_with_default_position_and_length(TokenType::kOpen);
        continue;
      }
      // 4.6. If tokenizer's code point is U+007D (}):
      if (code_point_ == U'}') {
        add_token_with_default_position_and_length(TokenType::kClose);
        continue;
      }
      // 4.7. If tokenizer's code point is U+003A (:):
      if (code_point_ == U':') {
        // 4.7.1-2. Let name position and name start be tokenizer's next index.
        std::size_t name_position = next_index_;
        const std::size_t name_start = name_position;
        // 4.7.3. While name position is less than tokenizer's input's code point length:
        while (name_position < length) {
          seek_and_get_next_code_point(name_position);
          const bool first_code_point = name_position == name_start;
          if (!is_valid_name_code_point(code_point_, first_code_point)) break;
          name_position = next_index_;
        }
        // 4.7.4. If name position is less than or equal to name start:
        if (name_position <= name_start) {
          if (auto status = process_tokenizing_error(name_start, index_, "a ':' without a name");
              !status) {
            return Unexpected(std::move(status).error());
          }
          continue;
        }
        // 4.7.5. Run add a token with default length given tokenizer, "name", name
        // position, and name start.
        add_token_with_default_length(TokenType::kName, name_position, name_start);
        continue;
      }
      // 4.8. If tokenizer's code point is U+0028 (():
      if (code_point_ == U'(') {
        if (auto status = tokenize_regexp(); !status) return Unexpected(std::move(status).error());
        continue;
      }
      // 4.9. Run add a token with default position and length given tokenizer and "char".
      add_token_with_default_position_and_length(TokenType::kChar);
    }
    // 5. Run add a token with default length given tokenizer, "end", tokenizer's
    // index, and tokenizer's index.
    add_token_with_default_length(TokenType::kEnd, index_, index_);
    // 6. Return tokenizer's token list.
    return std::move(token_list_);
  }

 private:
  // Steps 4.8.1 to 4.8.9 of https://urlpattern.spec.whatwg.org/#tokenize.
  Expected<void, PatternError> tokenize_regexp() {
    const std::size_t length = input_.size();
    // 4.8.1. Let depth be 1.
    std::size_t depth = 1;
    // 4.8.2-3. Let regexp position and regexp start be tokenizer's next index.
    std::size_t regexp_position = next_index_;
    const std::size_t regexp_start = regexp_position;
    // 4.8.4. Let error be false.
    const char* error = nullptr;
    // 4.8.5. While regexp position is less than tokenizer's input's code point length:
    while (regexp_position < length) {
      // 4.8.5.1. Run seek and get the next code point given tokenizer and regexp position.
      seek_and_get_next_code_point(regexp_position);
      // 4.8.5.2. If tokenizer's code point is not an ASCII code point:
      if (!text::is_ascii(code_point_)) {
        error = "a non-ASCII code point in a regular expression group";
        break;
      }
      // 4.8.5.3. If regexp position equals regexp start and tokenizer's code point is U+003F (?):
      if (regexp_position == regexp_start && code_point_ == U'?') {
        error = "a regular expression group starting with '?'";
        break;
      }
      // 4.8.5.4. If tokenizer's code point is U+005C (\):
      if (code_point_ == U'\\') {
        // 4.8.5.4.1. If regexp position equals tokenizer's input's code point length − 1:
        if (regexp_position == length - 1) {
          error = "a regular expression group ending in a backslash";
          break;
        }
        // 4.8.5.4.2. Run get the next code point given tokenizer.
        get_next_code_point();
        // 4.8.5.4.3. If tokenizer's code point is not an ASCII code point:
        if (!text::is_ascii(code_point_)) {
          error = "a non-ASCII code point in a regular expression group";
          break;
        }
        // 4.8.5.4.4. Set regexp position to tokenizer's next index.
        regexp_position = next_index_;
        continue;
      }
      // 4.8.5.5. If tokenizer's code point is U+0029 ()):
      if (code_point_ == U')') {
        --depth;
        if (depth == 0) {
          regexp_position = next_index_;
          break;
        }
      } else if (code_point_ == U'(') {
        // 4.8.5.6. Otherwise if tokenizer's code point is U+0028 (():
        ++depth;
        if (regexp_position == length - 1) {
          error = "an unclosed nested group in a regular expression group";
          break;
        }
        const std::size_t temporary_position = next_index_;
        get_next_code_point();
        if (code_point_ != U'?') {
          error = "a capturing group nested in a regular expression group";
          break;
        }
        next_index_ = temporary_position;
      }
      // 4.8.5.7. Set regexp position to tokenizer's next index.
      regexp_position = next_index_;
    }
    // 4.8.6. If error is true continue.
    if (error != nullptr) return process_tokenizing_error(regexp_start, index_, error);
    // 4.8.7. If depth is not zero:
    if (depth != 0) {
      return process_tokenizing_error(regexp_start, index_, "an unclosed regular expression group");
    }
    // 4.8.8. Let regexp length be regexp position − regexp start − 1.
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    // 4.8.9. If regexp length is zero:
    if (regexp_length == 0) {
      return process_tokenizing_error(regexp_start, index_, "an empty regular expression group");
    }
    // 4.8.10. Run add a token given tokenizer, "regexp", regexp position, regexp start,
    // and regexp length.
    add_token(TokenType::kRegexp, regexp_position, regexp_start, regexp_length);
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_next_code_point() {
    code_point_ = input_[next_index_];
    ++next_index_;
  }

  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  void seek_and_get_next_code_point(std::size_t index) {
    next_index_ = index;
    get_next_code_point();
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    Token token;
    token.type = type;
    token.index = index_;
    token.value = text::encode_utf8(input_.substr(value_position, value_length));
    token_list_.push_back(std::move(token));
    index_ = next_position;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_token_with_default_length(TokenType type, std::size_t next_position,
                                     std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
  void add_token_with_default_position_and_length(TokenType type) {
    add_token_with_default_length(type, next_index_, index_);
  }

  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
  Expected<void, PatternError> process_tokenizing_error(std::size_t next_position,
                                                        std::size_t value_position,
                                                        const char* what) {
    // 1. If tokenizer's policy is "strict", then throw a TypeError.
    if (policy_ == TokenizePolicy::kStrict) {
      return pattern_error("invalid pattern: " + std::string(what) + " at code point " +
                           std::to_string(value_position));
    }
    // 3. Run add a token with default length given tokenizer, "invalid-char", next
    // position, and value position.
    add_token_with_default_length(TokenType::kInvalidChar, next_position, value_position);
    return {};
  }

  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> token_list_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
};

}  // namespace

Expected<std::vector<Token>, PatternError> tokenize(std::u32string_view input,
                                                    TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace velmora::urlpattern
