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
    // 2.-3. Remove all ASCII tab or newline; most inputs have none.
    if (contains_tab_or_newline(input_)) {
      cleaned_.reserve(input_.size());
      for (const char c : input_) {
        if (!detail::is_ascii_tab_or_newline(c)) cleaned_.push_back(c);
      }
      input_ = cleaned_;
    }
    // 4.
    state_ = state_override.value_or(State::kSchemeStart);
    special_ = is_special_scheme(url_.scheme);
    file_ = url_.scheme == "file";
  }

  Expected<void, ParseError> run() {
    // 9. Run the state machine; the pointer steps past the end only once,
    // onto the EOF code point.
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

  // https://url.spec.whatwg.org/#shorten-a-urls-path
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

  Step scheme_start_state(int c) {
    // 1.
    if (c != kEof && text::is_ascii_alpha(static_cast<char>(c))) {
      // NOTE: takes the scheme state's run of scheme code points too.
      std::size_t end = pointer_ + 1;
      while (end < input_.size() && is_scheme_code_point(input_[end])) ++end;
      buffer_.append(input_.substr(pointer_, end - pointer_));
      for (char& code_point : buffer_) code_point = text::to_ascii_lower(code_point);
      pointer_ = end - 1;
      state_ = State::kScheme;
    } else if (!overridden()) {
      // 2.
      reconsume_in(State::kNoScheme);
    } else {
      // 3.
      return fail("scheme must start with an ASCII letter");
    }
    return Step::kNext;
  }

  Step scheme_state(int c) {
    // 1.
    if (c != kEof && is_scheme_code_point(static_cast<char>(c))) {
      buffer_.push_back(text::to_ascii_lower(static_cast<char>(c)));
      return Step::kNext;
    }
    if (c == ':') {
      // 2.1 A setter may not switch between special and non-special
      // schemes, nor to "file" when the URL has what file URLs cannot hold.
      if (overridden()) {
        const bool url_special = special();
        const bool buffer_special = is_special_scheme(buffer_);
        if (url_special != buffer_special) return Step::kReturn;
        if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return Step::kReturn;
        if (file() && url_.host && url_.host->empty()) return Step::kReturn;
      }
      // 2.2
      set_scheme(buffer_);
      // 2.3
      if (overridden()) {
        if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
        return Step::kReturn;
      }
      // 2.4
      buffer_.clear();
      if (file()) {
        // 2.5
        state_ = State::kFile;
      } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
        // 2.6
        state_ = State::kSpecialRelativeOrAuthority;
      } else if (special()) {
        // 2.7
        state_ = State::kSpecialAuthoritySlashes;
      } else if (remaining_starts_with('/')) {
        // 2.8
        state_ = State::kPathOrAuthority;
        ++pointer_;
      } else {
        // 2.9
        url_.path.assign(1, std::string());
        url_.has_opaque_path = true;
        state_ = State::kOpaquePath;
      }
      return Step::kNext;
    }
    if (!overridden()) {
      // 3. Not a scheme after all: start over without one.
      buffer_.clear();
      state_ = State::kNoScheme;
      pointer_ = std::numeric_limits<std::size_t>::max();
      return Step::kNext;
    }
    // 4.
    return fail("scheme contains a code point other than an ASCII alphanumeric, '+', '-' or '.'");
  }

  Step no_scheme_state(int c) {
    // 1.
    if (base_ == nullptr || (base_->has_opaque_path && c != '#')) {
      return fail(base_ == nullptr ? "relative URL without a base URL"
                                   : "relative URL against a base URL with an opaque path");
    }
    if (base_->has_opaque_path && c == '#') {
      // 2.
      set_scheme(base_->scheme);
      take_from_base(&Url::path);
      url_.has_opaque_path = true;
      take_from_base(&Url::query);
      start_fragment();
    } else if (base_->scheme != "file") {
      // 3.
      reconsume_in(State::kRelative);
    } else {
      // 4.
      reconsume_in(State::kFile);
    }
    return Step::kNext;
  }

  Step special_relative_or_authority_state(int c) {
    if (c == '/' && remaining_starts_with('/')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      reconsume_in(State::kRelative);
    }
    return Step::kNext;
  }

  Step path_or_authority_state(int c) {
    if (c == '/') {
      state_ = State::kAuthority;
    } else {
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  Step relative_state(int c) {
    // 2.
    set_scheme(base_->scheme);
    if (c == '/' || (special() && c == '\\')) {
      // 3.-4.
      state_ = State::kRelativeSlash;
      return Step::kNext;
    }
    // 5.1
    copy_authority_from_base();
    take_from_base(&Url::path);
    take_from_base(&Url::query);
    if (c == '?') {
      // 5.2
      start_query();
    } else if (c == '#') {
      // 5.3
      start_fragment();
    } else if (c != kEof) {
      // 5.4
      url_.query.reset();
      shorten_path();
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  Step relative_slash_state(int c) {
    if (special() && (c == '/' || c == '\\')) {
      // 1.
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      // 2.
      state_ = State::kAuthority;
    } else {
      // 3.
      copy_authority_from_base();
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  Step special_authority_slashes_state(int c) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining_starts_with('/')) {
      ++pointer_;
    } else {
      decrease_pointer();
    }
    return Step::kNext;
  }

  Step special_authority_ignore_slashes_state(int c) {
    if (c != '/' && c != '\\') {
      reconsume_in(State::kAuthority);
    }
    return Step::kNext;
  }

  Step authority_state(int c) {
    if (c == '@') {
      // 1.2 A second '@' belongs to the credentials.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      // 1.3
      at_sign_seen_ = true;
      // 1.4 The first ':' separates username and password.
      for (const char code_point : buffer_) {
        if (code_point == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        detail::append_utf8_percent_encoded(password_token_seen_ ? url_.password : url_.username,
                                            code_point, EncodeSet::kUserinfo);
      }
      // 1.5
      buffer_.clear();
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      // 2.1
      if (at_sign_seen_ && buffer_.empty()) return fail("URL has credentials but no host");
      // 2.2 Go back and read the buffer again as the host.
      decrease_pointer(buffer_.size() + 1);
      buffer_.clear();
      state_ = State::kHost;
    } else {
      // 3.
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

  Step host_state(int c) {
    if (overridden() && file()) {
      // 1.
      reconsume_in(State::kFileHost);
    } else if (c == ':' && !inside_brackets_) {
      // 2.1
      if (buffer_.empty()) return fail("URL has a port but no host");
      // 2.2
      if (state_override_ == State::kHostname) return fail("hostname cannot include a port");
      // 2.3-2.5
      if (!set_host_from_buffer()) return Step::kFailure;
      state_ = State::kPort;
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      // 3.
      decrease_pointer();
      // 3.1
      if (special() && buffer_.empty()) return fail("URL of a special scheme has an empty host");
      // 3.2
      if (overridden() && buffer_.empty() && (url_.includes_credentials() || url_.port)) {
        return fail("host cannot be emptied while the URL has credentials or a port");
      }
      // 3.3-3.5
      if (!set_host_from_buffer()) return Step::kFailure;
      state_ = State::kPathStart;
      // 3.6
      if (overridden()) return Step::kReturn;
    } else {
      // 4.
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

  Step port_state(int c) {
    if (c != kEof && text::is_ascii_digit(static_cast<char>(c))) {
      // 1.
      buffer_.push_back(static_cast<char>(c));
      return Step::kNext;
    }
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || overridden()) {
      // 2.1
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
      // 2.2
      if (overridden()) return fail("port must start with a digit");
      // 2.3
      reconsume_in(State::kPathStart);
      return Step::kNext;
    }
    // 3.
    return fail("port contains a non-digit");
  }

  Step file_state(int c) {
    // 1.-2.
    set_scheme("file");
    url_.host.emplace();
    if (c == '/' || c == '\\') {
      // 3.
      state_ = State::kFileSlash;
    } else if (base_ != nullptr && base_->scheme == "file") {
      // 4.1
      take_from_base(&Url::host);
      take_from_base(&Url::path);
      take_from_base(&Url::query);
      if (c == '?') {
        // 4.2
        start_query();
      } else if (c == '#') {
        // 4.3
        start_fragment();
      } else if (c != kEof) {
        // 4.4
        url_.query.reset();
        if (!detail::starts_with_windows_drive_letter(input_.substr(pointer_))) {
          shorten_path();
        } else {
          url_.path.clear();
        }
        reconsume_in(State::kPath);
      }
    } else {
      // 5.
      reconsume_in(State::kPath);
    }
    return Step::kNext;
  }

  Step file_slash_state(int c) {
    if (c == '/' || c == '\\') {
      // 1.
      state_ = State::kFileHost;
      return Step::kNext;
    }
    // 2.1
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      if (!detail::starts_with_windows_drive_letter(input_.substr(pointer_)) &&
          !base_->path.empty() && detail::is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    // 2.2
    reconsume_in(State::kPath);
    return Step::kNext;
  }

  Step file_host_state(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
      // 2.
      buffer_.push_back(static_cast<char>(c));
      return Step::kNext;
    }
    // 1.
    decrease_pointer();
    if (!overridden() && detail::is_windows_drive_letter(buffer_)) {
      // 1.1 The buffer stays: the path state takes it as the first segment.
      state_ = State::kPath;
    } else if (buffer_.empty()) {
      // 1.2
      url_.host.emplace();
      if (overridden()) return Step::kReturn;
      state_ = State::kPathStart;
    } else {
      // 1.3
      if (!set_host_from_buffer()) return Step::kFailure;
      if (url_.host == "localhost") url_.host->clear();
      if (overridden()) return Step::kReturn;
      state_ = State::kPathStart;
    }
    return Step::kNext;
  }

  Step path_start_state(int c) {
    if (special()) {
      // 1.
      state_ = State::kPath;
      if (c != '/' && c != '\\') decrease_pointer();
    } else if (!overridden() && c == '?') {
      // 2.
      start_query();
    } else if (!overridden() && c == '#') {
      // 3.
      start_fragment();
    } else if (c != kEof) {
      // 4.
      state_ = State::kPath;
      if (c != '/') decrease_pointer();
    } else if (overridden() && !url_.host) {
      // 5.
      url_.path.emplace_back();
    }
    return Step::kNext;
  }

  Step path_state(int c) {
    const bool slash = c == '/' || (special() && c == '\\');
    if (!(c == kEof || slash || (!overridden() && (c == '?' || c == '#')))) {
      // 2.3
      append_encoded_run(buffer_, EncodeSet::kPath,
                         [special = special(), overridden = overridden()](char next) {
                           return next == '/' || (special && next == '\\') ||
                                  (!overridden && (next == '?' || next == '#'));
                         });
      return Step::kNext;
    }
    if (is_double_dot_segment(buffer_)) {
      // 1.2
      shorten_path();
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      // 1.3
      if (!slash) url_.path.emplace_back();
    } else {
      // 1.4 Windows drive letter quirk: "C|" becomes "C:".
      if (file() && url_.path.empty() && detail::is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      // Most paths have a few segments: one allocation instead of three.
      if (url_.path.capacity() == 0) url_.path.reserve(4);
      url_.path.push_back(std::move(buffer_));
    }
    // 1.5
    buffer_.clear();
    if (c == '?') {
      // 1.6
      start_query();
    } else if (c == '#') {
      // 1.7
      start_fragment();
    }
    return Step::kNext;
  }

  Step opaque_path_state(int c) {
    std::string& path = url_.path.front();
    if (c == '?') {
      // 1.
      start_query();
    } else if (c == '#') {
      // 2.
      start_fragment();
    } else if (c == ' ') {
      // 3. A space before the query or fragment is encoded so that it
      // survives a round trip.
      if (remaining_starts_with('?') || remaining_starts_with('#')) {
        path.append("%20");
      } else {
        path.push_back(' ');
      }
    } else if (c != kEof) {
      // 4.
      append_encoded_run(path, EncodeSet::kC0Control,
                         [](char next) { return next == '?' || next == '#' || next == ' '; });
    }
    return Step::kNext;
  }

  Step query_state(int c) {
    // NOTE: the output encoding is always UTF-8, which is stateless, so the
    // query is encoded as it is read instead of through a buffer.
    if ((!overridden() && c == '#') || c == kEof) {
      // 2.
      if (c == '#') {
        start_fragment();
      }
    } else {
      // 3.
      append_encoded_run(
          *url_.query, special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery,
          [overridden = overridden()](char next) { return !overridden && next == '#'; });
    }
    return Step::kNext;
  }

  Step fragment_state(int c) {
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

// 1.2-1.3 Leading and trailing C0 control or space.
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
