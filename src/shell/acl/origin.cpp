#include "shell/acl/origin.h"

#include <algorithm>
#include <string_view>

namespace velmora::acl {
namespace {

constexpr std::string_view kLocalhost = "localhost";

// True when `host` is exactly `label` + ".localhost".
bool is_localhost_subdomain(std::string_view host, std::string_view label) {
  return host.size() == label.size() + 1 + kLocalhost.size() && host.starts_with(label) &&
         host[label.size()] == '.' && host.ends_with(kLocalhost);
}

// Whether `page` sits at the address the engine gives the custom scheme
// `name`: "http(s)://<name>.localhost" in the http form (the page's own
// scheme picks http or https), "<name>://localhost" in the scheme form.
// Only the exact host counts: a host that merely begins with the scheme's
// name (ipc.example.com, velmora.localhost.example.com) is somebody else's.
bool at_scheme_address(const url::Url& page, std::string_view host, std::string_view name,
                       platform::CustomSchemeForm form) {
  if (form == platform::CustomSchemeForm::kHttpLocalhostHost) {
    return (page.scheme == "http" || page.scheme == "https") && is_localhost_subdomain(host, name);
  }
  return page.scheme == name && host == kLocalhost;
}

}  // namespace

RequestOrigin classify_origin(const url::Url& page, const OriginRules& rules) {
  // NOTE: Step 2 (the base URL expresses the page as a relative reference)
  // takes nothing that step 1 leaves: with a folder frontend the base URL is
  // the app-local origin, and a relative reference from it keeps its scheme
  // and host, which is exactly what step 1 compares.
  if (page.host) {
    const std::string_view host = *page.host;
    const auto at_address = [&](std::string_view name) {
      return at_scheme_address(page, host, name, rules.form);
    };
    // Step 1: the app-local origin; step 3: another registered custom
    // scheme's origin.
    if (at_address(rules.app_local_scheme) ||
        std::any_of(rules.custom_schemes.begin(), rules.custom_schemes.end(), at_address)) {
      return RequestOrigin::local();
    }
  }
  // Step 4.
  return RequestOrigin::remote(page);
}

}  // namespace velmora::acl
