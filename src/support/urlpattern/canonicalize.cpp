#include "support/urlpattern/canonicalize.h"

#include "support/text/ascii.h"
#include "support/urlpattern/error.h"

namespace velmora::urlpattern {

url::Url create_dummy_url() {
  // 1-2. Return the result of running the basic URL parser on "https://dummy.invalid/".
  // NOTE: built directly; this is exactly the record that parse yields.
  url::Url dummy;
  dummy.scheme = "https";
  dummy.host = "dummy.invalid";
  dummy.path = {""};
  return dummy;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Canonical canonicalize_protocol(std::string_view value) {
  // 1. If value is the empty string, return value.
  if (value.empty()) return std::string();
  // 2. Let parseResult be the result of running the basic URL parser given value
  // followed by "://dummy.invalid/".
  std::string input(value);
  input += "://dummy.invalid/";
  auto parse_result = url::parse(input);
  // 3. If parseResult is failure, then throw a TypeError.
  if (!parse_result) {
    return pattern_error("invalid protocol '" + std::string(value) +
                         "': " + parse_result.error().message);
  }
  // 4. Return parseResult's scheme.
  return std::move(parse_result->scheme);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
Canonical canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy_url = create_dummy_url();
  url::set_username(dummy_url, value);
  return std::move(dummy_url.username);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
Canonical canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy_url = create_dummy_url();
  url::set_password(dummy_url, value);
  return std::move(dummy_url.password);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
Canonical canonicalize_hostname(std::string_view value) {
  // 1. If value is the empty string, return value.
  if (value.empty()) return std::string();
  // 2. Let dummyURL be the result of creating a dummy URL.
  url::Url dummy_url = create_dummy_url();
  // 3. Let parseResult be the result of running the basic URL parser given value with
  // dummyURL as url and hostname state as state override.
  auto parse_result = url::basic_parse_with_override(value, dummy_url, url::State::kHostname);
  // 4. If parseResult is failure, then throw a TypeError.
  if (!parse_result) {
    return pattern_error("invalid hostname '" + std::string(value) +
                         "': " + parse_result.error().message);
  }
  // 5. Return dummyURL's host, serialized, or empty string if it is null.
  return dummy_url.host.value_or(std::string());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Canonical canonicalize_ipv6_hostname(std::string_view value) {
  // 1. Let result be the empty string.
  std::string result;
  result.reserve(value.size());
  // 2. For each code point in value:
  for (char c : value) {
    // 2.1. If code point is not an ASCII hex digit, "[", "]" or ":", throw a TypeError.
    if (!text::is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return pattern_error("invalid IPv6 hostname '" + std::string(value) + "'");
    }
    // 2.2. Append the result of running ASCII lowercase given code point to result.
    result += text::to_ascii_lower(c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
Canonical canonicalize_port(std::string_view port_value,
                            std::optional<std::string_view> protocol_value) {
  // 1. If portValue is the empty string, return portValue.
  if (port_value.empty()) return std::string();
  // 2. Let dummyURL be the result of creating a dummy URL.
  url::Url dummy_url = create_dummy_url();
  // 3. If protocolValue was given, then set dummyURL's scheme to protocolValue.
  // NOTE: without a protocol the dummy URL's "https" would turn the fixed text
  // "443" of a pattern such as "443*" into the empty string; WPT expects the
  // digits kept, so no scheme (and no default port) applies then. A whole port
  // pattern equal to the default port is still emptied by create's step 6.
  dummy_url.scheme = protocol_value ? std::string(*protocol_value) : std::string();
  // 4. Let parseResult be the result of running basic URL parser given portValue with
  // dummyURL as url and port state as state override.
  auto parse_result = url::basic_parse_with_override(port_value, dummy_url, url::State::kPort);
  // 5. If parseResult is failure, then throw a TypeError.
  if (!parse_result) {
    return pattern_error("invalid port '" + std::string(port_value) +
                         "': " + parse_result.error().message);
  }
  // 6. Return dummyURL's port, serialized, or empty string if it is null.
  return dummy_url.port ? std::to_string(*dummy_url.port) : std::string();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Canonical canonicalize_pathname(std::string_view value) {
  // 1. If value is the empty string, then return value.
  if (value.empty()) return std::string();
  // 2. Let leading slash be true if the first code point in value is "/".
  const bool leading_slash = value.front() == '/';
  // 3. Let modified value be "/-" if leading slash is false and otherwise the empty string.
  std::string modified_value = leading_slash ? "" : "/-";
  // 4. Append value to the end of modified value.
  modified_value += value;
  // 5. Let dummyURL be the result of creating a dummy URL.
  url::Url dummy_url = create_dummy_url();
  // 6. Empty dummyURL's path.
  dummy_url.path.clear();
  // 7. Run basic URL parser given modified value with dummyURL as url and path start
  // state as state override.
  auto parse_result =
      url::basic_parse_with_override(modified_value, dummy_url, url::State::kPathStart);
  if (!parse_result) {
    // NOTE: the standard does not expect a failure here; report it rather than guess.
    return pattern_error("invalid pathname '" + std::string(value) +
                         "': " + parse_result.error().message);
  }
  // 8. Let result be the result of URL path serializing dummyURL.
  std::string result = dummy_url.pathname();
  // 9. If leading slash is false, then set result to the code point substring from 2
  // to the end of the string within result.
  if (!leading_slash) result.erase(0, std::min<std::size_t>(2, result.size()));
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Canonical canonicalize_opaque_pathname(std::string_view value) {
  // 1. If value is the empty string, return value.
  if (value.empty()) return std::string();
  // 2. Let dummyURL be the result of creating a dummy URL.
  url::Url dummy_url = create_dummy_url();
  // 3. Set dummyURL's path to the empty string.
  dummy_url.path = {""};
  dummy_url.has_opaque_path = true;
  // 4. Let parseResult be the result of running URL parsing given value with dummyURL
  // as url and opaque path state as state override.
  auto parse_result = url::basic_parse_with_override(value, dummy_url, url::State::kOpaquePath);
  // 5. If parseResult is failure, then throw a TypeError.
  if (!parse_result) {
    return pattern_error("invalid opaque pathname '" + std::string(value) +
                         "': " + parse_result.error().message);
  }
  // 6. Return the result of URL path serializing dummyURL.
  return dummy_url.pathname();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
Canonical canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy_url = create_dummy_url();
  // 3. Set dummyURL's query to the empty string.
  dummy_url.query = std::string();
  // 4. Run basic URL parser given value with dummyURL as url and query state as state override.
  auto parse_result = url::basic_parse_with_override(value, dummy_url, url::State::kQuery);
  if (!parse_result) {
    return pattern_error("invalid search '" + std::string(value) +
                         "': " + parse_result.error().message);
  }
  // 5. Return dummyURL's query.
  return dummy_url.query.value_or(std::string());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Canonical canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy_url = create_dummy_url();
  // 3. Set dummyURL's fragment to the empty string.
  dummy_url.fragment = std::string();
  // 4. Run basic URL parser given value with dummyURL as url and fragment state as state override.
  auto parse_result = url::basic_parse_with_override(value, dummy_url, url::State::kFragment);
  if (!parse_result) {
    return pattern_error("invalid hash '" + std::string(value) +
                         "': " + parse_result.error().message);
  }
  // 5. Return dummyURL's fragment.
  return dummy_url.fragment.value_or(std::string());
}

}  // namespace velmora::urlpattern
