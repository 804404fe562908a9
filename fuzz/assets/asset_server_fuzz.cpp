// Arbitrary request URIs against the asset server over the embedded table.
// Input: one byte choosing the scheme form, then the URI. Every request gets
// exactly one response: the start page (the table's only file) with status
// 200, or status 500 naming the path; both with the two headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "shell/assets/asset_server.h"
#include "shell/assets/embedded_asset_provider.h"
#include "shell/assets/embedded_assets.h"

namespace {

using namespace velmora;

constexpr std::string_view kOrigin = "https://localhost:47443";

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const assets::EmbeddedAssetProvider provider(assets::embedded_asset_table());
  static const auto page = provider.get("/index.html");
  check(page.has_value());

  const auto form = (data[0] & 1) != 0 ? platform::CustomSchemeForm::kHttpLocalhostHost
                                       : platform::CustomSchemeForm::kSchemeLocalhost;
  // An exactly sized copy, so that over-reads hit the sanitizer.
  const std::size_t uri_size = size - 1;
  auto uri = std::make_unique<char[]>(uri_size);
  if (uri_size != 0) std::memcpy(uri.get(), data + 1, uri_size);

  const auto response =
      assets::serve(provider, std::string_view(uri.get(), uri_size), kOrigin, form);
  check(response.headers.size() == 2);
  check(response.headers[0].name == "Access-Control-Allow-Origin");
  check(response.headers[0].value == kOrigin);
  check(response.headers[1].name == "Content-Type");
  if (response.status == 200) {
    check(response.body == *page);
    check(response.headers[1].value == "text/html" || response.headers[1].value == "image/svg+xml");
  } else {
    check(response.status == 500);
    check(response.headers[1].value == "text/plain");
    constexpr std::string_view kPrefix = "asset not found: ";
    check(response.body.size() >= kPrefix.size() &&
          std::memcmp(response.body.data(), kPrefix.data(), kPrefix.size()) == 0);
  }
  return 0;
}
