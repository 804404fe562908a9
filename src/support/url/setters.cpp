// Setters of the URL class: https://url.spec.whatwg.org/#url-class
// A setter that the standard lets fail leaves the URL as the parser left it
// and reports nothing, as the URL API does.
#include "support/url/url.h"

namespace velmora::url {
namespace {

// https://url.spec.whatwg.org/#cannot-have-a-username-password-port
bool cannot_have_username_password_port(const Url& url) {
  return !url.host || url.host->empty() || url.scheme == "file";
}

// The setters ignore parse failures, as the URL API does.
void parse_ignoring_failure(std::string_view input, Url& url, State state_override) {
  (void)basic_parse_with_override(input, url, state_override);
}

}  // namespace

void set_protocol(Url& url, std::string_view value) {
  std::string input(value);
  input.push_back(':');
  parse_ignoring_failure(input, url, State::kSchemeStart);
}

void set_username(Url& url, std::string_view value) {
  if (cannot_have_username_password_port(url)) return;
  url.username = percent_encode(value, EncodeSet::kUserinfo);
}

void set_password(Url& url, std::string_view value) {
  if (cannot_have_username_password_port(url)) return;
  url.password = percent_encode(value, EncodeSet::kUserinfo);
}

void set_host(Url& url, std::string_view value) {
  if (url.has_opaque_path) return;
  parse_ignoring_failure(value, url, State::kHost);
}

void set_hostname(Url& url, std::string_view value) {
  if (url.has_opaque_path) return;
  parse_ignoring_failure(value, url, State::kHostname);
}

void set_port(Url& url, std::string_view value) {
  if (cannot_have_username_password_port(url)) return;
  if (value.empty()) {
    url.port.reset();
    return;
  }
  parse_ignoring_failure(value, url, State::kPort);
}

void set_pathname(Url& url, std::string_view value) {
  if (url.has_opaque_path) return;
  url.path.clear();
  parse_ignoring_failure(value, url, State::kPathStart);
}

void set_search(Url& url, std::string_view value) {
  if (value.empty()) {
    url.query.reset();
    return;
  }
  if (value.front() == '?') value.remove_prefix(1);
  url.query.emplace();
  parse_ignoring_failure(value, url, State::kQuery);
}

void set_hash(Url& url, std::string_view value) {
  if (value.empty()) {
    url.fragment.reset();
    return;
  }
  if (value.front() == '#') value.remove_prefix(1);
  url.fragment.emplace();
  parse_ignoring_failure(value, url, State::kFragment);
}

}  // namespace velmora::url
