/*
 * Chooses the engine runtime and the inputs of its environment, touching the system only through
 * the LoaderSystem passed in. read_overrides comes first; its result steers find_engine_runtime
 * and may replace the profile folder in environment_inputs. The search either stays with a named
 * folder or walks the channels in the order given, and both ways end in runtime_in, which accepts
 * a folder only if the engine library is in it. No state is kept between calls, so a repeated
 * search sees the system as it is then.
 */
#include "platform/win32/runtime_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "support/text/ascii.h"

namespace velmora::platform::win32 {
namespace {

// Both key prefixes end in a backslash, so a setting's name or a client id is appended directly.
constexpr std::string_view kPolicyKey = R"(Software\Policies\Microsoft\Edge\WebView2\)";
constexpr std::string_view kClientStateKey = R"(Software\Microsoft\EdgeUpdate\ClientState\)";
constexpr std::string_view kInstallFolderValue = "EBWebView";

// The update service's client id of each channel, in channel order.
constexpr std::array<std::string_view, 4> kChannelClients = {
    "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",  // the runtime itself
    "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // beta
    "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // dev
    "{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // canary
};

// The oldest runtime that has the interfaces the client declares.
constexpr std::array<std::uint32_t, 4> kMinimumVersion = {86, 0, 616, 0};

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// A path without a separator is returned whole, and one that ends in a separator gives empty text.
std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// One setting: its environment variable wins; otherwise the policy value
// under HKLM, then HKCU, named after the program's file name, then "*"
// (which may not name a user-data folder).
std::optional<std::string> override_value(const LoaderSystem& system, std::string_view variable,
                                          std::string_view policy, bool any_program_allowed) {
  // An empty variable counts as unset, as does an empty policy value below, so the search goes on
  // to the next source.
  if (auto value = system.environment(variable); value && !value->empty()) return value;
  const std::string key = std::string(kPolicyKey).append(policy);
  const std::string program(last_component(system.executable_path()));
  // Both names are tried under one root before the next root, so a "*" value under HKLM wins over
  // a value for this very program under HKCU.
  for (const RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
    if (auto value = system.registry_value(root, key, program, false); value && !value->empty()) {
      return value;
    }
    if (!any_program_allowed) continue;
    if (auto value = system.registry_value(root, key, "*", false); value && !value->empty()) {
      return value;
    }
  }
  return std::nullopt;
}

// "0,2": the channels by number; an entry that is not one counts as the
// stable channel.
std::vector<ReleaseChannel> channel_list(std::string_view text) {
  // Flags instead of a list drop duplicates and put the channels in numeric order: "2,0,2" gives
  // stable, then dev.
  std::vector<bool> chosen(kChannelClients.size(), false);
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string entry = trimmed(text.substr(0, comma));
    const bool valid = entry.size() == 1 && entry[0] >= '0' && entry[0] <= '3';
    // Empty entries fall to the stable channel too, so "1," selects both stable and beta.
    chosen[valid ? static_cast<std::size_t>(entry[0] - '0') : 0] = true;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::vector<ReleaseChannel> channels;
  for (std::size_t index = 0; index < chosen.size(); ++index) {
    if (chosen[index]) channels.push_back(static_cast<ReleaseChannel>(index));
  }
  return channels;
}

// Accepts a drive with a separator, or a leading double backslash. "C:runtime" and "\runtime" both
// count as relative.
bool absolute_path(std::string_view path) {
  const bool drive = path.size() >= 3 && text::is_ascii_alpha(path[0]) && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  return drive || path.starts_with("\\\\");
}

std::optional<EngineRuntime> runtime_in(std::string folder, int runtime_type,
                                        const LoaderSystem& system) {
  // Trailing slashes go first so that the joined library path has a single separator there.
  folder = without_trailing_slashes(std::move(folder));
  std::string library = folder + "\\" + std::string(kEngineLibraryInFolder);
  if (!system.file_exists(library)) return std::nullopt;
  return EngineRuntime{std::move(folder), std::move(library), runtime_type};
}

std::optional<EngineRuntime> fixed_version_runtime(const LoaderSystem& system, std::string folder) {
  if (!absolute_path(folder)) {
    const std::string program = system.executable_path();
    const std::size_t slash = program.find_last_of("\\/");
    // The cut keeps the separator: for the program C:\app\run.exe, the folder "engine" becomes
    // C:\app\engine. If the program's path has no separator, the folder stays as given.
    folder = program.substr(0, slash == std::string::npos ? 0 : slash + 1) + folder;
  }
  return runtime_in(std::move(folder), 1, system);
}

// A missing value, an unusable version or a missing library under HKLM only moves the search on to
// HKCU, so a stale entry for the machine does not hide a working one for the user.
std::optional<EngineRuntime> installed_runtime(const LoaderSystem& system, ReleaseChannel channel) {
  const std::string key =
      std::string(kClientStateKey).append(kChannelClients[static_cast<std::size_t>(channel)]);
  for (const RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
    auto folder = system.registry_value(root, key, kInstallFolderValue, true);
    if (!folder) continue;
    // The version is the text after the last backslash; a value ending in
    // one names no version.
    if (!usable_runtime_version(last_component(*folder))) continue;
    if (auto runtime = runtime_in(*std::move(folder), 0, system)) return runtime;
  }
  return std::nullopt;
}

}  // namespace

LoaderOverrides read_overrides(const LoaderSystem& system) {
  LoaderOverrides overrides;
  overrides.browser_folder =
      override_value(system, "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "BrowserExecutableFolder", true);
  overrides.user_data_folder =
      override_value(system, "WEBVIEW2_USER_DATA_FOLDER", "UserDataFolder", false);
  // The older name of the search-order switch counts too.
  const auto kind =
      override_value(system, "WEBVIEW2_CHANNEL_SEARCH_KIND", "ChannelSearchKind", true);
  // This switch is read from the environment alone, with no policy value behind it.
  const auto preference = system.environment("WEBVIEW2_RELEASE_CHANNEL_PREFERENCE");
  // Either name set to "1" is enough, with spaces and tabs around it ignored; the other name
  // cannot turn the order back.
  overrides.least_stable_first =
      (kind && trimmed(*kind) == "1") || (preference && trimmed(*preference) == "1");
  const auto channels =
      override_value(system, "WEBVIEW2_RELEASE_CHANNELS", "ReleaseChannels", true);
  overrides.channels =
      channels ? channel_list(*channels)
               : std::vector<ReleaseChannel>{ReleaseChannel::kStable, ReleaseChannel::kBeta,
                                             ReleaseChannel::kDev, ReleaseChannel::kCanary};
  // Also reverses a list that was chosen explicitly: "0,2" is then searched as dev, stable. This
  // relies on channel_list returning the most stable channel first.
  if (overrides.least_stable_first) std::ranges::reverse(overrides.channels);
  return overrides;
}

std::optional<EngineRuntime> find_engine_runtime(const LoaderSystem& system,
                                                 const LoaderOverrides& overrides) {
  // A named folder is the only place looked at.
  if (overrides.browser_folder) return fixed_version_runtime(system, *overrides.browser_folder);
  for (const ReleaseChannel channel : overrides.channels) {
    if (auto runtime = installed_runtime(system, channel)) return runtime;
  }
  return std::nullopt;
}

bool usable_runtime_version(std::string_view version) {
  // Missing parts count as 0; parts past the fourth only matter where the
  // first four are the floor's.
  std::vector<std::uint32_t> parts(1, 0);
  // Counts the digits of the current part, which is how empty parts are noticed.
  std::size_t digits = 0;
  for (const char c : version) {
    if (c == '.') {
      // Rejects a leading dot and two dots in a row, as in "86..616".
      if (digits == 0) return false;
      parts.push_back(0);
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 9) {
      // The limit of nine digits keeps a part at 999999999 or less, which fits 32 bits, so this
      // cannot overflow.
      parts.back() = parts.back() * 10 + static_cast<std::uint32_t>(c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  // Rejects empty text and a trailing dot.
  if (digits == 0) return false;
  if (parts.size() < kMinimumVersion.size()) parts.resize(kMinimumVersion.size(), 0);
  return !std::lexicographical_compare(parts.begin(), parts.end(), kMinimumVersion.begin(),
                                       kMinimumVersion.end());
}

EnvironmentInputs environment_inputs(const LoaderOverrides& overrides, std::string profile_folder,
                                     std::string browser_arguments) {
  EnvironmentInputs inputs{std::move(profile_folder), std::move(browser_arguments)};
  // An override from read_overrides is not empty, so it cannot blank out the program's own folder.
  if (overrides.user_data_folder) inputs.user_data_folder = *overrides.user_data_folder;
  return inputs;
}

}  // namespace velmora::platform::win32
