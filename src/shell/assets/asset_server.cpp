#include "shell/assets/asset_server.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets/asset_key.h"
#include "shell/assets/content_type.h"
#include "shell/scheme_names.h"
#include "support/url/url.h"

namespace velmora::assets {
namespace {

using namespace std::string_view_literals;

// Step 2: the text after "<scheme>://localhost", once the engine's
// "http(s)://<scheme>." has been rewritten to "<scheme>://"; empty when the
// text does not start with that prefix.
std::string_view path_after_prefix(std::string_view uri, platform::CustomSchemeForm form) {
  const std::string_view scheme = shell::kAppLocalScheme;
  if (form == platform::CustomSchemeForm::kHttpLocalhostHost) {
    for (const std::string_view engine_scheme : {"http://"sv, "https://"sv}) {
      if (uri.starts_with(engine_scheme) && uri.substr(engine_scheme.size()).starts_with(scheme) &&
          uri.substr(engine_scheme.size() + scheme.size()).starts_with('.')) {
        // "<scheme>://" + the rest after the dot: "localhost/..." for the
        // app-local host, so only that rest needs to be checked.
        const std::string_view rest = uri.substr(engine_scheme.size() + scheme.size() + 1);
        return rest.starts_with("localhost") ? rest.substr("localhost"sv.size()) : ""sv;
      }
    }
  }
  if (uri.starts_with(scheme) && uri.substr(scheme.size()).starts_with("://localhost")) {
    return uri.substr(scheme.size() + "://localhost"sv.size());
  }
  return {};
}

// Step 7: the file of the first candidate key that the provider finds.
std::optional<std::vector<std::uint8_t>> resolve(const AssetProvider& assets,
                                                 const std::string& path) {
  const std::array candidates{asset_key(path), asset_key(path + ".html"),
                              asset_key(path + "/index.html"), asset_key("index.html")};
  for (const std::string& key : candidates) {
    if (auto bytes = assets.get(key)) return bytes;
  }
  return std::nullopt;
}

platform::SchemeResponse respond(std::uint16_t status, std::string_view window_origin,
                                 std::string_view type, std::vector<std::uint8_t> body) {
  platform::SchemeResponse response;
  response.status = status;
  response.headers = {{"Access-Control-Allow-Origin", std::string(window_origin)},
                      {"Content-Type", std::string(type)}};
  response.body = std::move(body);
  return response;
}

}  // namespace

platform::SchemeResponse serve(const AssetProvider& assets, std::string_view request_uri,
                               std::string_view window_origin, platform::CustomSchemeForm form) {
  // 1. Cut at the first "?" or "#".
  const std::string_view uri = request_uri.substr(0, request_uri.find_first_of("?#"));
  // 2. Rewrite the engine's form into the scheme's own and remove the prefix.
  std::string_view raw_path = path_after_prefix(uri, form);
  // 3. Remove one trailing "/".
  if (raw_path.ends_with('/')) raw_path.remove_suffix(1);
  // 4. Percent-decode; invalid UTF-8 becomes U+FFFD.
  std::string path = url::percent_decode_to_utf8(raw_path);
  // 5. The empty path is "index.html"; otherwise drop one leading "/".
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // 6.-8. Make the candidate keys and take the first one found; nothing
  // found is answered 500 with the path.
  auto bytes = resolve(assets, path);
  if (!bytes) {
    const std::string message = "asset not found: " + path;
    return respond(500, window_origin, "text/plain",
                   std::vector<std::uint8_t>(message.begin(), message.end()));
  }
  // 9. NOTE: no content-security policy is configured, so HTML pages (the
  // resolved key ends with ".html") are served unchanged, without a policy
  // header, and the resolved key is not needed.
  // 10. The type from the bytes and the path of step 5.
  const std::string_view type = content_type(path, *bytes);
  // 11. Answer 200 with the bytes, their type and the window origin.
  return respond(200, window_origin, type, *std::move(bytes));
}

}  // namespace velmora::assets
