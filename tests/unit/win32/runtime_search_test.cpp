// Finding the engine runtime, with made-up environments, registries and
// files: the overrides, the channel order, machine before user, the
// version floor and the engine library that must be there.
#include "platform/win32/runtime_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace velmora::platform::win32 {
namespace {

constexpr std::string_view kProgram = "C:\\Program Files\\Velmora\\velmora.exe";
// The leading backslash lets this be appended straight to a folder, so the folders given to
// install must not end in one.
constexpr std::string_view kLibrary = "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
const std::string kStable = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::string kBeta = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
const std::string kCanary = "{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
// The policy's name is appended to form the key, and inside that key the value's name is the
// program the policy is for.
const std::string kPolicies = "Software\\Policies\\Microsoft\\Edge\\WebView2\\";

class FakeSystem final : public LoaderSystem {
 public:
  std::optional<std::string> environment(std::string_view name) const override {
    return lookup(variables, std::string(name));
  }
  std::optional<std::string> registry_value(RegistryRoot root, std::string_view key,
                                            std::string_view value, bool wow64_32) const override {
    // The registry view is part of the key, so a value stored for the 32-bit view is not found by
    // a query on the other view. Key and value names must also match exactly, case included,
    // unlike in the real registry.
    return lookup(registry, Key{root, std::string(key), std::string(value), wow64_32});
  }
  bool file_exists(std::string_view path) const override {
    // Paths are compared as plain text: a doubled backslash or a different case counts as another
    // file.
    return files.contains(std::string(path));
  }
  // The file name here is what program policies are matched against, and its folder is the base
  // for a relative fixed-version folder.
  std::string executable_path() const override { return std::string(kProgram); }

  // A runtime installed for one channel, as the update service records it
  // (32-bit registry view), with or without its engine library.
  void install(RegistryRoot root, const std::string& channel, const std::string& folder,
               bool with_library = true) {
    // Installing the same channel under the same root again replaces the folder, but the library
    // file of the earlier one stays in the set.
    registry[{root, "Software\\Microsoft\\EdgeUpdate\\ClientState\\" + channel, "EBWebView",
              true}] = folder;
    if (with_library) files.insert(folder + std::string(kLibrary));
  }
  void policy(RegistryRoot root, const std::string& name, const std::string& program,
              const std::string& value) {
    // Policies go into the view with the flag off, while install records with it on. A search that
    // mixed up the two views would find nothing here.
    registry[{root, kPolicies + name, program, false}] = value;
  }

  using Key = std::tuple<RegistryRoot, std::string, std::string, bool>;
  // These are open to the cases, which write to them directly for states that install and policy
  // cannot produce.
  std::map<std::string, std::string> variables;
  std::map<Key, std::string> registry;
  std::set<std::string> files;

 private:
  template <typename Map, typename K>
  static std::optional<std::string> lookup(const Map& map, const K& key) {
    auto found = map.find(key);
    // An entry holding an empty string still comes back as a value; nullopt is kept for a missing
    // one.
    return found == map.end() ? std::nullopt : std::optional(found->second);
  }
};

constexpr auto kMachine = RegistryRoot::kLocalMachine;
constexpr auto kUser = RegistryRoot::kCurrentUser;
// The last part of each folder is the version that the search checks, so these names decide
// whether a runtime is usable as well as where it is.
const std::string kMachineStable = "C:\\Program Files (x86)\\Runtime\\120.0.2210.91";
const std::string kUserStable = "C:\\Users\\u\\AppData\\Local\\Runtime\\121.0.2277.83";
const std::string kBetaFolder = "C:\\Beta\\122.0.2365.8";
const std::string kCanaryFolder = "C:\\Canary\\124.0.2450.0";

TEST(RuntimeSearch, FindsTheRuntimeTheRulesName) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the constants they
    // use are at namespace scope.
    void (*arrange)(FakeSystem&);
    std::optional<std::string> folder;  // none: not installed
    // Stays 0 for a runtime found through a channel; the rows that expect a fixed-version folder
    // give 1.
    int runtime_type = 0;
  };
  const Case cases[] = {
      {"nothing installed", [](FakeSystem&) {}, std::nullopt},
      {"per machine", [](FakeSystem& s) { s.install(kMachine, kStable, kMachineStable); },
       kMachineStable},
      {"per user", [](FakeSystem& s) { s.install(kUser, kStable, kUserStable); }, kUserStable},
      {"machine before user",
       [](FakeSystem& s) {
         // The user's copy is entered first and has the higher version, so neither entry order nor
         // the newest version can explain the machine's copy winning.
         s.install(kUser, kStable, kUserStable);
         s.install(kMachine, kStable, kMachineStable);
       },
       kMachineStable},
      {"a trailing backslash leaves no version to read",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         // This overwrites the folder that install has just recorded. The library stays listed
         // under the path without the extra backslash.
         s.registry[{kUser, "Software\\Microsoft\\EdgeUpdate\\ClientState\\" + kStable, "EBWebView",
                     true}] = kUserStable + "\\";
       },
       std::nullopt},
      {"registered without its engine library: the next place",
       [](FakeSystem& s) {
         // The folder's version is fine and only the library is missing, so the search has to move
         // on to the user's copy instead of stopping.
         s.install(kMachine, kStable, kMachineStable, false);
         s.install(kUser, kStable, kUserStable);
       },
       kUserStable},
      {"registered without its engine library, nothing else",
       [](FakeSystem& s) { s.install(kMachine, kStable, kMachineStable, false); }, std::nullopt},
      {"too old", [](FakeSystem& s) { s.install(kUser, kStable, "C:\\R\\86.0.615.99"); },
       std::nullopt},
      {"oldest usable", [](FakeSystem& s) { s.install(kUser, kStable, "C:\\R\\86.0.616.0"); },
       "C:\\R\\86.0.616.0"},
      {"folder not named by a version",
       [](FakeSystem& s) { s.install(kUser, kStable, "C:\\R\\current"); }, std::nullopt},
      {"the documented version key alone is no runtime",
       [](FakeSystem& s) {
         // This value holds a version and not a folder, and it sits under Clients, not the
         // ClientState key that install writes.
         s.registry[{kMachine, "Software\\Microsoft\\EdgeUpdate\\Clients\\" + kStable, "pv",
                     true}] = "120.0.2210.91";
       },
       std::nullopt},
      {"stable before the preview channels",
       [](FakeSystem& s) {
         // All three are usable, so the channel order alone decides, although stable has the
         // lowest version.
         s.install(kUser, kCanary, kCanaryFolder);
         s.install(kUser, kBeta, kBetaFolder);
         s.install(kUser, kStable, kUserStable);
       },
       kUserStable},
      {"a preview channel when the runtime is missing",
       [](FakeSystem& s) {
         s.install(kUser, kCanary, kCanaryFolder);
         s.install(kUser, kBeta, kBetaFolder);
       },
       kBetaFolder},
      {"least stable first by variable",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         s.install(kUser, kCanary, kCanaryFolder);
         // The stable runtime is usable here too; the setting turns the order round and does not
         // exclude it.
         s.variables["WEBVIEW2_CHANNEL_SEARCH_KIND"] = "1";
       },
       kCanaryFolder},
      {"least stable first by the older variable",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         s.install(kUser, kCanary, kCanaryFolder);
         s.variables["WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"] = "1";
       },
       kCanaryFolder},
      {"least stable first by policy (a DWORD) for this program",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         s.install(kUser, kCanary, kCanaryFolder);
         s.policy(kUser, "ChannelSearchKind", "velmora.exe", "1");
       },
       kCanaryFolder},
      {"a policy for another program does not apply",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         s.install(kUser, kCanary, kCanaryFolder);
         // The key and value are those of the case before; the program name alone differs, and the
         // normal order returns.
         s.policy(kUser, "ChannelSearchKind", "other.exe", "1");
       },
       kUserStable},
      {"search kind 0 keeps the order",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         s.install(kUser, kCanary, kCanaryFolder);
         s.variables["WEBVIEW2_CHANNEL_SEARCH_KIND"] = "0";
       },
       kUserStable},
      {"only the listed channels",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         s.install(kUser, kCanary, kCanaryFolder);
         // Stable is installed but not listed, so it is passed over. The space after the comma
         // must be accepted: if that entry counted as invalid, it would stand for stable, as 9
         // does below, and the stable folder would win.
         s.variables["WEBVIEW2_RELEASE_CHANNELS"] = "3, 1";
       },
       kCanaryFolder},
      {"a listed channel that is not installed",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         // The list is a limit and not a preference: the usable stable runtime is not taken
         // instead.
         s.variables["WEBVIEW2_RELEASE_CHANNELS"] = "2";
       },
       std::nullopt},
      {"an invalid entry counts as stable",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         // The policy sits under the machine root, yet the runtime it leads to is the user's, so
         // the two roots are independent.
         s.policy(kMachine, "ReleaseChannels", "*", "9");
       },
       kUserStable},
      {"a fixed-version folder by variable",
       [](FakeSystem& s) {
         s.install(kUser, kStable, kUserStable);
         // The folder's name is no version, which would rule out a channel's folder, so the
         // version floor does not apply to a fixed one. It also goes ahead of the installed
         // runtime.
         s.variables["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = "D:\\Fixed";
         s.files.insert("D:\\Fixed" + std::string(kLibrary));
       },
       "D:\\Fixed", 1},
      {"a relative fixed-version folder is beside the program",
       [](FakeSystem& s) {
         // The result has the program's folder in front and the trailing backslash removed, which
         // keeps the appended library path from getting two.
         s.variables["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = "runtime\\";
         s.files.insert("C:\\Program Files\\Velmora\\runtime" + std::string(kLibrary));
       },
       "C:\\Program Files\\Velmora\\runtime", 1},
      {"a fixed-version folder by policy for every program",
       [](FakeSystem& s) {
         // A network path counts as absolute, so the program's folder is not put in front of it.
         s.policy(kMachine, "BrowserExecutableFolder", "*", "\\\\server\\fixed");
         s.files.insert("\\\\server\\fixed" + std::string(kLibrary));
       },
       "\\\\server\\fixed", 1},
      {"the variable before the policy",
       [](FakeSystem& s) {
         s.policy(kMachine, "BrowserExecutableFolder", "velmora.exe", "D:\\Policy");
         // Both folders have their library, so precedence is the only thing that can choose
         // between them.
         s.files.insert("D:\\Policy" + std::string(kLibrary));
         s.variables["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = "D:\\Fixed";
         s.files.insert("D:\\Fixed" + std::string(kLibrary));
       },
       "D:\\Fixed", 1},
      {"a fixed-version folder without the library: no fallback",
       [](FakeSystem& s) {
         // A usable runtime is installed, but naming a fixed folder ends the search there even
         // when that folder is no good.
         s.install(kUser, kStable, kUserStable);
         s.variables["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = "D:\\Empty";
       },
       std::nullopt},
      {"a folder inside a browser's application folder, like any other",
       [](FakeSystem& s) {
         const std::string folder = "C:\\Program Files\\Microsoft\\Edge\\Application\\120.0.1";
         s.variables["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = folder;
         s.files.insert(folder + std::string(kLibrary));
       },
       "C:\\Program Files\\Microsoft\\Edge\\Application\\120.0.1", 1},
  };
  for (const Case& c : cases) {
    // A new system for each case keeps one case's entries out of the next.
    FakeSystem system;
    c.arrange(system);
    const auto runtime = find_engine_runtime(system, read_overrides(system));
    // Fatal because the lines below dereference both values; a mismatch therefore also ends the
    // run before the later cases.
    ASSERT_EQ(runtime.has_value(), c.folder.has_value()) << c.what;
    if (!runtime) continue;
    EXPECT_EQ(runtime->folder, *c.folder) << c.what;
    EXPECT_EQ(runtime->engine_library, *c.folder + std::string(kLibrary)) << c.what;
    EXPECT_EQ(runtime->runtime_type, c.runtime_type) << c.what;
  }
}

TEST(RuntimeSearch, UsableVersions) {
  struct Case {
    std::string_view version;
    bool usable;
  };
  // The floor is 86.0.616. A short version fares as if its missing parts were zero, so 120 passes
  // and 86 fails, and parts beyond the fourth do no harm. Empty parts, a trailing dot, spaces and
  // letters are refused, as is a number too large for 32 bits.
  const Case cases[] = {
      {"120.0.2210.91", true},
      {"86.0.616.0", true},
      {"87.0.0.0", true},
      {"86.0.615.999", false},
      {"0.0.0.0", false},
      {"", false},
      {"120", true},
      {"120.0", true},
      {"120.0.2210", true},
      {"121.0.2277.83.1", true},
      {"86", false},
      {"86.0.616", true},
      {"86.0.615", false},
      {"86.0.616.0.0", true},
      {"1.2.3.4.5", false},
      {"1..2.3", false},
      {".1.2.3", false},
      {"120.0.2210.", false},
      {"120.0.2210.91 ", false},
      {"v120.0.2210.91", false},
      {"9999999999.0.0.0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(usable_runtime_version(c.version), c.usable) << c.version;
}

TEST(RuntimeSearch, EnvironmentInputsTakeTheOverrides) {
  const std::string arguments = "--disable-features=msWebOOUI --autoplay-policy=x";
  {
    FakeSystem system;
    // With nothing overridden, the caller's folder and arguments come through unchanged.
    const auto inputs = environment_inputs(read_overrides(system), "C:\\Profile", arguments);
    EXPECT_EQ(inputs.user_data_folder, "C:\\Profile");
    EXPECT_EQ(inputs.browser_arguments, arguments);
  }
  {
    FakeSystem system;
    system.variables["WEBVIEW2_USER_DATA_FOLDER"] = "D:\\Data";
    system.variables["WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"] = "--lang=fr";
    // The two variables act differently: the folder replaces the caller's, while the extra
    // arguments are not merged into the result.
    const auto inputs = environment_inputs(read_overrides(system), "C:\\Profile", arguments);
    EXPECT_EQ(inputs.user_data_folder, "D:\\Data");
    // The engine reads the additional arguments itself.
    EXPECT_EQ(inputs.browser_arguments, arguments);
  }
  {
    // A user-data folder cannot be set for every program at once.
    FakeSystem system;
    // The caller's folder is empty below, so a value taken from this policy would show in the
    // result.
    system.policy(kUser, "UserDataFolder", "*", "D:\\Shared");
    system.policy(kMachine, "AdditionalBrowserArguments", "*", "--a");
    const auto inputs = environment_inputs(read_overrides(system), "", "");
    EXPECT_EQ(inputs.user_data_folder, "");
    EXPECT_EQ(inputs.browser_arguments, "");
  }
  {
    FakeSystem system;
    // Naming the program is what makes the same policy count, and it then beats the caller's
    // folder.
    system.policy(kUser, "UserDataFolder", "velmora.exe", "D:\\Mine");
    EXPECT_EQ(environment_inputs(read_overrides(system), "C:\\P", "").user_data_folder, "D:\\Mine");
  }
}

}  // namespace
}  // namespace velmora::platform::win32
