// Semantic Versioning 2.0.0 (https://semver.org/spec/v2.0.0.html).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/expected.h"

namespace velmora::semver {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // dot-separated identifiers without the leading "-"; empty if none
  std::string build;        // dot-separated identifiers without the leading "+"; empty if none

  friend bool operator==(const Version&, const Version&) = default;
};

// Parses a whole version text; the error message names the offending part.
Expected<Version> parse(std::string_view text);

// The version's canonical text, "major.minor.patch[-pre][+build]".
std::string to_string(const Version& version);

}  // namespace velmora::semver
