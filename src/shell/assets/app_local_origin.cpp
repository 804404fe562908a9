#include "shell/assets/app_local_origin.h"

#include "shell/scheme_names.h"
#include "support/url/url.h"

namespace velmora::assets {

std::string app_local_url(platform::CustomSchemeForm form, bool use_https_scheme,
                          std::string_view path) {
  std::string address = shell::scheme_origin(form, shell::kAppLocalScheme, use_https_scheme);
  if (!path.starts_with('/')) address += '/';
  address += path;
  return address;
}

std::string window_origin(std::string_view start_address, platform::CustomSchemeForm form,
                          bool use_https_scheme) {
  const auto parsed = url::parse(start_address);
  if (!parsed) return "null";
  const url::Url& address = *parsed;
  if (address.scheme == "data") return "null";
  // NOTE: an engine that serves custom schemes under their own name gives
  // their pages the origin "<scheme>://localhost", which the general rule
  // below already yields.
  if (form == platform::CustomSchemeForm::kHttpLocalhostHost && address.scheme != "http" &&
      address.scheme != "https") {
    return shell::scheme_origin(form, address.scheme, use_https_scheme);
  }
  if (!address.host || address.host->empty()) return "null";
  std::string origin = address.scheme + "://" + *address.host;
  if (address.port) origin += ":" + std::to_string(*address.port);
  return origin;
}

}  // namespace velmora::assets
