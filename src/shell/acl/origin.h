// Where a page request comes from: the app-local frontend, or a remote page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/url/url.h"

namespace velmora::acl {

enum class OriginKind : std::uint8_t { kLocal, kRemote };

struct RequestOrigin {
  OriginKind kind = OriginKind::kLocal;
  std::optional<url::Url> url;  // the page's URL, for a remote origin

  static RequestOrigin local() { return {}; }
  static RequestOrigin remote(url::Url page) { return {OriginKind::kRemote, std::move(page)}; }
};

struct OriginRules {
  platform::CustomSchemeForm form = platform::CustomSchemeForm::kHttpLocalhostHost;
  std::string app_local_scheme;             // serves the frontend
  std::vector<std::string> custom_schemes;  // every scheme registered with the shell
};

// Local for pages at the exact address of the app-local scheme or of another
// registered custom scheme, in the engine's form; remote, carrying the URL,
// for everything else, hosts that only begin with a scheme's name included.
RequestOrigin classify_origin(const url::Url& page, const OriginRules& rules);

}  // namespace velmora::acl
