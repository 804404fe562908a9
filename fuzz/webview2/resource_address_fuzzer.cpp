// The address of a web-resource request, which a page chooses, against the
// program's URL parser: whatever the scheme lookup gives to one of the
// shell's schemes must be an http address of that scheme's name under
// .localhost, with no credentials and no port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/win32/webview2/resource_text.h"
#include "support/url/url.h"

using velmora::platform::CustomScheme;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The shell's two schemes at their http-form origins.
  static const std::vector<CustomScheme> kSchemes = [] {
    std::vector<CustomScheme> schemes(2);
    schemes[0].name = "velmora";
    schemes[0].origin = "http://velmora.localhost";
    schemes[1].name = "ipc";
    schemes[1].origin = "http://ipc.localhost";
    return schemes;
  }();
  // An exactly sized copy, so that over-reads hit the sanitizer.
  auto copy = std::make_unique<char[]>(size);
  for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
  const std::string_view address(copy.get(), size);
  const CustomScheme* scheme = velmora::platform::win32::wv2::scheme_for_address(kSchemes, address);
  if (scheme == nullptr) return 0;
  const auto parsed = velmora::url::parse(address);
  if (!parsed || parsed->scheme != "http" || parsed->host != scheme->name + ".localhost" ||
      parsed->port || parsed->includes_credentials()) {
    std::abort();
  }
  return 0;
}
