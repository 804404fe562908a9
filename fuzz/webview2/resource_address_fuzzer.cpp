// The address of a web-resource request, which a page chooses, against the
// program's URL parser: whatever the scheme lookup takes as one of the
// shell's schemes must be an http address of that name under .localhost,
// with no credentials and no port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/win32/webview2/resource_text.h"
#include "support/url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exactly sized copy, so that over-reads hit the sanitizer.
  auto copy = std::make_unique<char[]>(size);
  for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
  const std::string_view address(copy.get(), size);
  const auto scheme = velmora::platform::win32::wv2::scheme_of_address(address);
  if (!scheme) return 0;
  const auto parsed = velmora::url::parse(address);
  if (!parsed || parsed->scheme != "http" || parsed->host != *scheme + ".localhost" ||
      parsed->port || parsed->includes_credentials()) {
    std::abort();
  }
  return 0;
}
