#include "support/urlpattern/constructor_string_parser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/text/utf8.h"
#include "support/urlpattern/canonicalize.h"
#include "support/urlpattern/component.h"
#include "support/urlpattern/tokenizer.h"

namespace velmora::urlpattern {
namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class State : std::uint8_t {
  kInit,
  kProtocol,
  kAuthority,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
  kDone,
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
 public:
  ConstructorStringParser(std::u32string input, std::vector<Token> token_list)
      : input_(std::move(input)), token_list_(std::move(token_list)) {}

  // Step 2 onwards of https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
  Expected<Init, PatternError> run() {
    // 2. While parser's token index is less than parser's token list size:
    while (token_index_ < token_list_.size()) {
      // 2.1. Set parser's token increment to 1.
      token_increment_ = 1;
      // 2.2. If parser's token list[parser's token index]'s type is "end" then:
      if (token_list_[token_index_].type == TokenType::kEnd) {
        // 2.2.1. If parser's state is "init":
        if (state_ == State::kInit) {
          // 2.2.1.1. Run rewind given parser.
          rewind();
          // 2.2.1.2-4. Change state to hash, search or pathname.
          if (is_hash_prefix()) {
            change_state(State::kHash, 1);
          } else if (is_search_prefix()) {
            change_state(State::kSearch, 1);
          } else {
            change_state(State::kPathname, 0);
          }
          // 2.2.1.5. Increment parser's token index by parser's token increment.
          token_index_ += token_increment_;
          continue;
        }
        // 2.2.2. If parser's state is "authority":
        if (state_ == State::kAuthority) {
          rewind_and_set_state(State::kHostname);
          token_index_ += token_increment_;
          continue;
        }
        // 2.2.3. Run change state given parser, "done" and 0.
        change_state(State::kDone, 0);
        // 2.2.4. Break.
        break;
      }
      // 2.3. If the result of running is a group open given parser is true:
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      // 2.4. If parser's group depth is greater than 0:
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      // 2.5. Switch on parser's state and run the associated steps:
      switch (state_) {
        case State::kInit:
          // 1. If the result of running is a protocol suffix given parser is true:
          if (is_protocol_suffix()) rewind_and_set_state(State::kProtocol);
          break;
        case State::kProtocol:
          // 1. If the result of running is a protocol suffix given parser is true:
          if (is_protocol_suffix()) {
            // 1.1. Run compute protocol matches a special scheme flag given parser.
            if (auto status = compute_protocol_matches_special_scheme_flag(); !status) {
              return Unexpected(std::move(status).error());
            }
            // 1.2-3. Let next state be "pathname" and skip be 1.
            State next_state = State::kPathname;
            std::size_t skip = 1;
            if (next_is_authority_slashes()) {
              // 1.4. If the result of running next is authority slashes is true:
              next_state = State::kAuthority;
              skip = 3;
            } else if (protocol_matches_special_scheme_flag_) {
              // 1.5. Otherwise if the protocol matches a special scheme flag is true.
              next_state = State::kAuthority;
            }
            // 1.6. Run change state given parser, next state, and skip.
            change_state(next_state, skip);
          }
          break;
        case State::kAuthority:
          if (is_identity_terminator()) {
            rewind_and_set_state(State::kUsername);
          } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
            rewind_and_set_state(State::kHostname);
          }
          break;
        case State::kUsername:
          if (is_password_prefix()) {
            change_state(State::kPassword, 1);
          } else if (is_identity_terminator()) {
            change_state(State::kHostname, 1);
          }
          break;
        case State::kPassword:
          if (is_identity_terminator()) change_state(State::kHostname, 1);
          break;
        case State::kHostname:
          if (is_ipv6_open()) {
            ++hostname_ipv6_bracket_depth_;
          } else if (is_ipv6_close()) {
            --hostname_ipv6_bracket_depth_;
          } else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) {
            change_state(State::kPort, 1);
          } else if (is_pathname_start()) {
            change_state(State::kPathname, 0);
          } else if (is_search_prefix()) {
            change_state(State::kSearch, 1);
          } else if (is_hash_prefix()) {
            change_state(State::kHash, 1);
          }
          break;
        case State::kPort:
          if (is_pathname_start()) {
            change_state(State::kPathname, 0);
          } else if (is_search_prefix()) {
            change_state(State::kSearch, 1);
          } else if (is_hash_prefix()) {
            change_state(State::kHash, 1);
          }
          break;
        case State::kPathname:
          if (is_search_prefix()) {
            change_state(State::kSearch, 1);
          } else if (is_hash_prefix()) {
            change_state(State::kHash, 1);
          }
          break;
        case State::kSearch:
          if (is_hash_prefix()) change_state(State::kHash, 1);
          break;
        case State::kHash:
        case State::kDone:  // Not reached: the loop ends on entering "done".
          break;
      }
      // 2.6. Increment parser's token index by parser's token increment.
      token_index_ += token_increment_;
    }
    // 3. If parser's result contains "hostname" and not "port", then set parser's
    // result["port"] to the empty string.
    if (result_.hostname && !result_.port) result_.port = std::string();
    // 4. Return parser's result.
    return std::move(result_);
  }

 private:
  std::optional<std::string>& result_field(State state) {
    switch (state) {
      case State::kProtocol:
        return result_.protocol;
      case State::kUsername:
        return result_.username;
      case State::kPassword:
        return result_.password;
      case State::kHostname:
        return result_.hostname;
      case State::kPort:
        return result_.port;
      case State::kPathname:
        return result_.pathname;
      case State::kSearch:
        return result_.search;
      case State::kHash:
        return result_.hash;
      case State::kInit:
      case State::kAuthority:
      case State::kDone:
        break;
    }
    return result_.base_url;  // Not reached: callers pass component states only.
  }

  // https://urlpattern.spec.whatwg.org/#change-state
  void change_state(State new_state, std::size_t skip) {
    // 1. If parser's state is not "init", not "authority", and not "done", then set
    // parser's result[parser's state] to the result of running make a component string.
    if (state_ != State::kInit && state_ != State::kAuthority && state_ != State::kDone) {
      result_field(state_) = make_component_string();
    }
    // 2. If parser's state is not "init" and new state is not "done", then:
    if (state_ != State::kInit && new_state != State::kDone) {
      const bool from_authority_or_earlier =
          state_ == State::kProtocol || state_ == State::kAuthority || state_ == State::kUsername ||
          state_ == State::kPassword;
      const bool from_port_or_earlier =
          from_authority_or_earlier || state_ == State::kHostname || state_ == State::kPort;
      // 2.1. Default the hostname to the empty string.
      if (from_authority_or_earlier &&
          (new_state == State::kPort || new_state == State::kPathname ||
           new_state == State::kSearch || new_state == State::kHash) &&
          !result_.hostname) {
        result_.hostname = std::string();
      }
      // 2.2. Default the pathname to "/" for special schemes, otherwise the empty string.
      if (from_port_or_earlier && (new_state == State::kSearch || new_state == State::kHash) &&
          !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_flag_ ? "/" : "";
      }
      // 2.3. Default the search to the empty string.
      if ((from_port_or_earlier || state_ == State::kPathname) && new_state == State::kHash &&
          !result_.search) {
        result_.search = std::string();
      }
    }
    // 3. Set parser's state to new state.
    state_ = new_state;
    // 4. Increment parser's token index by skip.
    token_index_ += skip;
    // 5. Set parser's component start to parser's token index.
    component_start_ = token_index_;
    // 6. Set parser's token increment to 0.
    token_increment_ = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind
  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& get_safe_token(std::size_t index) const {
    if (index < token_list_.size()) return token_list_[index];
    // 2-6. Return the last token, whose type is "end".
    return token_list_.back();
  }

  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = get_safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::kChar || token.type == TokenType::kEscapedChar ||
           token.type == TokenType::kInvalidChar;
  }

  // https://urlpattern.spec.whatwg.org/#is-a-protocol-suffix
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }

  // https://urlpattern.spec.whatwg.org/#next-is-authority-slashes
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }

  // https://urlpattern.spec.whatwg.org/#is-an-identity-terminator
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }

  // https://urlpattern.spec.whatwg.org/#is-a-password-prefix
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }

  // https://urlpattern.spec.whatwg.org/#is-a-port-prefix
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }

  // https://urlpattern.spec.whatwg.org/#is-a-pathname-start
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }

  // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
  bool is_search_prefix() const {
    // 1. If is a non-special pattern char given parser, token index and "?" is true, return true.
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    // 2. If parser's token list[token index]'s value is not "?", then return false.
    if (token_list_[token_index_].value != "?") return false;
    // 3-4. Let previous index be token index − 1; if it is less than 0, return true.
    if (token_index_ == 0) return true;
    // 5. Let previous token be the result of running get a safe token given previous index.
    const Token& previous_token = get_safe_token(token_index_ - 1);
    // 6. If previous token's type is "name", "regexp", "close" or "asterisk", return false.
    return !(previous_token.type == TokenType::kName || previous_token.type == TokenType::kRegexp ||
             previous_token.type == TokenType::kClose ||
             previous_token.type == TokenType::kAsterisk);
  }

  // https://urlpattern.spec.whatwg.org/#is-a-hash-prefix
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }

  // https://urlpattern.spec.whatwg.org/#is-a-group-open
  bool is_group_open() const { return token_list_[token_index_].type == TokenType::kOpen; }

  // https://urlpattern.spec.whatwg.org/#is-a-group-close
  bool is_group_close() const { return token_list_[token_index_].type == TokenType::kClose; }

  // https://urlpattern.spec.whatwg.org/#is-an-ipv6-open
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }

  // https://urlpattern.spec.whatwg.org/#is-an-ipv6-close
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_component_string() const {
    // 1-2. Let token be parser's token list[parser's token index].
    const Token& token = token_list_[token_index_];
    // 3. Let component start token be the result of running get a safe token given
    // parser and parser's component start.
    const Token& component_start_token = get_safe_token(component_start_);
    // 4-5. Let component start input index be its index, and end index be token's index.
    const std::size_t component_start_input_index = component_start_token.index;
    const std::size_t end_index = token.index;
    // 6. Return the code point substring from component start input index to end index.
    if (end_index <= component_start_input_index) return {};
    return text::encode_utf8(std::u32string_view(input_).substr(
        component_start_input_index, end_index - component_start_input_index));
  }

  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  Expected<void, PatternError> compute_protocol_matches_special_scheme_flag() {
    // 1. Let protocol string be the result of running make a component string given parser.
    const std::string protocol_string = make_component_string();
    // 2. Let protocol component be the result of compiling a component given protocol
    // string, canonicalize a protocol, and default options.
    auto protocol_component =
        compile_component(protocol_string, canonicalize_protocol, kDefaultOptions);
    if (!protocol_component) return Unexpected(std::move(protocol_component).error());
    // 3. If the result of running protocol component matches a special scheme given
    // protocol component is true, then set the flag to true.
    if (protocol_component_matches_special_scheme(*protocol_component)) {
      protocol_matches_special_scheme_flag_ = true;
    }
    return {};
  }

  std::u32string input_;
  std::vector<Token> token_list_;
  Init result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  std::ptrdiff_t hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_flag_ = false;
  State state_ = State::kInit;
};

}  // namespace

Expected<Init, PatternError> parse_constructor_string(std::string_view input) {
  // 1. Let parser be a new constructor string parser whose input is input and token
  // list is the result of running tokenize given input and "lenient".
  std::u32string code_points = text::decode_utf8(input);
  auto token_list = tokenize(code_points, TokenizePolicy::kLenient);
  if (!token_list) return Unexpected(std::move(token_list).error());
  return ConstructorStringParser(std::move(code_points), std::move(*token_list)).run();
}

}  // namespace velmora::urlpattern
