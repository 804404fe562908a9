// The bundle section of the configuration record: packaging metadata for
// installers and packages on every platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "context/bundle_apple.h"
#include "context/bundle_linux.h"
#include "context/bundle_windows.h"

namespace velmora::context {

struct AndroidBundle {
  std::uint32_t min_sdk_version = 24;
  std::optional<std::uint32_t> version_code;
  bool auto_increment_version_code = false;
  friend bool operator==(const AndroidBundle&, const AndroidBundle&) = default;
};

// Every package format of the build platform.
struct AllTargets {
  friend bool operator==(const AllTargets&, const AllTargets&) = default;
};

// All formats, or the named ones ("deb", "msi", ...).
using BundleTargets = std::variant<AllTargets, std::vector<std::string>>;

// Files shipped with the program: a list of paths, or source to target.
using BundleResources = std::variant<std::vector<std::filesystem::path>,
                                     std::map<std::filesystem::path, std::filesystem::path>>;

// File types the installed program opens.
struct FileAssociation {
  std::vector<std::string> extensions;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
  friend bool operator==(const FileAssociation&, const FileAssociation&) = default;
};

struct BundleSection {
  bool active = false;
  BundleTargets targets = AllTargets{};
  bool create_updater_artifacts = false;
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  std::vector<std::string> icon;  // icon files, relative to the project
  std::optional<BundleResources> resources;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::filesystem::path> license_file;
  std::optional<std::string> category;
  std::optional<std::vector<FileAssociation>> file_associations;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  bool use_local_tools_dir = false;
  // Programs shipped beside the main executable; an empty list is kept
  // apart from an absent one.
  std::optional<std::vector<std::string>> external_bin;
  WindowsBundle windows;
  LinuxBundle linux_packages;
  MacOsBundle macos;
  IosBundle ios;
  AndroidBundle android;
  friend bool operator==(const BundleSection&, const BundleSection&) = default;
};

}  // namespace velmora::context
