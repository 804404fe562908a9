// The basic URL parser: https://url.spec.whatwg.org/#concept-basic-url-parser
// It works on UTF-8 bytes. Non-ASCII bytes only ever take part in
// percent-encoding or host parsing, where a byte-wise walk gives the same
// result as a walk over code points.
#include <cstring>
#include <limits>

#include "support/url/code_points.h"
#include "support/url/failure.h"
#include "support/url/ip_address.h"
#include "support/url/percent_encoding.h"
#include "support/url/url.h"

namespace velmora::url {
namespace {

using detail::failure;

constexpr int kEof = -1;

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] == 'e' || s[2] == 'E'));
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s) {
  switch (s.size()) {
    case 2:
      return s == "..";
    case 4:
      return (s[0] == '.' && is_single_dot_segment(s.substr(1))) ||
             (s[3] == '.' && is_single_dot_segment(s.substr(0, 3)));
    case 6:
      return is_single_dot_segment(s.substr(0, 3)) && is_single_dot_segment(s.substr(3));
    default:
      return false;
  }
}

// An ASCII alphanumeric, '+', '-' or '.'.
bool is_scheme_code_point(char c) {
  return text::is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

bool contains_tab_or_newline(std::string_view input) {
  // memchr is vectorised; this runs over every input.
  return std::memchr(input.data(), '\n', input.size()) != nullptr ||
         std::memchr(input.data(), '\t', input.size()) != nullptr ||
         std::memchr(input.data(), '\r', input.size()) != nullptr;
}

class BasicParser {
 public:
  // `spendable_base`, when given, is `base` and may be taken apart.
  BasicParser(std::string_view input, const Url* base, Url& url,
              std::optional<State> state_override, Url* spendable_base = nullptr)
      : input_(input),
        base_(base),
        spendable_base_(spendable_base),
        url_(url),
        state_override_(state_override) {
    // 2.-3. Remove all ASCII tab or newline from input; most inputs have none.
    if (contains_tab_or_newline(input_)) {
      cleaned_.reserve(input_.size());
      for (const char c : input_) {
        if (!detail::is_ascii_tab_or_newline(c)) cleaned_.push_back(c);
      }
      input_ = cleaned_;
    }
    // 4. Let state be state override if given, or scheme start state otherwise.
    state_ = state_override.value_or(State::kSchemeStart);
    special_ = is_special_scheme(url_.scheme);
    file_ = url_.scheme == "file";
  }

  Expected<void, ParseError> run() {
    // 9. Keep running the state machine by switching on state; the pointer
    // steps past the end only once, onto the EOF code point.
    for (;; ++pointer_) {
      const int c = pointer_ < input_.size() ? static_cast<unsigned char>(input_[pointer_]) : kEof;
      const Step step = run_state(c);
      if (step == Step::kFailure) return Unexpected(std::move(error_));
      if (step == Step::kReturn) return {};
      if (pointer_ == input_.size()) return {};
    }
  }

 private:
  enum class Step : std::uint8_t { kNext, kReturn, kFailure };

  Step fail(std::string message) {
    error_.message = std::move(message);
    return Step::kFailure;
  }

  bool overridden() const { return state_override_.has_value(); }
  // NOTE: the scheme's kind is looked up once per scheme change, not per byte.
  bool special() const { return special_; }
  bool file() const { return file_; }
  void set_scheme(std::string_view scheme) {
    url_.scheme = scheme;
    special_ = is_special_scheme(scheme);
    file_ = scheme == "file";
  }
  // https://url.spec.whatwg.org/#remaining
  std::string_view remaining() const {
    return pointer_ < input_.size() ? input_.substr(pointer_ + 1) : std::string_view{};
  }
  bool remaining_starts_with(char c) const {
    return pointer_ + 1 < input_.size() && input_[pointer_ + 1] == c;
  }
  // NOTE: the pointer is unsigned; "decrease by 1" at position 0 wraps and
  // the loop's increment brings it back to 0.
  void decrease_pointer(std::size_t n = 1) { pointer_ -= n; }
  // "Set state to `state` and decrease pointer by 1": `state` reads c again.
  void reconsume_in(State state) {
    state_ = state;
    decrease_pointer();
  }

  // Empty query or fragment, to be filled by the state of the same name.
  void start_query() {
    url_.query.emplace();
    state_ = State::kQuery;
  }
  void start_fragment() {
    url_.fragment.emplace();
    state_ = State::kFragment;
  }

  // Sets a component of the URL to the base URL's. It is moved out of a base
  // that parse() made for this call alone: no state reads a component of the
  // base again after taking it.
  template <typename T>
  void take_from_base(T Url::*component) {
    if (spendable_base_ != nullptr) {
      url_.*component = std::move(spendable_base_->*component);
    } else {
      url_.*component = base_->*component;
    }
  }

  void copy_authority_from_base() {
    take_from_base(&Url::username);
    take_from_base(&Url::password);
    take_from_base(&Url::host);
    url_.port = base_->port;
  }

  // NOTE: fast paths for the states that append one code point per run of
  // the state machine. They take the bytes from the pointer up to the first
  // one for which `is_end` holds (which the state then sees as c) in one go,
  // and leave the pointer on the last byte taken. The caller makes sure the
  // byte at the pointer is taken.
  template <typename IsEnd>
  void append_run(std::string& out, IsEnd is_end) {
    std::size_t end = pointer_ + 1;
    while (end < input_.size() && !is_end(input_[end])) ++end;
    out.append(input_.substr(pointer_, end - pointer_));
    pointer_ = end - 1;
  }
  // The same with UTF-8 percent-encoding of each byte using `set`.
  template <typename IsEnd>
  void append_encoded_run(std::string& out, EncodeSet set, IsEnd is_end) {
    std::size_t end = pointer_;
    std::size_t plain_start = pointer_;
    for (; end < input_.size() && (end == pointer_ || !is_end(input_[end])); ++end) {
      const auto byte = static_cast<unsigned char>(input_[end]);
      if (!detail::in_encode_set(byte, set)) continue;
      out.append(input_.substr(plain_start, end - plain_start));
      detail::append_percent_encoded_byte(out, byte);
      plain_start = end + 1;
    }
    out.append(input_.substr(plain_start, end - plain_start));
    pointer_ = end - 1;
  }

  // https://url.spec.whatwg.org/#shorten-a-urls-path: remove path's last
  // item, unless url's scheme is "file" and its path is a single normalized
  // Windows drive letter.
  void shorten_path() {
    std::vector<std::string>& path = url_.path;
    if (file() && path.size() == 1 && detail::is_normalized_windows_drive_letter(path[0])) {
      return;
    }
    if (!path.empty()) path.pop_back();
  }

  Step run_state(int c) {
    switch (state_) {
      case State::kSchemeStart:
        return scheme_start_state(c);
      case State::kScheme:
        return scheme_state(c);
      case State::kNoScheme:
        return no_scheme_state(c);
      case State::kSpecialRelativeOrAuthority:
        return special_relative_or_authority_state(c);
      case State::kPathOrAuthority:
        return path_or_authority_state(c);
      case State::kRelative:
        return relative_state(c);
      case State::kRelativeSlash:
        return relative_slash_state(c);
      case State::kSpecialAuthoritySlashes:
        return special_authority_slashes_state(c);
      case State::kSpecialAuthorityIgnoreSlashes:
        return special_authority_ignore_slashes_state(c);
      case State::kAuthority:
        return authority_state(c);
      case State::kHost:
      case State::kHostname:
        return host_state(c);
      case State::kPort:
        return port_state(c);
      case State::kFile:
        return file_state(c);
      case State::kFileSlash:
        return file_slash_state(c);
      case State::kFileHost:
        return file_host_state(c);
      case State::kPathStart:
        return path_start_state(c);
      case State::kPath:
        return path_state(c);
      case State::kOpaquePath:
        return opaque_path_state(c);
      case State::kQuery:
        return query_state(c);
      case State::kFragment:
        return fragment_state(c);
    }
    return fail("URL parser reached an unknown state");
  }

  // https://url.spec.whatwg.org/#scheme-start-state
  Step scheme_start_state(int c) {
    // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set
    // state to scheme state.
    if (c != kEof && text::is_ascii_alpha(static_cast<char>(c))) {
      // NOTE: takes the scheme state's run of scheme code points too.
      std::size_t end = pointer_ + 1;
      while (end < input_.size() && is_scheme_code_point(input_[end])) ++end;
      buffer_.append(input_.substr(pointer_, end - pointer_));
      for (char& code_point : buffer_) code_point = text::to_ascii_lower(code_point);
      pointer_ = end - 1;
      state_ = State::kScheme;
    } else if (!overridden()) {
      // 2. Otherwise, if state override is not given, set state to no scheme
      // state and decrease pointer by 1.
      reconsume_in(State::kNoScheme);
    } else {
      // 3. Otherwise, return failure.
      return fail("scheme must start with an ASCII letter");
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#scheme-state
  Step scheme_state(int c) {
    // 1. If c is an ASCII alphanumeric, "+", "-" or ".", append c, lowercased,
    // to buffer.
    if (c != kEof && is_scheme_code_point(static_cast<char>(c))) {
      buffer_.push_back(text::to_ascii_lower(static_cast<char>(c)));
      return Step::kNext;
    }
    // 2. Otherwise, if c is ":":
    if (c == ':') {
      // 2.1. If state override is given, return when the URL would switch
      // between special and non-special schemes, or to "file" while it
      // includes credentials or a port, or from "file" with an empty host.
      if (overridden()) {
        const bool url_special = special();
        const bool buffer_special = is_special_scheme(buffer_);
        if (url_special != buffer_special) return Step::kReturn;
        if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return Step::kReturn;
        if (file() && url_.host && url_.host->empty()) return Step::kReturn;
      }
      // 2.2. Set url's scheme to buffer.
      set_scheme(buffer_);
      // 2.3. If state override is given, set url's port to null if it is the
      // scheme's default port, and return.
      if (overridden()) {
        if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
        return Step::kReturn;
      }
      // 2.4. Set buffer to the empty string.
      buffer_.clear();
      if (file()) {
        // 2.5. If url's scheme is "file", set state to file state.
        state_ = State::kFile;
      } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
        // 2.6. Otherwise, if url is special and base has the same scheme, set
        // state to special relative or authority state.
        state_ = State::kSpecialRelativeOrAuthority;
      } else if (special()) {
        // 2.7. Otherwise, if url is special, set state to special authority
        // slashes state.
        state_ = State::kSpecialAuthoritySlashes;
      } else if (remaining_starts_with('/')) {
        // 2.8. Otherwise, if remaining starts with "/", set state to path or
        // authority state and increase pointer by 1.
        state_ = State::kPathOrAuthority;
        ++pointer_;
      } else {
        // 2.9. Otherwise, set url's path to the empty string and set state to
        // opaque path state.
        url_.path.assign(1, std::string());
        url_.has_opaque_path = true;
        state_ = State::kOpaquePath;
      }
      return Step::kNext;
    }
    if (!overridden()) {
      // 3. Otherwise, if state override is not given, set buffer to the empty
      // string, state to no scheme state, and start over from the first code
      // point in input: not a scheme after all.
      buffer_.clear();
      state_ = State::kNoScheme;
      pointer_ = std::numeric_limits<std::size_t>::max();
      return Step::kNext;
    }
    // 4. Otherwise, return failure.
    return fail("scheme contains a code point other than an ASCII alphanumeric, '+', '-' or '.'");
  }

  // https://url.spec.whatwg.org/#no-scheme-state
  Step no_scheme_state(int c) {
    // 1. If base is null, or base has an opaque path and c is not "#",
    // return failure.
    if (base_ == nullptr || (base_->has_opaque_path && c != '#')) {
      return fail(base_ == nullptr ? "relative URL without a base URL"
                                   : "relative URL against a base URL with an opaque path");
    }
    if (base_->has_opaque_path && c == '#') {
      // 2. Otherwise, if base has an opaque path and c is "#", take base's
      // scheme, path and query, set url's fragment to the empty string and
      // state to fragment state.
      set_scheme(base_->scheme);
      take_from_base(&Url::path);
      url_.has_opaque_path = true;
      take_from_base(&Url::query);
      start_fragment();
    } else if (base_->scheme != "file") {
      // 3. Otherwise, if base's scheme is not "file", set state to relative
      // state and decrease pointer by 1.
      reconsume_in(State::kRelative);
    } else {
      // 4. Otherwise, set state to file state and decrease pointer by 1.
      reconsume_in(State::kFile);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#special-relative-or-authority-state
  Step special_relative_or_authority_state(int c) {
    if (c == '/' && remaining_starts_with('/')) {
      // 1. If c is "/" and remaining starts with "/", set state to special
      // authority ignore slashes state and increase pointer by 1.
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      // 2. Otherwise, set state to relative state and decrease pointer by 1.
      reconsume_in(State::kRelative);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#path-or-authority-state
  Step path_or_authority_state(int c) {
    if (c == '/') {
      // 1. If c is "/", set state to authority state.
      state_ = State::kAuthority;
    } else {
      // 2. Otherwise, set state to path state and decrease pointer by 1.
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#relative-state
  Step relative_state(int c) {
    // 1. (Assert: base's scheme is not "file".)
    // 2. Set url's scheme to base's scheme.
    set_scheme(base_->scheme);
    if (c == '/' || (special() && c == '\\')) {
      // 3.-4. If c is "/", or url is special and c is "\", set state to
      // relative slash state.
      state_ = State::kRelativeSlash;
      return Step::kNext;
    }
    // 5.1. Otherwise, set url's username, password, host, port, path and
    // query to base's.
    copy_authority_from_base();
    take_from_base(&Url::path);
    take_from_base(&Url::query);
    if (c == '?') {
      // 5.2. If c is "?", set url's query to the empty string and state to
      // query state.
      start_query();
    } else if (c == '#') {
      // 5.3. Otherwise, if c is "#", set url's fragment to the empty string
      // and state to fragment state.
      start_fragment();
    } else if (c != kEof) {
      // 5.4. Otherwise, if c is not the EOF code point, set url's query to
      // null, shorten url's path, set state to path state and decrease
      // pointer by 1.
      url_.query.reset();
      shorten_path();
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#relative-slash-state
  Step relative_slash_state(int c) {
    if (special() && (c == '/' || c == '\\')) {
      // 1. If url is special and c is "/" or "\", set state to special
      // authority ignore slashes state.
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      // 2. Otherwise, if c is "/", set state to authority state.
      state_ = State::kAuthority;
    } else {
      // 3. Otherwise, set url's username, password, host and port to base's,
      // state to path state, and decrease pointer by 1.
      copy_authority_from_base();
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#special-authority-slashes-state
  Step special_authority_slashes_state(int c) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining_starts_with('/')) {
      // 1. If c is "/" and remaining starts with "/", set state to special
      // authority ignore slashes state and increase pointer by 1.
      ++pointer_;
    } else {
      // 2. Otherwise, set state to special authority ignore slashes state and
      // decrease pointer by 1.
      decrease_pointer();
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
  Step special_authority_ignore_slashes_state(int c) {
    // 1. If c is neither "/" nor "\", set state to authority state and
    // decrease pointer by 1. (2. Otherwise the slash is skipped.)
    if (c != '/' && c != '\\') {
      reconsume_in(State::kAuthority);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#authority-state
  Step authority_state(int c) {
    // 1. If c is "@":
    if (c == '@') {
      // 1.2. If atSignSeen is true, prepend "%40" to buffer: a second "@"
      // belongs to the credentials.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      // 1.3. Set atSignSeen to true.
      at_sign_seen_ = true;
      // 1.4. For each code point in buffer: the first ":" sets
      // passwordTokenSeen; every other code point is UTF-8 percent-encoded
      // with the userinfo set and appended to url's password if
      // passwordTokenSeen is true, to its username otherwise.
      for (const char code_point : buffer_) {
        if (code_point == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        detail::append_utf8_percent_encoded(password_token_seen_ ? url_.password : url_.username,
                                            code_point, EncodeSet::kUserinfo);
      }
      // 1.5. Set buffer to the empty string.
      buffer_.clear();
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      // 2. Otherwise, if c is the EOF code point, "/", "?" or "#", or url is
      // special and c is "\":
      // 2.1. If atSignSeen is true and buffer is the empty string, return
      // failure.
      if (at_sign_seen_ && buffer_.empty()) return fail("URL has credentials but no host");
      // 2.2. Decrease pointer by buffer's length + 1, set buffer to the empty
      // string and state to host state: the buffer is read again as the host.
      decrease_pointer(buffer_.size() + 1);
      buffer_.clear();
      state_ = State::kHost;
    } else {
      // 3. Otherwise, append c to buffer.
      append_run(buffer_, [special = special()](char next) {
        return next == '@' || next == '/' || next == '?' || next == '#' ||
               (special && next == '\\');
      });
    }
    return Step::kNext;
  }

  // Host parsing of the buffer, stored into the URL.
  bool set_host_from_buffer() {
    auto host = parse_host(buffer_, !special());
    if (!host) {
      error_ = std::move(host).error();
      return false;
    }
    url_.host = std::move(*host);
    buffer_.clear();
    return true;
  }

  // https://url.spec.whatwg.org/#host-state and https://url.spec.whatwg.org/#hostname-state
  Step host_state(int c) {
    if (overridden() && file()) {
      // 1. If state override is given and url's scheme is "file", decrease
      // pointer by 1 and set state to file host state.
      reconsume_in(State::kFileHost);
    } else if (c == ':' && !inside_brackets_) {
      // 2. Otherwise, if c is ":" and insideBrackets is false:
      // 2.1. If buffer is the empty string, return failure.
      if (buffer_.empty()) return fail("URL has a port but no host");
      // 2.2. If state override is hostname state, return failure.
      if (state_override_ == State::kHostname) return fail("hostname cannot include a port");
      // 2.3.-2.5. Host-parse buffer (failure is failure), set url's host to
      // the result, buffer to the empty string and state to port state.
      if (!set_host_from_buffer()) return Step::kFailure;
      state_ = State::kPort;
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      // 3. Otherwise, if c is the EOF code point, "/", "?" or "#", or url is
      // special and c is "\", decrease pointer by 1, and:
      decrease_pointer();
      // 3.1. If url is special and buffer is the empty string, return failure.
      if (special() && buffer_.empty()) return fail("URL of a special scheme has an empty host");
      // 3.2. Otherwise, if state override is given, buffer is the empty string
      // and url includes credentials or has a port, return failure.
      if (overridden() && buffer_.empty() && (url_.includes_credentials() || url_.port)) {
        return fail("host cannot be emptied while the URL has credentials or a port");
      }
      // 3.3.-3.5. Host-parse buffer (failure is failure), set url's host to
      // the result, buffer to the empty string and state to path start state.
      if (!set_host_from_buffer()) return Step::kFailure;
      state_ = State::kPathStart;
      // 3.6. If state override is given, return.
      if (overridden()) return Step::kReturn;
    } else {
      // 4. Otherwise, "[" sets insideBrackets to true and "]" to false, and c
      // is appended to buffer.
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      if (inside_brackets_ || c == ']') {
        buffer_.push_back(static_cast<char>(c));
      } else {
        append_run(buffer_, [special = special()](char next) {
          return next == ':' || next == '/' || next == '?' || next == '#' || next == '[' ||
                 next == ']' || (special && next == '\\');
        });
      }
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#port-state
  Step port_state(int c) {
    if (c != kEof && text::is_ascii_digit(static_cast<char>(c))) {
      // 1. If c is an ASCII digit, append c to buffer.
      buffer_.push_back(static_cast<char>(c));
      return Step::kNext;
    }
    // 2. Otherwise, if c is the EOF code point, "/", "?" or "#", url is special
    // and c is "\", or state override is given:
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || overridden()) {
      // 2.1. If buffer is not the empty string: read it as a decimal port
      // (failure past 65535), set url's port to it, or to null when it is the
      // scheme's default port, empty buffer, and return if state override is
      // given.
      if (!buffer_.empty()) {
        std::uint32_t port = 0;
        for (const char digit : buffer_) {
          port = port * 10 + static_cast<std::uint32_t>(digit - '0');
          if (port > 0xFFFF) return fail("port " + buffer_ + " is out of range");
        }
        const auto port16 = static_cast<std::uint16_t>(port);
        if (default_port(url_.scheme) == port16) {
          url_.port.reset();
        } else {
          url_.port = port16;
        }
        buffer_.clear();
        if (overridden()) return Step::kReturn;
      }
      // 2.2. If state override is given, return failure.
      if (overridden()) return fail("port must start with a digit");
      // 2.3. Set state to path start state and decrease pointer by 1.
      reconsume_in(State::kPathStart);
      return Step::kNext;
    }
    // 3. Otherwise, return failure.
    return fail("port contains a non-digit");
  }

  // https://url.spec.whatwg.org/#file-state
  Step file_state(int c) {
    // 1.-2. Set url's scheme to "file" and its host to the empty string.
    set_scheme("file");
    url_.host.emplace();
    if (c == '/' || c == '\\') {
      // 3. If c is "/" or "\", set state to file slash state.
      state_ = State::kFileSlash;
    } else if (base_ != nullptr && base_->scheme == "file") {
      // 4. Otherwise, if base is non-null and base's scheme is "file":
      // 4.1. Set url's host, path and query to base's.
      take_from_base(&Url::host);
      take_from_base(&Url::path);
      take_from_base(&Url::query);
      if (c == '?') {
        // 4.2. If c is "?", set url's query to the empty string and state to
        // query state.
        start_query();
      } else if (c == '#') {
        // 4.3. Otherwise, if c is "#", set url's fragment to the empty string
        // and state to fragment state.
        start_fragment();
      } else if (c != kEof) {
        // 4.4. Otherwise, if c is not the EOF code point: set url's query to
        // null; shorten url's path unless the rest of input starts with a
        // Windows drive letter, in which case empty it; set state to path
        // state and decrease pointer by 1.
        url_.query.reset();
        if (!detail::starts_with_windows_drive_letter(input_.substr(pointer_))) {
          shorten_path();
        } else {
          url_.path.clear();
        }
        reconsume_in(State::kPath);
      }
    } else {
      // 5. Otherwise, set state to path state and decrease pointer by 1.
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#file-slash-state
  Step file_slash_state(int c) {
    if (c == '/' || c == '\\') {
      // 1. If c is "/" or "\", set state to file host state.
      state_ = State::kFileHost;
      return Step::kNext;
    }
    // 2.1. Otherwise, if base's scheme is "file", set url's host to base's
    // host and, unless the rest of input starts with a Windows drive letter,
    // append base's path[0] to url's path when it is a normalized Windows
    // drive letter.
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      if (!detail::starts_with_windows_drive_letter(input_.substr(pointer_)) &&
          !base_->path.empty() && detail::is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    // 2.2. Set state to path state and decrease pointer by 1.
    reconsume_in(State::kPath);
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#file-host-state
  Step file_host_state(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
      // 2. Otherwise, append c to buffer.
      buffer_.push_back(static_cast<char>(c));
      return Step::kNext;
    }
    // 1. If c is the EOF code point, "/", "\", "?" or "#", decrease pointer
    // by 1 and then:
    decrease_pointer();
    if (!overridden() && detail::is_windows_drive_letter(buffer_)) {
      // 1.1. If state override is not given and buffer is a Windows drive
      // letter, set state to path state. The buffer stays: the path state
      // takes it as the first segment.
      state_ = State::kPath;
    } else if (buffer_.empty()) {
      // 1.2. Otherwise, if buffer is the empty string, set url's host to the
      // empty string, return if state override is given, and set state to
      // path start state.
      url_.host.emplace();
      if (overridden()) return Step::kReturn;
      state_ = State::kPathStart;
    } else {
      // 1.3. Otherwise, host-parse buffer (failure is failure), turn
      // "localhost" into the empty string, set url's host to it, return if
      // state override is given, and set buffer to the empty string and state
      // to path start state.
      if (!set_host_from_buffer()) return Step::kFailure;
      if (url_.host == "localhost") url_.host->clear();
      if (overridden()) return Step::kReturn;
      state_ = State::kPathStart;
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#path-start-state
  Step path_start_state(int c) {
    if (special()) {
      // 1. If url is special, set state to path state and, if c is neither
      // "/" nor "\", decrease pointer by 1.
      state_ = State::kPath;
      if (c != '/' && c != '\\') decrease_pointer();
    } else if (!overridden() && c == '?') {
      // 2. Otherwise, if state override is not given and c is "?", set url's
      // query to the empty string and state to query state.
      start_query();
    } else if (!overridden() && c == '#') {
      // 3. Otherwise, if state override is not given and c is "#", set url's
      // fragment to the empty string and state to fragment state.
      start_fragment();
    } else if (c != kEof) {
      // 4. Otherwise, if c is not the EOF code point, set state to path state
      // and, if c is not "/", decrease pointer by 1.
      state_ = State::kPath;
      if (c != '/') decrease_pointer();
    } else if (overridden() && !url_.host) {
      // 5. Otherwise, if state override is given and url's host is null,
      // append the empty string to url's path.
      url_.path.emplace_back();
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#path-state
  Step path_state(int c) {
    const bool slash = c == '/' || (special() && c == '\\');
    if (!(c == kEof || slash || (!overridden() && (c == '?' || c == '#')))) {
      // 2.3. Otherwise, UTF-8 percent-encode c using the path percent-encode
      // set and append the result to buffer.
      append_encoded_run(buffer_, EncodeSet::kPath,
                         [special = special(), overridden = overridden()](char next) {
                           return next == '/' || (special && next == '\\') ||
                                  (!overridden && (next == '?' || next == '#'));
                         });
      return Step::kNext;
    }
    // 1. If c is the EOF code point or "/", url is special and c is "\", or
    // state override is not given and c is "?" or "#":
    if (is_double_dot_segment(buffer_)) {
      // 1.2. If buffer is a double-dot segment, shorten url's path and, if c
      // is not a slash, append the empty string to url's path.
      shorten_path();
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      // 1.3. Otherwise, if buffer is a single-dot segment and c is not a
      // slash, append the empty string to url's path.
      if (!slash) url_.path.emplace_back();
    } else {
      // 1.4. Otherwise, if url's scheme is "file", its path is empty and
      // buffer is a Windows drive letter, replace buffer's second code point
      // with ":" ("C|" becomes "C:"); append buffer to url's path.
      if (file() && url_.path.empty() && detail::is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      // Most paths have a few segments: one allocation instead of three.
      if (url_.path.capacity() == 0) url_.path.reserve(4);
      url_.path.push_back(std::move(buffer_));
    }
    // 1.5. Set buffer to the empty string.
    buffer_.clear();
    if (c == '?') {
      // 1.6. If c is "?", set url's query to the empty string and state to
      // query state.
      start_query();
    } else if (c == '#') {
      // 1.7. If c is "#", set url's fragment to the empty string and state
      // to fragment state.
      start_fragment();
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state (the opaque path state)
  Step opaque_path_state(int c) {
    std::string& path = url_.path.front();
    if (c == '?') {
      // 1. If c is "?", set url's query to the empty string and state to
      // query state.
      start_query();
    } else if (c == '#') {
      // 2. Otherwise, if c is "#", set url's fragment to the empty string and
      // state to fragment state.
      start_fragment();
    } else if (c == ' ') {
      // 3. Otherwise, if c is U+0020 SPACE, append "%20" to url's path if
      // remaining starts with "?" or "#", else a space: so that the space
      // survives a round trip.
      if (remaining_starts_with('?') || remaining_starts_with('#')) {
        path.append("%20");
      } else {
        path.push_back(' ');
      }
    } else if (c != kEof) {
      // 4. Otherwise, if c is not the EOF code point, UTF-8 percent-encode c
      // using the C0 control percent-encode set and append it to url's path.
      append_encoded_run(path, EncodeSet::kC0Control,
                         [](char next) { return next == '?' || next == '#' || next == ' '; });
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#query-state
  Step query_state(int c) {
    // 1. The encoding is always UTF-8.
    // NOTE: UTF-8 is stateless, so the query is percent-encoded as it is read
    // instead of through a buffer.
    if ((!overridden() && c == '#') || c == kEof) {
      // 2. If state override is not given and c is "#", or c is the EOF code
      // point: (2.1.-2.3. the buffer is already in url's query) 2.4. if c is
      // "#", set url's fragment to the empty string and state to fragment
      // state.
      if (c == '#') {
        start_fragment();
      }
    } else {
      // 3. Otherwise, append c to buffer, percent-encoded with the
      // special-query set if url is special and the query set otherwise.
      append_encoded_run(
          *url_.query, special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery,
          [overridden = overridden()](char next) { return !overridden && next == '#'; });
    }
    return Step::kNext;
  }

  // https://url.spec.whatwg.org/#fragment-state
  Step fragment_state(int c) {
    // 1. If c is not the EOF code point, UTF-8 percent-encode c using the
    // fragment percent-encode set and append it to url's fragment.
    if (c != kEof) {
      append_encoded_run(*url_.fragment, EncodeSet::kFragment, [](char) { return false; });
    }
    return Step::kNext;
  }

  std::string_view input_;
  std::string cleaned_;
  const Url* base_;
  Url* spendable_base_;
  Url& url_;
  std::optional<State> state_override_;
  State state_ = State::kSchemeStart;
  std::size_t pointer_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  bool special_ = false;
  bool file_ = false;
  ParseError error_;
};

// https://url.spec.whatwg.org/#concept-basic-url-parser steps 1.2.-1.3.: remove any
// leading and trailing C0 control or space from input.
std::string_view trim_c0_control_or_space(std::string_view input) {
  while (!input.empty() && detail::is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && detail::is_c0_control_or_space(input.back())) input.remove_suffix(1);
  return input;
}

// Takes the bytes from `pos` for which `plain` holds; returns where it stopped.
template <typename Plain>
std::size_t skip_plain(std::string_view input, std::size_t pos, Plain plain) {
  while (pos < input.size() && plain(input[pos])) ++pos;
  return pos;
}

bool is_in(EncodeSet set, char c) {
  return detail::in_encode_set(static_cast<unsigned char>(c), set);
}

// NOTE: a fast path for the commonest input, an absolute URL such as
// "https://example.com:8080/a/b?q#f": a special scheme, "//", a host of ASCII
// letters, digits, '-' and '.' that does not end in a number, an optional
// port, and a path, query and fragment in which no byte needs
// percent-encoding, with no backslash and no dot segment. Such input has no
// tab, newline or other C0 control (they are in every encode set), so the
// state machine would go scheme, special authority slashes, authority, host,
// port, path start, path, query and fragment, keeping every part as it is
// except the scheme and host, which are lowercased (the host parser's result
// for such a host); a base URL does not matter once there is a scheme. For
// "file" it goes scheme, file, file slash, file host and on from path start,
// which differs only in that the host may be empty, "localhost" becomes
// empty, a port is not allowed and a first segment that is a Windows drive
// letter is rewritten. Anything else makes it return false, and the caller
// starts over with the state machine.
bool parse_simple_special_url(std::string_view input, Url& url) {
  // Scheme: at most five ASCII letters, then "://".
  char scheme[5];
  std::size_t pos = 0;
  for (; pos < input.size() && pos < sizeof scheme && text::is_ascii_alpha(input[pos]); ++pos) {
    scheme[pos] = text::to_ascii_lower(input[pos]);
  }
  const std::string_view scheme_view(scheme, pos);
  if (input.substr(pos, 3) != "://" || !is_special_scheme(scheme_view)) return false;
  const bool file = scheme_view == "file";
  url.scheme = scheme_view;

  // Host: no '@' (credentials), '[' or '%' in it, and empty only for "file".
  const std::size_t host_start = pos + 3;
  pos = skip_plain(input, host_start,
                   [](char c) { return text::is_ascii_alphanumeric(c) || c == '-' || c == '.'; });
  std::string& host = url.host.emplace(input.substr(host_start, pos - host_start));
  for (char& c : host) c = text::to_ascii_lower(c);
  if (file && host == "localhost") host.clear();
  if (host.empty() ? !file : detail::ends_in_a_number(host)) return false;

  // Port: digits up to 65535; the scheme's default port is dropped.
  if (pos < input.size() && input[pos] == ':') {
    if (file) return false;
    std::uint32_t port = 0;
    const std::size_t digits_start = ++pos;
    for (; pos < input.size() && text::is_ascii_digit(input[pos]); ++pos) {
      port = port * 10 + static_cast<std::uint32_t>(input[pos] - '0');
      if (port > 0xFFFF) return false;
    }
    if (pos > digits_start && default_port(url.scheme) != port) {
      url.port = static_cast<std::uint16_t>(port);
    }
  }

  // Path: "/"-separated segments, or the empty path segment when there is
  // no path.
  url.path.reserve(4);
  if (pos == input.size() || input[pos] != '/') url.path.emplace_back();
  while (pos < input.size() && input[pos] == '/') {
    const std::size_t segment_start = ++pos;
    pos = skip_plain(input, pos,
                     [](char c) { return c != '/' && c != '\\' && !is_in(EncodeSet::kPath, c); });
    const std::string_view segment = input.substr(segment_start, pos - segment_start);
    if (is_single_dot_segment(segment) || is_double_dot_segment(segment)) return false;
    if (file && url.path.empty() && detail::is_windows_drive_letter(segment)) return false;
    url.path.emplace_back(segment);
  }

  // Query and fragment ('#' is in the special-query encode set).
  if (pos < input.size() && input[pos] == '?') {
    const std::size_t query_start = ++pos;
    pos = skip_plain(input, pos, [](char c) { return !is_in(EncodeSet::kSpecialQuery, c); });
    url.query.emplace(input.substr(query_start, pos - query_start));
  }
  if (pos < input.size() && input[pos] == '#') {
    const std::size_t fragment_start = ++pos;
    pos = skip_plain(input, pos, [](char c) { return !is_in(EncodeSet::kFragment, c); });
    url.fragment.emplace(input.substr(fragment_start, pos - fragment_start));
  }
  return pos == input.size();
}

// The URL parser; `spendable_base` as for BasicParser.
Expected<Url, ParseError> parse_url(std::string_view input, const Url* base, Url* spendable_base) {
  // The record is built in place in the result, which is returned by name
  // (returning a Url would move it into a new Expected).
  Expected<Url, ParseError> result = Url();
  Url& url = *result;
  input = trim_c0_control_or_space(input);
  if (parse_simple_special_url(input, url)) return result;
  url = Url();
  auto status = BasicParser(input, base, url, std::nullopt, spendable_base).run();
  if (!status) result = Unexpected(std::move(status).error());
  return result;
}

}  // namespace

Expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  return parse_url(input, base, nullptr);
}

Expected<Url, ParseError> parse(std::string_view input, std::string_view base) {
  auto parsed_base = parse_url(base, nullptr, nullptr);
  if (!parsed_base) {
    return failure("base URL is invalid: " + std::move(parsed_base).error().message);
  }
  return parse_url(input, &*parsed_base, &*parsed_base);
}

Expected<void, ParseError> basic_parse_with_override(std::string_view input, Url& url,
                                                     State state_override) {
  return BasicParser(input, nullptr, url, state_override).run();
}

}  // namespace velmora::url
