// Packaging settings for macOS (application bundle and disk image) and iOS.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::context {

struct DiskImagePosition {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const DiskImagePosition&, const DiskImagePosition&) = default;
};

struct DiskImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const DiskImageSize&, const DiskImageSize&) = default;
};

// The window the disk image opens in the Finder.
struct DiskImageSettings {
  std::optional<std::filesystem::path> background;
  std::optional<DiskImagePosition> window_position;
  DiskImageSize window_size{660, 400};
  DiskImagePosition app_position{180, 170};
  DiskImagePosition application_folder_position{480, 170};
  friend bool operator==(const DiskImageSettings&, const DiskImageSettings&) = default;
};

struct MacOsBundle {
  std::optional<std::vector<std::string>> frameworks;
  std::map<std::filesystem::path, std::filesystem::path> files;
  std::optional<std::string> bundle_version;
  std::optional<std::string> minimum_system_version = "10.13";
  std::optional<std::string> exception_domain;
  std::optional<std::string> signing_identity;
  bool hardened_runtime = true;
  std::optional<std::string> provider_short_name;
  std::optional<std::filesystem::path> entitlements;
  DiskImageSettings dmg;
  friend bool operator==(const MacOsBundle&, const MacOsBundle&) = default;
};

struct IosBundle {
  std::optional<std::string> development_team;
  std::optional<std::string> bundle_version;
  std::optional<std::vector<std::string>> frameworks;
  std::string minimum_system_version = "14.0";
  friend bool operator==(const IosBundle&, const IosBundle&) = default;
};

}  // namespace velmora::context
