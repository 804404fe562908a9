/*
 * Checks the context that build_context makes from the compiled-in constants, value by value. The
 * context is built once, on first use, and shared read-only by the tests, which reach it through
 * program_context() and main_window(). Plain texts, flags and absent values sit in three tables
 * whose rows pair a name with a small reader function, so a new value usually needs just a new
 * row. The separate tests after them cover what a table cannot show well: which texts are copied
 * or referenced, the order of lists, whole platform records, the asset table and the command
 * authority.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/context_builder.h"
#include "shell/assets/default_window_icon.h"
#include "test_table.h"
#include "window/definition_json.h"

namespace velmora::context {
namespace {

using ::testing::ElementsAre;

// The program's context, built once from the compiled-in constants.
const ApplicationContext& program_context() {
  // A function-local static is built on the first call and lives until the program ends, so
  // references and data addresses taken from it stay valid across tests.
  static const ApplicationContext context = [] {
    auto built = build_context(testing::test_table());
    // ADD_FAILURE records the builder's message and goes on. The ASSERT macros cannot be used
    // here, because they return without a value and this lambda has to return a context.
    if (!built) ADD_FAILURE() << built.error().message;
    return std::move(built).value();
  }();
  return context;
}

// Needs a non-empty window list. The list's size is checked by the first test below, not here.
const window::WindowDefinition& main_window() {
  return program_context().config.app.windows.front();
}

TEST(ContextWindowList, HoldsOnlyTheMainWindow) {
  const auto& windows = program_context().config.app.windows;
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.front().label, "main");
  EXPECT_TRUE(windows.front().create);
}

// The main window differs from a definition with every key absent in
// exactly the keys its design sets; the reader's defaults have their own
// test against the window-definition table.
TEST(ContextWindowList, MainWindowChangesOnlyItsKeysFromTheDefaults) {
  auto address = url::parse(kAppUrl);
  ASSERT_TRUE(address);
  // Reading an empty object gives a definition made of the reader's defaults alone.
  const auto defaults = window::read_window_definition(nlohmann::json::object());
  ASSERT_TRUE(defaults) << defaults.error().message;
  // Both definitions are written back to JSON so they can be compared key by key; a key added to
  // the writer later joins the comparison without a change here.
  const nlohmann::json absent = window::write_window_definition(*defaults);
  const nlohmann::json main = window::write_window_definition(main_window());

  const std::map<std::string, nlohmann::json> expected_changes = {
      {"url", address->href()}, {"title", "Velmora"}, {"center", true},     {"width", 1200.0},
      {"height", 800.0},        {"minWidth", 375.0},  {"minHeight", 600.0},
  };
  std::map<std::string, nlohmann::json> changes;
  // Collects the keys whose value differs. For instance width is 1200.0 in the main window and
  // something else by default, so it is collected. A key that the defaults do not write makes at()
  // throw, which also fails the test.
  for (const auto& [key, value] : main.items()) {
    if (absent.at(key) != value) changes.emplace(key, value);
  }
  EXPECT_EQ(changes, expected_changes);
  // The label and the create flag equal their defaults and so cannot appear among the changes;
  // they are checked directly.
  EXPECT_EQ(main.at("label"), "main");
  EXPECT_EQ(main.at("create"), true);
}

// Texts of the context, each with the value the program is configured with.
struct TextCase {
  const char* name;
  // The reader returns an optional so that one table can hold both present texts and texts that
  // must be absent, such as the schema. Readers of plain strings wrap them, and those that spell
  // out std::optional<std::string> make an owned string from the context's constant text.
  std::function<std::optional<std::string>(const ApplicationContext&)> read;
  std::optional<std::string> expected;
};

class ContextTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ContextTextTest, HasTheProgramsValue) {
  EXPECT_EQ(GetParam().read(program_context()), GetParam().expected);
}

// The product name is read from three places, the configuration, the window title and the package
// information, because each holds it separately and could drift from the others.
INSTANTIATE_TEST_SUITE_P(
    Texts, ContextTextTest,
    ::testing::Values(
        TextCase{"product_name", [](const auto& c) { return c.config.product_name; }, "Velmora"},
        TextCase{"window_title", [](const auto&) { return main_window().title; }, "Velmora"},
        TextCase{"package_name", [](const auto& c) { return std::optional(c.package_info.name); },
                 "Velmora"},
        TextCase{"version_text", [](const auto& c) { return c.config.version; }, "1.0.0"},
        TextCase{"identifier", [](const auto& c) { return std::optional(c.config.identifier); },
                 "com.zorvan.capsule"},
        TextCase{"schema", [](const auto& c) { return c.config.schema; }, std::nullopt},
        TextCase{"main_binary_name", [](const auto& c) { return c.config.main_binary_name; },
                 std::nullopt},
        TextCase{"authors",
                 [](const auto& c) { return std::optional<std::string>(c.package_info.authors); },
                 "zorvan"},
        TextCase{
            "description",
            [](const auto& c) { return std::optional<std::string>(c.package_info.description); },
            "Velmora \u00b7 AI \u65f6\u95f4\u80f6\u56ca"},
        TextCase{
            "package_info_package_name",
            [](const auto& c) { return std::optional<std::string>(c.package_info.package_name); },
            "zorvan"},
        TextCase{"frontend_folder",
                 [](const auto& c) -> std::optional<std::string> {
                   // The dereference needs frontend_dist to be set. get_if then tells whether it
                   // is a folder or another kind of source.
                   const auto* folder =
                       std::get_if<std::filesystem::path>(&*c.config.build.frontend_dist);
                   // Another kind of source becomes an absent text, so the row fails as an
                   // ordinary mismatch with "../dist".
                   if (folder == nullptr) return std::nullopt;
                   return folder->string();
                 },
                 "../dist"},
        TextCase{
            "rpm_release",
            [](const auto& c) { return std::optional(c.config.bundle.linux_packages.rpm.release); },
            "1"},
        TextCase{"macos_minimum_system_version",
                 [](const auto& c) { return c.config.bundle.macos.minimum_system_version; },
                 "10.13"},
        TextCase{
            "ios_minimum_system_version",
            [](const auto& c) { return std::optional(c.config.bundle.ios.minimum_system_version); },
            "14.0"},
        TextCase{"pattern_name",
                 [](const auto& c) { return std::optional<std::string>(pattern_name(c.pattern)); },
                 "brownfield"}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

// Flags of the context, each with the program's value.
struct FlagCase {
  const char* name;
  // Each reader boils its setting down to one bool. Where the setting is a variant, the reader
  // first asks which alternative it holds, since std::get on the wrong one throws.
  std::function<bool(const ApplicationContext&)> read;
  bool expected;
};

class ContextFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ContextFlagTest, HasTheProgramsValue) {
  EXPECT_EQ(GetParam().read(program_context()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ContextFlagTest,
    ::testing::Values(
        FlagCase{"macos_private_api", [](const auto& c) { return c.config.app.macos_private_api; },
                 false},
        FlagCase{"with_global_api", [](const auto& c) { return c.config.app.with_global_api; },
                 false},
        FlagCase{"enable_gtk_app_id", [](const auto& c) { return c.config.app.enable_gtk_app_id; },
                 false},
        FlagCase{"freeze_prototype",
                 [](const auto& c) { return c.config.app.security.freeze_prototype; }, false},
        FlagCase{"asset_csp_modification_disabled_flag",
                 [](const auto& c) {
                   // The setting is either a flag or another alternative. This reader gives false
                   // both for a false flag and for the other alternative, so the next row checks
                   // separately that it is a flag.
                   const auto& value = c.config.app.security.asset_csp_modification_disabled;
                   return std::holds_alternative<bool>(value) && std::get<bool>(value);
                 },
                 false},
        FlagCase{"asset_csp_modification_disabled_is_a_flag",
                 [](const auto& c) {
                   return std::holds_alternative<bool>(
                       c.config.app.security.asset_csp_modification_disabled);
                 },
                 true},
        FlagCase{"asset_protocol_enabled",
                 [](const auto& c) { return c.config.app.security.asset_protocol.enable; }, false},
        FlagCase{"asset_protocol_scope_is_an_empty_allow_list",
                 [](const auto& c) {
                   // True takes both conditions: the scope holds the plain list form, and that
                   // list is empty. A scope in another form gives a null pointer and so false.
                   const auto* paths = std::get_if<std::vector<std::filesystem::path>>(
                       &c.config.app.security.asset_protocol.scope);
                   return paths != nullptr && paths->empty();
                 },
                 true},
        FlagCase{"pattern_is_brownfield",
                 [](const auto& c) {
                   // The pattern is checked here by its type in the configuration; the
                   // pattern_name text row reads the context's own pattern member.
                   return std::holds_alternative<BrownfieldPattern>(c.config.app.security.pattern);
                 },
                 true},
        FlagCase{"remove_unused_commands",
                 [](const auto& c) { return c.config.build.remove_unused_commands; }, false},
        FlagCase{"bundle_active", [](const auto& c) { return c.config.bundle.active; }, true},
        FlagCase{"bundle_targets_all",
                 [](const auto& c) {
                   return std::holds_alternative<AllTargets>(c.config.bundle.targets);
                 },
                 true},
        FlagCase{"create_updater_artifacts",
                 [](const auto& c) { return c.config.bundle.create_updater_artifacts; }, false},
        FlagCase{"use_local_tools_dir",
                 [](const auto& c) { return c.config.bundle.use_local_tools_dir; }, false},
        FlagCase{"windows_tsp", [](const auto& c) { return c.config.bundle.windows.tsp; }, false},
        FlagCase{"windows_allow_downgrades",
                 [](const auto& c) { return c.config.bundle.windows.allow_downgrades; }, true},
        FlagCase{"windows_engine_install_silent",
                 [](const auto& c) {
                   // The installation mode is a variant whose alternatives do not all need a
                   // silent member, so visit handles whichever one is held.
                   return std::visit(
                       [](const auto& mode) {
                         // The requires test works because mode has a deduced type: for an
                         // alternative without silent, the branch that reads it is dropped instead
                         // of failing to compile. Those alternatives give false, so the expected
                         // true shows that the mode has the flag and that it is set.
                         if constexpr (requires { mode.silent; }) {
                           return mode.silent;
                         } else {
                           return false;
                         }
                       },
                       c.config.bundle.windows.engine_install_mode);
                 },
                 true},
        FlagCase{"appimage_bundle_media_framework",
                 [](const auto& c) {
                   return c.config.bundle.linux_packages.appimage.bundle_media_framework;
                 },
                 false},
        FlagCase{"macos_hardened_runtime",
                 [](const auto& c) { return c.config.bundle.macos.hardened_runtime; }, true},
        FlagCase{"android_auto_increment_version_code",
                 [](const auto& c) { return c.config.bundle.android.auto_increment_version_code; },
                 false}),
    [](const ::testing::TestParamInfo<FlagCase>& param) { return std::string(param.param.name); });

// Values the program leaves out.
struct AbsentCase {
  const char* name;
  // Answers whether the value is there, so the expected result is the same false for every row and
  // needs no field.
  std::function<bool(const ApplicationContext&)> present;
};

class ContextAbsentTest : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(ContextAbsentTest, IsNone) { EXPECT_FALSE(GetParam().present(program_context())); }

// The expression is written in terms of c, the lambda's parameter, so that name is part of how the
// macro is used. The row for "csp" becomes a lambda that returns
// (c.config.app.security.csp).has_value(). The expression has to be something with has_value(),
// which an empty list is not: such lists are checked in tests of their own.
#define VELMORA_ABSENT(name, expression)                                       \
  AbsentCase {                                                                 \
    name, [](const ApplicationContext& c) { return (expression).has_value(); } \
  }

// A setting that gains a value must leave this table and get a row with its expected value among
// the texts or flags, or a test of its own.
INSTANTIATE_TEST_SUITE_P(
    Absent, ContextAbsentTest,
    ::testing::Values(
        VELMORA_ABSENT("csp", c.config.app.security.csp),
        VELMORA_ABSENT("development_csp", c.config.app.security.development_csp),
        VELMORA_ABSENT("extra_response_headers", c.config.app.security.headers),
        VELMORA_ABSENT("tray_icon", c.config.app.tray_icon),
        VELMORA_ABSENT("runner", c.config.build.runner),
        VELMORA_ABSENT("before_dev_command", c.config.build.before_dev_command),
        VELMORA_ABSENT("before_build_command", c.config.build.before_build_command),
        VELMORA_ABSENT("before_bundle_command", c.config.build.before_bundle_command),
        VELMORA_ABSENT("features", c.config.build.features),
        VELMORA_ABSENT("publisher", c.config.bundle.publisher),
        VELMORA_ABSENT("homepage", c.config.bundle.homepage),
        VELMORA_ABSENT("resources", c.config.bundle.resources),
        VELMORA_ABSENT("copyright", c.config.bundle.copyright),
        VELMORA_ABSENT("license", c.config.bundle.license),
        VELMORA_ABSENT("license_file", c.config.bundle.license_file),
        VELMORA_ABSENT("category", c.config.bundle.category),
        VELMORA_ABSENT("file_associations", c.config.bundle.file_associations),
        VELMORA_ABSENT("short_description", c.config.bundle.short_description),
        VELMORA_ABSENT("long_description", c.config.bundle.long_description),
        VELMORA_ABSENT("digest_algorithm", c.config.bundle.windows.digest_algorithm),
        VELMORA_ABSENT("certificate_thumbprint", c.config.bundle.windows.certificate_thumbprint),
        VELMORA_ABSENT("timestamp_url", c.config.bundle.windows.timestamp_url),
        VELMORA_ABSENT("sign_command", c.config.bundle.windows.sign_command),
        VELMORA_ABSENT("wix", c.config.bundle.windows.wix),
        VELMORA_ABSENT("nsis", c.config.bundle.windows.nsis),
        VELMORA_ABSENT("rpm_compression", c.config.bundle.linux_packages.rpm.compression),
        VELMORA_ABSENT("dmg_background", c.config.bundle.macos.dmg.background),
        VELMORA_ABSENT("dmg_window_position", c.config.bundle.macos.dmg.window_position),
        VELMORA_ABSENT("android_version_code", c.config.bundle.android.version_code),
        VELMORA_ABSENT("app_icon", c.app_icon),
        VELMORA_ABSENT("global_api_scripts", c.global_api_scripts)),
    [](const ::testing::TestParamInfo<AbsentCase>& param) {
      return std::string(param.param.name);
    });

#undef VELMORA_ABSENT

// The three names have equal text but different buffers.
TEST(ContextIdentity, ProductNameIsThreeSeparateCopies) {
  const auto& context = program_context();
  const std::string& config_name = *context.config.product_name;
  EXPECT_EQ(config_name, main_window().title);
  EXPECT_EQ(config_name, context.package_info.name);
  // Comparing data() compares addresses, while comparing the strings would compare their
  // characters.
  EXPECT_NE(config_name.data(), main_window().title.data());
  EXPECT_NE(config_name.data(), context.package_info.name.data());
  EXPECT_NE(main_window().title.data(), context.package_info.name.data());
}

// The text row for the version pins the string "1.0.0"; this pins its parsed parts, including that
// both the pre-release and the build part are empty.
TEST(ContextIdentity, PackageVersionIsOneZeroZero) {
  EXPECT_EQ(program_context().package_info.version,
            (semver::Version{.major = 1, .minor = 0, .patch = 0, .pre_release = "", .build = ""}));
}

// The package information points into the constants themselves. Equal addresses prove it, where
// equal text would also pass for a copy. The constants must therefore outlive every context built
// from them.
TEST(ContextIdentity, ConstantTextsAreReferencedNotCopied) {
  const auto& info = program_context().package_info;
  EXPECT_EQ(info.authors.data(), kAuthors.data());
  EXPECT_EQ(info.description.data(), kDescription.data());
  EXPECT_EQ(info.package_name.data(), kPackageName.data());
}

// The window and the development server are given the same address but each keeps its own object,
// so changing one would leave the other as it was.
TEST(ContextAddresses, WindowAndDevelopmentServerHoldTheirOwnParse) {
  const auto& context = program_context();
  const auto* window_address = std::get_if<url::Url>(&main_window().url);
  ASSERT_NE(window_address, nullptr);
  ASSERT_TRUE(context.config.build.dev_url);
  const url::Url& dev_url = *context.config.build.dev_url;
  // Both addresses go through the same checks by pointer, so the objects in the context are
  // examined and not copies of them.
  for (const url::Url* address : {window_address, &dev_url}) {
    EXPECT_EQ(address->scheme, "https");
    EXPECT_EQ(address->pathname(), "/");
  }
  // Equal by value here, and different objects by address on the next line.
  EXPECT_EQ(*window_address, dev_url);
  EXPECT_NE(window_address, &dev_url);
}

// The policy is an optional and is absent, while the capabilities and plugins are containers that
// exist and hold nothing. With no capabilities there is nothing to grant a command, which the
// authority test at the end relies on.
TEST(ContextSecurity, NoPolicyNoCapabilities) {
  const auto& security = program_context().config.app.security;
  EXPECT_FALSE(security.csp);
  EXPECT_TRUE(security.capabilities.empty());
  EXPECT_TRUE(program_context().config.plugins.empty());
}

// ElementsAre checks the count and the order as well as the names, so moving an icon within the
// list fails too.
TEST(ContextBundle, IconListInOrder) {
  EXPECT_THAT(program_context().config.bundle.icon,
              ElementsAre("icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                          "icons/icon.icns", "icons/icon.ico"));
}

// Present but empty is a different state from absent: resources, for one, is absent and has its
// row in the table above. The first check also guards the dereference after it.
TEST(ContextBundle, ExternalBinariesPresentAndEmpty) {
  const auto& external = program_context().config.bundle.external_bin;
  ASSERT_TRUE(external.has_value());
  EXPECT_TRUE(external->empty());
}

// The platform records, every field written out with its packaging value,
// so that a changed default in a record's declaration shows here.
TEST(ContextBundle, PlatformRecordsHoldTheirPackagingValues) {
  const auto& bundle = program_context().config.bundle;
  // The Debian record sets nothing: every optional is absent and there are no extra files.
  const DebianSettings debian{
      .depends = std::nullopt,
      .recommends = std::nullopt,
      .provides = std::nullopt,
      .conflicts = std::nullopt,
      .replaces = std::nullopt,
      .files = {},
      .desktop_template = std::nullopt,
      .section = std::nullopt,
      .priority = std::nullopt,
      .changelog = std::nullopt,
      .pre_install_script = std::nullopt,
      .post_install_script = std::nullopt,
      .pre_remove_script = std::nullopt,
      .post_remove_script = std::nullopt,
  };
  // Two fields carry values here: the release, which is the text "1", and the epoch, which is a
  // plain number and so is 0 instead of absent.
  const RpmSettings rpm{
      .depends = std::nullopt,
      .recommends = std::nullopt,
      .provides = std::nullopt,
      .conflicts = std::nullopt,
      .obsoletes = std::nullopt,
      .release = "1",
      .epoch = 0,
      .files = {},
      .desktop_template = std::nullopt,
      .pre_install_script = std::nullopt,
      .post_install_script = std::nullopt,
      .pre_remove_script = std::nullopt,
      .post_remove_script = std::nullopt,
      .compression = std::nullopt,
  };
  const AppImageSettings appimage{.bundle_media_framework = false, .files = {}};
  // Each record is compared as a whole, so any field that takes part in its equality can fail the
  // check.
  EXPECT_EQ(bundle.linux_packages.deb, debian);
  EXPECT_EQ(bundle.linux_packages.rpm, rpm);
  EXPECT_EQ(bundle.linux_packages.appimage, appimage);

  // The disk image's layout is nested in this record: both icons sit at height 170, the
  // application at x 180 and the folder at x 480, in a window 660 wide.
  const MacOsBundle macos{
      .frameworks = std::nullopt,
      .files = {},
      .bundle_version = std::nullopt,
      .minimum_system_version = "10.13",
      .exception_domain = std::nullopt,
      .signing_identity = std::nullopt,
      .hardened_runtime = true,
      .provider_short_name = std::nullopt,
      .entitlements = std::nullopt,
      .dmg = {.background = std::nullopt,
              .window_position = std::nullopt,
              .window_size = {.width = 660, .height = 400},
              .app_position = {.x = 180, .y = 170},
              .application_folder_position = {.x = 480, .y = 170}},
  };
  EXPECT_EQ(bundle.macos, macos);

  // The minimum system version is a plain text here, while the macOS record holds it as an
  // optional.
  const IosBundle ios{.development_team = std::nullopt,
                      .bundle_version = std::nullopt,
                      .frameworks = std::nullopt,
                      .minimum_system_version = "14.0"};
  EXPECT_EQ(bundle.ios, ios);

  // The version code is absent and automatic increment is off, so the record brings no version
  // code of its own.
  const AndroidBundle android{
      .min_sdk_version = 24, .version_code = std::nullopt, .auto_increment_version_code = false};
  EXPECT_EQ(bundle.android, android);

  // The runtime's installation mode is the packager's choice; its silent
  // flag has its own case above.
  const WindowsBundle windows{
      .digest_algorithm = std::nullopt,
      .certificate_thumbprint = std::nullopt,
      .timestamp_url = std::nullopt,
      .tsp = false,
      .engine_install_mode = bundle.windows.engine_install_mode,
      .allow_downgrades = true,
      .wix = std::nullopt,
      .nsis = std::nullopt,
      .sign_command = std::nullopt,
  };
  // The installation mode was taken from the same bundle, so this comparison cannot fail on that
  // field and is about the others.
  EXPECT_EQ(bundle.windows, windows);
}

// Some numbers of the records above are checked again one at a time, so that a failure names the
// single value and prints what it was.
TEST(ContextBundle, PlatformNumbers) {
  const auto& bundle = program_context().config.bundle;
  EXPECT_EQ(bundle.linux_packages.rpm.epoch, 0u);
  EXPECT_FALSE(bundle.linux_packages.rpm.depends);
  EXPECT_TRUE(bundle.linux_packages.rpm.files.empty());
  EXPECT_TRUE(bundle.linux_packages.appimage.files.empty());
  // The extra parentheses are needed because the preprocessor would split the braces at their
  // comma and pass the macro too many arguments.
  EXPECT_EQ(bundle.macos.dmg.window_size, (DiskImageSize{660, 400}));
  EXPECT_EQ(bundle.macos.dmg.app_position, (DiskImagePosition{180, 170}));
  EXPECT_EQ(bundle.macos.dmg.application_folder_position, (DiskImagePosition{480, 170}));
  EXPECT_EQ(bundle.android.min_sdk_version, 24u);
}

// The icon refers to the constant pixel data instead of owning a copy, so the data must stay in
// place as long as the context is used.
TEST(ContextIcons, DefaultWindowIconRefersToTheConstantPixels) {
  const auto& icon = program_context().default_window_icon;
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 16u);
  EXPECT_EQ(icon->height, 16u);
  // 16 by 16 is 256 pixels, and 1024 elements make four for each pixel.
  EXPECT_EQ(icon->pixels.size(), 1024u);
  EXPECT_EQ(icon->pixels.data(), icons::kDefaultWindowIcon.data());
}

// The context is built from the one-page table of the tests, so this checks that the table given
// to build_context is the one the provider serves.
TEST(ContextAssets, TableIsReachedThroughTheProvider) {
  const auto& assets = program_context().assets;
  ASSERT_NE(assets, nullptr);
  // The result is kept in a variable because the checks below read references into it.
  const auto entries = assets->iterate();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().key, "/index.html");
  // The same address shows that the page's bytes are passed through from the table without a copy.
  EXPECT_EQ(entries.front().data.data(), testing::kStartPageData.data());
}

// Knowing a module's manifest and allowing its commands are separate things: the manifests are all
// loaded, yet no command tried here resolves.
TEST(ContextAuthority, KnowsTheModulesAndGrantsNothing) {
  auto& authority = program_context().authority;
  const auto& manifests = authority.manifests();
  // The count catches a module added or dropped by accident; the two lookups below show how keys
  // are spelled, with a core: prefix for the window module and none for the opener.
  EXPECT_EQ(manifests.size(), 11u);
  EXPECT_TRUE(manifests.contains("opener"));
  EXPECT_TRUE(manifests.contains("core:window"));
  // The remote origin is the program's own address, so even the page the main window loads is
  // refused.
  auto page = url::parse(kAppUrl);
  ASSERT_TRUE(page);
  // One command of the opener, one of the window module and one without a plugin prefix, each
  // tried from the remote page and from a local origin. The command is added to the failure text
  // because the loop would otherwise hide which one resolved.
  for (const char* command : {"plugin:opener|open_url", "plugin:window|close", "greet"}) {
    EXPECT_FALSE(authority.resolve(command, "main", "main", acl::RequestOrigin::remote(*page)))
        << command;
    EXPECT_FALSE(authority.resolve(command, "main", "main", acl::RequestOrigin::local()))
        << command;
  }
}

}  // namespace
}  // namespace velmora::context
