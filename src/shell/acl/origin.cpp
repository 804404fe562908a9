#include "shell/acl/origin.h"

#include <algorithm>
#include <string_view>

namespace velmora::acl {
namespace {

constexpr std::string_view kLocalhost = "localhost";

// True when `host` is `label` + ".localhost".
bool is_localhost_subdomain(std::string_view host, std::string_view label) {
  return host.size() == label.size() + 1 + kLocalhost.size() && host.starts_with(label) &&
         host[label.size()] == '.' && host.ends_with(kLocalhost);
}

bool is_custom_scheme(std::string_view name, const OriginRules& rules) {
  return std::find(rules.custom_schemes.begin(), rules.custom_schemes.end(), name) !=
         rules.custom_schemes.end();
}

// The http(s) form: the page's own scheme picks "https" or "http".
bool is_local_http_form(const url::Url& page, std::string_view host, const OriginRules& rules) {
  if (page.scheme != "http" && page.scheme != "https") return false;
  // Step 1: the app-local origin itself.
  if (is_localhost_subdomain(host, rules.app_local_scheme)) return true;
  // Step 3: a registered custom scheme named by the host's first label.
  return is_custom_scheme(host.substr(0, host.find('.')), rules);
}

// The "<scheme>://localhost" form.
bool is_local_scheme_form(const url::Url& page, std::string_view host, const OriginRules& rules) {
  // Step 1: the app-local origin itself.
  if (page.scheme == rules.app_local_scheme && host == kLocalhost) return true;
  // Step 3: in this form a custom scheme's pages carry the scheme's name as
  // their own scheme, so that name is what must be registered.
  return is_custom_scheme(page.scheme, rules);
}

}  // namespace

RequestOrigin classify_origin(const url::Url& page, const OriginRules& rules) {
  // NOTE: Step 2 (the base URL expresses the page as a relative reference)
  // takes nothing that step 1 leaves: with a folder frontend the base URL is
  // the app-local origin, and a relative reference from it keeps its scheme
  // and host, which is exactly what step 1 compares.
  if (page.host) {
    const bool local = rules.form == platform::CustomSchemeForm::kHttpLocalhostHost
                           ? is_local_http_form(page, *page.host, rules)
                           : is_local_scheme_form(page, *page.host, rules);
    if (local) return RequestOrigin::local();
  }
  // Step 4.
  return RequestOrigin::remote(page);
}

}  // namespace velmora::acl
