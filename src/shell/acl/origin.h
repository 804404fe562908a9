// Where a page request comes from: the app-local frontend, or a remote page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/url/url.h"

namespace velmora::acl {

enum class OriginKind : std::uint8_t { Local, Remote };

struct RequestOrigin {
  OriginKind kind = OriginKind::Local;
  std::optional<url::Url> url;  // the page's URL, for a remote origin

  static RequestOrigin local() { return {}; }
  static RequestOrigin remote(url::Url page) { return {OriginKind::Remote, std::move(page)}; }
};

struct OriginRules {
  platform::CustomSchemeForm form = platform::CustomSchemeForm::kHttpLocalhostHost;
  std::string app_local_scheme;             // serves the frontend
  std::vector<std::string> custom_schemes;  // every scheme registered with the shell
};

// Local for pages at the app-local origin or at a registered custom
// scheme's origin; remote, carrying the URL, for everything else.
RequestOrigin classify_origin(const url::Url& page, const OriginRules& rules);

}  // namespace velmora::acl
