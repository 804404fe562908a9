// Packaging settings for Windows installers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::context {

// How the installer makes sure the web engine's runtime is present. The
// bootstrapper and installer modes run silently when `silent` is set.
struct DownloadBootstrapper {
  bool silent = true;
  friend bool operator==(const DownloadBootstrapper&, const DownloadBootstrapper&) = default;
};
struct EmbedBootstrapper {
  bool silent = true;
  friend bool operator==(const EmbedBootstrapper&, const EmbedBootstrapper&) = default;
};
struct OfflineInstaller {
  bool silent = true;
  friend bool operator==(const OfflineInstaller&, const OfflineInstaller&) = default;
};
// A runtime shipped with the program in `path`.
struct FixedRuntime {
  std::filesystem::path path;
  friend bool operator==(const FixedRuntime&, const FixedRuntime&) = default;
};
// The installer does nothing about the runtime.
struct SkipEngineInstall {
  friend bool operator==(const SkipEngineInstall&, const SkipEngineInstall&) = default;
};

using EngineInstallMode = std::variant<DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller,
                                       FixedRuntime, SkipEngineInstall>;

// A custom signing command; "%1" in an argument stands for the file.
struct SignCommand {
  std::string command;
  std::vector<std::string> arguments;
  friend bool operator==(const SignCommand&, const SignCommand&) = default;
};

// Settings of the MSI installer.
struct MsiSettings {
  std::optional<std::string> upgrade_code;
  std::vector<std::string> languages;
  std::optional<std::filesystem::path> template_path;
  std::vector<std::filesystem::path> fragment_paths;
  std::optional<std::filesystem::path> banner_path;
  std::optional<std::filesystem::path> dialog_image_path;
  friend bool operator==(const MsiSettings&, const MsiSettings&) = default;
};

enum class InstallScope : std::uint8_t { kCurrentUser, kPerMachine, kBoth };

// Settings of the setup-program installer.
struct SetupProgramSettings {
  std::optional<std::filesystem::path> template_path;
  std::optional<std::filesystem::path> header_image;
  std::optional<std::filesystem::path> sidebar_image;
  std::optional<std::filesystem::path> installer_icon;
  InstallScope install_scope = InstallScope::kCurrentUser;
  std::optional<std::vector<std::string>> languages;
  bool display_language_selector = false;
  friend bool operator==(const SetupProgramSettings&, const SetupProgramSettings&) = default;
};

struct WindowsBundle {
  std::optional<std::string> digest_algorithm;
  std::optional<std::string> certificate_thumbprint;
  std::optional<std::string> timestamp_url;
  bool tsp = false;  // timestamp with the RFC 3161 protocol
  EngineInstallMode engine_install_mode = DownloadBootstrapper{};
  bool allow_downgrades = true;
  std::optional<MsiSettings> wix;
  std::optional<SetupProgramSettings> nsis;
  std::optional<SignCommand> sign_command;
  friend bool operator==(const WindowsBundle&, const WindowsBundle&) = default;
};

}  // namespace velmora::context
