// What the program says about itself as a package.
#pragma once

#include <string>
#include <string_view>

#include "support/semver/semver.h"

namespace velmora::context {

struct PackageInfo {
  std::string name;
  semver::Version version;
  // Constant texts that live as long as the program.
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
  friend bool operator==(const PackageInfo&, const PackageInfo&) = default;
};

}  // namespace velmora::context
