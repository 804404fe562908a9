/*
 * Tests the decisions around starting and running a web engine as plain input-to-output functions:
 * profile folder, browser argument text, language tag, autoplay policy, engine settings,
 * missing-runtime dialog and reaction to a process failure. No engine is started; tables of inputs
 * are looped over and the results compared with exact expected values. The argument text links two
 * of the groups, since the default string expected from browser_arguments is also fed to
 * autoplay_policy and must mean that autoplay is allowed. The profile folder tests alone touch the
 * disk, working below the system's temporary directory and clearing their own leftovers first.
 */
#include "shell/engine/engine_environment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::engine {
namespace {

// Compared in full with what browser_arguments returns, so the wording and the order of the
// switches both count. The second literal starts with a space because adjacent literals are joined
// with nothing between them.
constexpr std::string_view kDefaultArguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
    " --autoplay-policy=no-user-gesture-required";

// Callers pass text that is known to parse. A fatal ASSERT cannot be used in a function that
// returns a value, so a parse failure is recorded with EXPECT and the offending text.
url::Url parsed(std::string_view text) {
  auto result = url::parse(text);
  EXPECT_TRUE(result.has_value()) << text;
  return *result;
}

TEST(ProfileFolder, IsTheIdentifierBelowTheLocalDataFolder) {
  EXPECT_EQ(profile_folder(std::filesystem::path("/home/u/.local/share"), "com.zorvan.capsule"),
            std::filesystem::path("/home/u/.local/share/com.zorvan.capsule"));
  // With no local data folder the answer is empty, not a relative path made from the identifier
  // alone.
  EXPECT_EQ(profile_folder(std::nullopt, "com.zorvan.capsule"), std::nullopt);
}

TEST(ProfileFolder, IsCreatedWithItsParentsAndReused) {
  const auto root = std::filesystem::temp_directory_path() / "velmora-profile-test";
  // An earlier run that stopped halfway may have left the tree behind. Without this the first call
  // could find the folder in place and would not have to create its parents.
  std::filesystem::remove_all(root);
  const auto folder = root / "a" / "b" / "com.zorvan.capsule";
  ASSERT_TRUE(ensure_profile_folder(folder).has_value());
  // The temporary stream is closed at the end of this statement, so the marker file is on disk
  // before the second call. Its survival shows that an existing folder is kept with its contents,
  // not emptied or made anew.
  std::ofstream(folder / "kept") << "data";
  ASSERT_TRUE(ensure_profile_folder(folder).has_value());
  EXPECT_TRUE(std::filesystem::exists(folder / "kept"));
  std::filesystem::remove_all(root);
}

TEST(ProfileFolder, FailureNamesTheFolder) {
  const auto root = std::filesystem::temp_directory_path() / "velmora-profile-file";
  std::filesystem::remove_all(root);
  // A regular file now occupies the parent's path, so no folder can be created below it. This
  // forces the failure without relying on permissions, which a privileged user would bypass.
  std::ofstream(root) << "a file where a folder should go";
  auto made = ensure_profile_folder(root / "com.zorvan.capsule");
  ASSERT_FALSE(made.has_value());
  EXPECT_NE(made.error().message.find((root / "com.zorvan.capsule").string()), std::string::npos);
  std::filesystem::remove(root);
}

TEST(BrowserArguments, Table) {
  struct Case {
    std::optional<std::string> window_arguments;
    std::optional<std::string> proxy;
    std::string expected;
  };
  const std::string defaults(kDefaultArguments);
  const Case cases[] = {
      {std::nullopt, std::nullopt, defaults},
      {"--my-own", std::nullopt, "--my-own"},
      {"--my-own", "http://proxy.example:3128", "--my-own"},  // the window's text wins unchanged
      {"", std::nullopt, ""},
      {std::nullopt, "http://proxy.example:3128",
       defaults + " --proxy-server=http://proxy.example:3128"},
      {std::nullopt, "http://proxy.example", defaults + " --proxy-server=http://proxy.example:80"},
      {std::nullopt, "socks5://127.0.0.1:1080",
       defaults + " --proxy-server=socks5://127.0.0.1:1080"},
  };
  for (const auto& c : cases) {
    std::optional<url::Url> proxy;
    if (c.proxy) proxy = parsed(*c.proxy);
    auto text = browser_arguments(c.window_arguments, proxy);
    ASSERT_TRUE(text.has_value()) << c.expected;
    EXPECT_EQ(*text, c.expected);
  }
}

// The ftp address is a valid URL and passes parsed(), so the refusal comes from browser_arguments
// itself. The error has to name the scheme it refused.
TEST(BrowserArguments, RejectsOtherProxyKinds) {
  auto text = browser_arguments(std::nullopt, parsed("ftp://proxy.example/"));
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().message.find("ftp"), std::string::npos);
}

TEST(Language, FollowsTheSystemLocale) {
  // Taking sr_RS.UTF-8@latin through the rules: the codeset after the dot is dropped, the modifier
  // becomes the script Latn, and the parts are joined with hyphens as sr-Latn-RS. Where no real
  // language is left, as in C, POSIX or a bare modifier, the result is en-US even if the modifier
  // names a script.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"de_DE.UTF-8", "de-DE"},
      {"fr_CA", "fr-CA"},
      {"ja", "ja"},
      {"en-GB", "en-GB"},
      {"C", "en-US"},
      {"POSIX", "en-US"},
      {"C.UTF-8", "en-US"},
      {"", "en-US"},
      // A modifier that names a script goes between language and region.
      {"sr_RS@latin", "sr-Latn-RS"},
      {"sr_RS.UTF-8@latin", "sr-Latn-RS"},
      {"sr@latin", "sr-Latn"},
      {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
      {"be_BY@latin", "be-Latn-BY"},
      {"sd_IN@devanagari", "sd-Deva-IN"},
      // A variant goes last.
      {"ca_ES.UTF-8@valencia", "ca-ES-valencia"},
      // Modifiers without a meaning in language tags are dropped.
      {"de_DE@euro", "de-DE"},
      {"fr_BE.ISO-8859-15@euro", "fr-BE"},
      {"gez_ER@abegede", "gez-ER"},
      {"sr_RS@unknown", "sr-RS"},
      {"C@latin", "en-US"},
      {"@latin", "en-US"},
      // Already a language tag with a script.
      {"sr-Latn-RS", "sr-Latn-RS"},
  };
  for (const auto& [system, expected] : cases) {
    EXPECT_EQ(language_from_system_locale(system), expected) << system;
  }
}

TEST(Autoplay, FollowsTheArgumentText) {
  using platform::AutoplayPolicy;
  // Three outcomes are kept apart: allow, require a gesture, and engine default. A missing switch,
  // an empty value and an unknown value such as "sometimes" all fall back to the engine default
  // instead of being read as a refusal.
  const std::pair<std::string_view, AutoplayPolicy> cases[] = {
      {kDefaultArguments, AutoplayPolicy::kAllow},
      {"--autoplay-policy=no-user-gesture-required", AutoplayPolicy::kAllow},
      {"--autoplay-policy=user-gesture-required", AutoplayPolicy::kRequireGesture},
      {"--autoplay-policy=document-user-activation-required", AutoplayPolicy::kRequireGesture},
      {"", AutoplayPolicy::kEngineDefault},
      {"--disable-features=msWebOOUI", AutoplayPolicy::kEngineDefault},
      {"--autoplay-policy=sometimes", AutoplayPolicy::kEngineDefault},
      {"--autoplay-policy=", AutoplayPolicy::kEngineDefault},
      // The last switch wins, wherever it stands and however it is spaced.
      {"--autoplay-policy=user-gesture-required --autoplay-policy=no-user-gesture-required",
       AutoplayPolicy::kAllow},
      {"\t--autoplay-policy=no-user-gesture-required\n--autoplay-policy=user-gesture-required ",
       AutoplayPolicy::kRequireGesture},
      // Only a whole switch counts.
      {"--no-autoplay-policy=no-user-gesture-required", AutoplayPolicy::kEngineDefault},
      {"--autoplay-policy=no-user-gesture-required-later", AutoplayPolicy::kEngineDefault},
      {"--autoplay-policy no-user-gesture-required", AutoplayPolicy::kEngineDefault},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(autoplay_policy(text), expected) << text;
  }
}

// The engine's own name of each setting, as its settings object calls it.
std::string_view engine_name(platform::EngineSetting setting) {
  using platform::EngineSetting;
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a setting is added. A value outside the cases becomes "unknown", which matches no row of
  // the expected table.
  switch (setting) {
    case EngineSetting::kStatusBar:
      return "IsStatusBarEnabled";
    case EngineSetting::kDefaultContextMenus:
      return "AreDefaultContextMenusEnabled";
    case EngineSetting::kZoomControl:
      return "IsZoomControlEnabled";
    case EngineSetting::kPinchZoom:
      return "IsPinchZoomEnabled";
    case EngineSetting::kDevTools:
      return "AreDevToolsEnabled";
    case EngineSetting::kScript:
      return "IsScriptEnabled";
    case EngineSetting::kGeneralAutofill:
      return "IsGeneralAutofillEnabled";
    case EngineSetting::kSwipeNavigation:
      return "IsSwipeNavigationEnabled";
    case EngineSetting::kNonClientRegionSupport:
      return "IsNonClientRegionSupportEnabled";
  }
  return "unknown";
}

// The main window's web view: zoomHotkeysEnabled false, javascriptDisabled
// false, devtools unset. Each setting with its value; the engine's browser
// accelerator keys are left alone, so they have no entry.
TEST(Settings, MainWindowGetsTheSettingsTable) {
  // Vectors are compared element by element, so this fixes the order and the number of settings as
  // well as their values. A new setting needs a name in engine_name and a row here at the same
  // position.
  const std::vector<std::pair<std::string_view, bool>> table = {
      {"IsStatusBarEnabled", false},
      {"AreDefaultContextMenusEnabled", true},
      {"IsZoomControlEnabled", false},
      {"IsPinchZoomEnabled", false},
      {"AreDevToolsEnabled", false},
      {"IsScriptEnabled", true},
      {"IsGeneralAutofillEnabled", true},
      {"IsSwipeNavigationEnabled", false},
      {"IsNonClientRegionSupportEnabled", true},
  };
  // An unset devtools comes out as disabled in this build of the table, while javascript_disabled
  // is inverted: false here turns into IsScriptEnabled true.
  const auto settings = engine_settings(
      {.zoom_hotkeys_enabled = false, .javascript_disabled = false, .devtools = std::nullopt});
  std::vector<std::pair<std::string_view, bool>> named;
  for (const auto& entry : settings) named.emplace_back(engine_name(entry.setting), entry.enabled);
  EXPECT_EQ(named, table);
}

TEST(Settings, FollowTheWindowsWebKeys) {
  using platform::EngineSetting;
  // All three inputs are the opposite of the main window's. The one zoom key has to move both zoom
  // control and pinch zoom, and a true javascript_disabled has to switch scripts off.
  const auto settings = engine_settings(
      {.zoom_hotkeys_enabled = true, .javascript_disabled = true, .devtools = true});
  auto value = [&](EngineSetting s) {
    for (const auto& entry : settings) {
      if (entry.setting == s) return entry.enabled;
    }
    // The false returned below would satisfy the EXPECT_FALSE on kScript by itself, so an absent
    // entry has to be recorded as a failure here.
    ADD_FAILURE() << "missing setting";
    return false;
  };
  EXPECT_TRUE(value(EngineSetting::kZoomControl));
  EXPECT_TRUE(value(EngineSetting::kPinchZoom));
  EXPECT_FALSE(value(EngineSetting::kScript));
  EXPECT_TRUE(value(EngineSetting::kDevTools));
}

// The dialog's text has to contain the placeholder exactly once, since that is the stretch of text
// that stands for the link. Here the placeholder and the address it leads to are the same string.
TEST(MissingRuntimeDialog, TextAndLinkPerRuntime) {
  struct Case {
    EngineRuntime runtime;
    std::string_view text;
    std::string_view link;
  };
  const Case cases[] = {
      {EngineRuntime::kWebView2,
       "Could not find the WebView2 Runtime.\n\n"
       "Make sure it is installed or download it from "
       "https://developer.microsoft.com/en-us/microsoft-edge/webview2/\n\n"
       "You may have it installed on another user account, but it is not available for this "
       "one.\n",
       "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"},
      {EngineRuntime::kWebKitGtk,
       "Could not start the web engine WebKitGTK 4.1: it is missing or incomplete.\n\n"
       "Make sure the package libwebkit2gtk-4.1-0 is installed, for example with "
       "\"sudo apt install libwebkit2gtk-4.1-0\", or see "
       "https://packages.debian.org/stable/libwebkit2gtk-4.1-0\n\n"
       "If it is installed, reinstalling it restores missing or damaged files.\n",
       "https://packages.debian.org/stable/libwebkit2gtk-4.1-0"},
  };
  for (const auto& c : cases) {
    const auto dialog = missing_runtime_dialog(c.runtime);
    EXPECT_EQ(dialog.title, "Error");
    EXPECT_EQ(dialog.text, c.text);
    EXPECT_EQ(dialog.link_url, c.link);
    EXPECT_EQ(dialog.link_placeholder, c.link);
    // The link stands once in the text, where the second paragraph names it.
    const auto at = dialog.text.find(dialog.link_placeholder);
    // Has to stop the test: npos + 1 wraps round to 0, so the search below would start from the
    // beginning, find nothing again and pass.
    ASSERT_NE(at, std::string::npos) << c.text;
    EXPECT_EQ(dialog.text.find(dialog.link_placeholder, at + 1), std::string::npos) << c.text;
  }
}

// Each engine process failure with the recovery and the one line written
// about it, as docs/windows.md describes them; the engine's own
// kind numbers appear only in the line of the kinds it recovers itself.
TEST(ProcessFailure, ActionAndLinePerFailure) {
  using platform::EngineProcessFailure;
  using platform::ProcessFailureAction;
  struct Case {
    EngineProcessFailure failure;
    // The kind number has no influence on the action in these rows. The two kOther rows differ
    // only in it, 3 and 9, to show that the number given is the one written into the line.
    std::int32_t engine_kind;
    ProcessFailureAction action;
    const char* line;
  };
  const Case cases[] = {
      {EngineProcessFailure::kBrowserExited, 0, ProcessFailureAction::kMakeWebViewAgain,
       "velmora: the engine's browser process ended; making the web view again"},
      {EngineProcessFailure::kPageExited, 1, ProcessFailureAction::kReload,
       "velmora: the page's process ended; reloading the page"},
      {EngineProcessFailure::kPageUnresponsive, 2, ProcessFailureAction::kReload,
       "velmora: the page stopped responding; reloading the page"},
      {EngineProcessFailure::kOther, 3, ProcessFailureAction::kNothing,
       "velmora: an engine process ended (kind 3); the engine recovers by itself"},
      {EngineProcessFailure::kOther, 9, ProcessFailureAction::kNothing,
       "velmora: an engine process ended (kind 9); the engine recovers by itself"},
  };
  for (const Case& c : cases) {
    const platform::ProcessFailureAnswer answer = process_failure_answer(c.failure, c.engine_kind);
    EXPECT_EQ(answer.action, c.action) << c.line;
    EXPECT_EQ(answer.line, c.line);
  }
}

}  // namespace
}  // namespace velmora::engine
