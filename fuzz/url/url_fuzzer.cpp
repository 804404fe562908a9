// Differential property of the URL parser: the serialisation of a parsed
// URL parses again to the same record, and so to the same href. Inputs are
// also resolved against a base URL with every component set, and fed to the
// component setters, whose results must round-trip the same way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/url/url.h"

namespace {

using velmora::url::Url;

[[noreturn]] void report(const char* what, std::string_view input, const std::string& href) {
  std::fprintf(stderr, "%s\n  input: %.*s\n  href:  %s\n", what, static_cast<int>(input.size()),
               input.data(), href.c_str());
  std::abort();
}

void expect_round_trip(const Url& url, std::string_view input) {
  const std::string href = url.href();
  const auto reparsed = velmora::url::parse(href);
  if (!reparsed) report("serialisation does not parse", input, href);
  if (!(*reparsed == url)) report("serialisation parses to another record", input, href);
  if (reparsed->href() != href) report("serialisation parses to another href", input, href);
}

const Url& base_url() {
  static const Url base = *velmora::url::parse("https://user:pass@example.org:8080/a/b/c?q=1#f");
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto url = velmora::url::parse(input)) {
    expect_round_trip(*url, input);
    // Every setter on a URL of the input's own shape.
    for (const auto setter :
         {velmora::url::set_protocol, velmora::url::set_username, velmora::url::set_password,
          velmora::url::set_host, velmora::url::set_hostname, velmora::url::set_port,
          velmora::url::set_pathname, velmora::url::set_search, velmora::url::set_hash}) {
      Url changed = *url;
      setter(changed, input);
      expect_round_trip(changed, input);
    }
  }
  if (const auto relative = velmora::url::parse(input, &base_url())) {
    expect_round_trip(*relative, input);
  }
  return 0;
}
