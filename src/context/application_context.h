// The application context: everything the program is configured with, as
// one record handed to the shell. Built once, read-only afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/configuration.h"
#include "context/package_info.h"
#include "platform/platform.h"
#include "shell/acl/access_authority.h"
#include "shell/assets/asset_provider.h"

namespace velmora::context {

// How pages reach the host. Only the plain pattern is supported: the
// context carries no page-isolation component.
enum class PagePattern : std::uint8_t { kBrownfield };

// The pattern's name as the page bridge announces it.
std::string_view pattern_name(PagePattern pattern);

struct ApplicationContext {
  Configuration config;
  std::unique_ptr<assets::AssetProvider> assets;
  // Refers to constant pixels; given to every window without an icon.
  std::optional<platform::RgbaImageView> default_window_icon;
  std::optional<std::vector<std::uint8_t>> app_icon;
  PackageInfo package_info;
  acl::AccessAuthority authority;
  std::optional<std::vector<std::string>> global_api_scripts;
  PagePattern pattern = PagePattern::kBrownfield;
};

}  // namespace velmora::context
