// Pattern creation and matching on arbitrary input. Layout: one flags byte,
// then the pattern text, a NUL, and the URL text. Bit 0 of the flags asks for
// ignoreCase; bit 1 gives the pattern as an Init pathname instead of a
// constructor string; bit 2 passes a base URL.
//
// Beyond "no crash, no over-read", the paths that must agree are checked:
// test() on a parsed URL and on its text, and test() against exec().
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/url/url.h"
#include "support/urlpattern/urlpattern.h"

namespace {

using velmora::urlpattern::IgnoreCase;
using velmora::urlpattern::Init;
using velmora::urlpattern::Input;
using velmora::urlpattern::Options;
using velmora::urlpattern::UrlPattern;

[[noreturn]] void report(const char* what, std::string_view pattern, std::string_view url) {
  std::fprintf(stderr, "%s\n  pattern: %.*s\n  url:     %.*s\n", what,
               static_cast<int>(pattern.size()), pattern.data(), static_cast<int>(url.size()),
               url.data());
  std::abort();
}

// A copy in a buffer of exactly the text's size, so that reads past the end
// of what the parsers were given reach the sanitizer's redzone.
std::unique_ptr<char[]> exact_copy(std::string_view text) {
  auto buffer = std::make_unique<char[]>(text.size());
  if (!text.empty()) std::memcpy(buffer.get(), text.data(), text.size());
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t separator = rest.find('\0');
  const std::string_view pattern_text = rest.substr(0, separator);
  const std::string_view url_text =
      separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
  const auto pattern_buffer = exact_copy(pattern_text);
  const auto url_buffer = exact_copy(url_text);
  const std::string_view pattern_view(pattern_buffer.get(), pattern_text.size());
  const std::string_view url_view(url_buffer.get(), url_text.size());

  const Options options{(flags & 1) != 0 ? IgnoreCase::kYes : IgnoreCase::kNo};
  Input input = std::string(pattern_view);
  if ((flags & 2) != 0) {
    Init init;
    init.pathname = std::string(pattern_view);
    input = init;
  }
  const std::optional<std::string_view> base =
      (flags & 4) != 0 && (flags & 2) == 0
          ? std::optional<std::string_view>("https://base.example/dir/page")
          : std::nullopt;
  auto pattern = UrlPattern::create(input, base, options);
  if (!pattern) return 0;

  auto as_text = pattern->test(std::string(url_view));
  if (!as_text) report("test() of a string failed", pattern_view, url_view);
  auto executed = pattern->exec(std::string(url_view));
  if (!executed) report("exec() of a string failed", pattern_view, url_view);
  if (executed->has_value() != *as_text)
    report("test() and exec() disagree", pattern_view, url_view);

  if (auto url = velmora::url::parse(url_view)) {
    if (pattern->test(*url) != *as_text) {
      report("test() of the parsed URL and of its text disagree", pattern_view, url_view);
    }
  }
  return 0;
}
