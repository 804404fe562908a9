// Packaging settings for Linux: Debian and RPM packages and AppImages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::context {

// Extra files: path in the package to path on the build machine.
using PackageFiles = std::map<std::filesystem::path, std::filesystem::path>;

struct DebianSettings {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::vector<std::string>> recommends;
  std::optional<std::vector<std::string>> provides;
  std::optional<std::vector<std::string>> conflicts;
  std::optional<std::vector<std::string>> replaces;
  PackageFiles files;
  std::optional<std::filesystem::path> desktop_template;
  std::optional<std::string> section;
  std::optional<std::string> priority;
  std::optional<std::filesystem::path> changelog;
  std::optional<std::filesystem::path> pre_install_script;
  std::optional<std::filesystem::path> post_install_script;
  std::optional<std::filesystem::path> pre_remove_script;
  std::optional<std::filesystem::path> post_remove_script;
  friend bool operator==(const DebianSettings&, const DebianSettings&) = default;
};

enum class RpmCompressionKind : std::uint8_t { kGzip, kZstd, kXz, kBzip2, kNone };

struct RpmCompression {
  RpmCompressionKind kind = RpmCompressionKind::kGzip;
  std::optional<std::uint32_t> level;
  friend bool operator==(const RpmCompression&, const RpmCompression&) = default;
};

struct RpmSettings {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::vector<std::string>> recommends;
  std::optional<std::vector<std::string>> provides;
  std::optional<std::vector<std::string>> conflicts;
  std::optional<std::vector<std::string>> obsoletes;
  std::string release = "1";
  std::uint32_t epoch = 0;
  PackageFiles files;
  std::optional<std::filesystem::path> desktop_template;
  std::optional<std::filesystem::path> pre_install_script;
  std::optional<std::filesystem::path> post_install_script;
  std::optional<std::filesystem::path> pre_remove_script;
  std::optional<std::filesystem::path> post_remove_script;
  std::optional<RpmCompression> compression;
  friend bool operator==(const RpmSettings&, const RpmSettings&) = default;
};

struct AppImageSettings {
  bool bundle_media_framework = false;
  PackageFiles files;
  friend bool operator==(const AppImageSettings&, const AppImageSettings&) = default;
};

struct LinuxBundle {
  AppImageSettings appimage;
  DebianSettings deb;
  RpmSettings rpm;
  friend bool operator==(const LinuxBundle&, const LinuxBundle&) = default;
};

}  // namespace velmora::context
