// The build section of the configuration record: how the frontend is
// produced and where it comes from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/url/url.h"

namespace velmora::context {

// A command run before a build step, in `cwd` when given.
struct HookCommand {
  std::string script;
  std::optional<std::filesystem::path> cwd;
  friend bool operator==(const HookCommand&, const HookCommand&) = default;
};

// The frontend as a list of single files.
struct FrontendFiles {
  std::vector<std::filesystem::path> files;
  friend bool operator==(const FrontendFiles&, const FrontendFiles&) = default;
};

// Where the frontend comes from: a URL, a folder, or a list of files.
using FrontendSource = std::variant<url::Url, std::filesystem::path, FrontendFiles>;

struct BuildSection {
  std::optional<std::string> runner;  // the build tool's program name
  std::optional<url::Url> dev_url;    // the development server's address
  std::optional<FrontendSource> frontend_dist;
  std::optional<HookCommand> before_dev_command;
  std::optional<HookCommand> before_build_command;
  std::optional<HookCommand> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;  // prune commands no capability references
  std::vector<std::filesystem::path> additional_watch_folders;
  friend bool operator==(const BuildSection&, const BuildSection&) = default;
};

}  // namespace velmora::context
