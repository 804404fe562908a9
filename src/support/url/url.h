// URL records, parsing and serialisation following the WHATWG URL Standard
// (https://url.spec.whatwg.org/). Domain to ASCII uses ICU's UTS #46.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"

namespace velmora::url {

// https://url.spec.whatwg.org/#url-representation
// Every component is held in its serialised (percent-encoded) form.
struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised host: "example.com", "[::1]", "1.2.3.4"
  std::optional<std::uint16_t> port;
  // A URL has an opaque path when has_opaque_path is set; then path holds
  // exactly one element, the opaque path itself.
  std::vector<std::string> path;
  bool has_opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  friend bool operator==(const Url&, const Url&) = default;

  bool is_special() const;
  bool includes_credentials() const;

  // The URL serializer, with or without the fragment.
  std::string href() const;
  std::string serialize(bool exclude_fragment = false) const;
  // API getters of the URL class, with the standard's punctuation.
  std::string origin() const;          // "null" for opaque origins
  std::string protocol() const;        // scheme + ":"
  std::string host_with_port() const;  // the "host" getter
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query
  std::string hash() const;    // "" or "#" + fragment
};

// The basic URL parser's states, for state overrides.
enum class State : std::uint8_t {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kHostname,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

struct ParseError {
  std::string message;
};

// https://url.spec.whatwg.org/#concept-url-parser
Expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);
Expected<Url, ParseError> parse(std::string_view input, std::string_view base);

// https://url.spec.whatwg.org/#concept-basic-url-parser with a URL and a
// state override. Returns failure as an error; for some state overrides the
// standard's "return" without failure leaves `url` unchanged and succeeds.
Expected<void, ParseError> basic_parse_with_override(std::string_view input, Url& url,
                                                     State state_override);

// https://url.spec.whatwg.org/#concept-host-parser
Expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

// https://url.spec.whatwg.org/#concept-domain-to-ascii (be_strict false)
Expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

// https://url.spec.whatwg.org/#string-percent-decode, then UTF-8 decode
// without BOM, invalid sequences becoming U+FFFD.
std::string percent_decode_to_utf8(std::string_view input);
// https://url.spec.whatwg.org/#percent-decode (bytes, no UTF-8 step)
std::string percent_decode(std::string_view input);

enum class EncodeSet : std::uint8_t {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kApplicationXWwwFormUrlencoded,
};
// https://url.spec.whatwg.org/#string-percent-encode-after-encoding (UTF-8)
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus = false);

// Setters of the URL class (https://url.spec.whatwg.org/#url-class), for
// callers that canonicalise components the way the URL API does.
void set_protocol(Url& url, std::string_view value);
void set_username(Url& url, std::string_view value);
void set_password(Url& url, std::string_view value);
void set_host(Url& url, std::string_view value);
void set_hostname(Url& url, std::string_view value);
void set_port(Url& url, std::string_view value);
void set_pathname(Url& url, std::string_view value);
void set_search(Url& url, std::string_view value);
void set_hash(Url& url, std::string_view value);

// https://url.spec.whatwg.org/#special-scheme and its default port.
bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace velmora::url
