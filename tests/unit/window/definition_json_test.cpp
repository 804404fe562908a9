/*
 * Pins down how a window definition is read from JSON and written back, down to the exact error
 * texts. read_window_definition turns JSON into a WindowDefinition or an error, and
 * write_window_definition turns a definition into JSON that can be compared key by key. Two tables
 * carry the first tests, one with the default of each of the 57 keys and one with a different
 * value for each, so a new key needs an entry in both. The parameterized suites then cover address
 * kinds, accepted value forms and rejected input.
 */
#include "window/definition_json.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora::window {
namespace {

using nlohmann::json;

// Every key of a window definition with the value the reader supplies when
// the key is absent, in its written form.
struct DefaultCase {
  const char* key;
  // Null marks an optional key: it is written as null, and NullMeansAbsent also feeds null to the
  // reader for it.
  json value;
};

// The table is built on the first call and then shared by reference. Adding a key here affects the
// three tests that walk it.
const std::vector<DefaultCase>& defaults_when_absent() {
  static const std::vector<DefaultCase> cases = {
      {"label", "main"},
      {"create", true},
      {"url", "index.html"},
      {"userAgent", nullptr},
      {"dragDropEnabled", true},
      {"center", false},
      {"x", nullptr},
      {"y", nullptr},
      {"width", 800.0},
      {"height", 600.0},
      {"minWidth", nullptr},
      {"minHeight", nullptr},
      {"maxWidth", nullptr},
      {"maxHeight", nullptr},
      {"preventOverflow", nullptr},
      {"resizable", true},
      {"maximizable", true},
      {"minimizable", true},
      {"closable", true},
      {"title", std::string(kPlaceholderTitle)},
      {"fullscreen", false},
      {"focus", true},
      {"focusable", true},
      {"transparent", false},
      {"maximized", false},
      {"visible", true},
      {"decorations", true},
      {"alwaysOnBottom", false},
      {"alwaysOnTop", false},
      {"visibleOnAllWorkspaces", false},
      {"contentProtected", false},
      {"skipTaskbar", false},
      {"windowClassname", nullptr},
      {"theme", nullptr},
      {"titleBarStyle", "visible"},
      {"trafficLightPosition", nullptr},
      {"hiddenTitle", false},
      {"acceptFirstMouse", false},
      {"tabbingIdentifier", nullptr},
      {"additionalBrowserArgs", nullptr},
      {"shadow", true},
      {"windowEffects", nullptr},
      {"incognito", false},
      {"parent", nullptr},
      {"proxyUrl", nullptr},
      {"zoomHotkeysEnabled", false},
      {"browserExtensionsEnabled", false},
      {"useHttpsScheme", false},
      {"devtools", nullptr},
      {"backgroundColor", nullptr},
      {"backgroundThrottling", nullptr},
      {"javascriptDisabled", false},
      {"allowLinkPreview", true},
      {"disableInputAccessoryView", false},
      {"dataDirectory", nullptr},
      {"dataStoreIdentifier", nullptr},
      {"scrollBarStyle", "default"},
  };
  return cases;
}

TEST(ReadWindowDefinition, AbsentKeysTakeTheirDefaults) {
  const auto definition = read_window_definition(json::object());
  ASSERT_TRUE(definition) << definition.error().message;
  // The reader's defaults must agree with those of a default-constructed WindowDefinition, so a
  // default changed in one place has to change in the other as well.
  EXPECT_EQ(*definition, WindowDefinition{});
  const json written = write_window_definition(*definition);
  for (const auto& [key, value] : defaults_when_absent()) {
    // Comes before at(), which throws on a missing key instead of reporting a failed expectation.
    ASSERT_TRUE(written.contains(key)) << key;
    EXPECT_EQ(written.at(key), value) << key;
  }
}

// The test above finds keys the writer leaves out; comparing the two key sets here also finds keys
// it adds. Order doesn't matter.
TEST(WriteWindowDefinition, WritesExactlyTheDefinitionKeys) {
  std::vector<std::string> expected;
  for (const auto& entry : defaults_when_absent()) expected.emplace_back(entry.key);
  std::vector<std::string> written;
  const json object = write_window_definition(WindowDefinition{});
  // items() refers to the object it walks, so the loop needs a named object that outlives it.
  for (const auto& [key, value] : object.items()) {
    written.push_back(key);
  }
  EXPECT_THAT(written, ::testing::UnorderedElementsAreArray(expected));
  // The fixed count catches a key added to or removed from both the table and the writer, which
  // the comparison above would accept.
  EXPECT_EQ(written.size(), 57u);
}

// A definition that differs from the defaults in every key.
json every_key_changed() {
  // nlohmann makes a braced list an object when each element is a pair starting with a string, and
  // an array otherwise: the two pairs under preventOverflow give an object, {1, 2, 3, 4} an array.
  // Values stand in the form the writer uses, such as colours with four bytes, because the output
  // is compared with this input as it is.
  json object = {
      {"label", "settings"},
      {"create", false},
      {"url", "https://example.com/app/?q=1"},
      {"userAgent", "Agent/1.0"},
      {"dragDropEnabled", false},
      {"center", true},
      {"x", 10.5},
      {"y", -20.0},
      {"width", 1024.0},
      {"height", 768.0},
      {"minWidth", 100.0},
      {"minHeight", 200.0},
      {"maxWidth", 3000.0},
      {"maxHeight", 2000.0},
      {"preventOverflow", {{"width", 8.0}, {"height", 16.0}}},
      {"resizable", false},
      {"maximizable", false},
      {"minimizable", false},
      {"closable", false},
      {"title", "Settings"},
      {"fullscreen", true},
      {"focus", false},
      {"focusable", false},
      {"transparent", true},
      {"maximized", true},
      {"visible", false},
      {"decorations", false},
      {"alwaysOnBottom", true},
      {"alwaysOnTop", true},
      {"visibleOnAllWorkspaces", true},
      {"contentProtected", true},
      {"skipTaskbar", true},
      {"windowClassname", "settings-window"},
      {"theme", "dark"},
      {"titleBarStyle", "overlay"},
      {"trafficLightPosition", {{"x", 12.0}, {"y", 14.0}}},
      {"hiddenTitle", true},
      {"acceptFirstMouse", true},
      {"tabbingIdentifier", "tabs"},
      {"additionalBrowserArgs", "--disable-gpu"},
      {"shadow", false},
      {"windowEffects",
       {{"effects", json::array({"mica", "underPageBackground"})},
        {"state", "inactive"},
        {"radius", 6.0},
        {"color", {1, 2, 3, 4}}}},
      {"incognito", true},
      {"parent", "main"},
      {"proxyUrl", "http://proxy.example:3128/"},
      {"zoomHotkeysEnabled", true},
      {"browserExtensionsEnabled", true},
      {"useHttpsScheme", true},
      {"devtools", true},
      {"backgroundColor", {16, 32, 48, 64}},
      {"backgroundThrottling", "suspend"},
      {"javascriptDisabled", true},
      {"allowLinkPreview", false},
      {"disableInputAccessoryView", true},
      {"dataDirectory", "profiles/settings"},
      {"dataStoreIdentifier", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255}},
      {"scrollBarStyle", "fluentOverlay"},
  };
  return object;
}

TEST(ReadWindowDefinition, EveryKeyIsReadAndWrittenBack) {
  const json input = every_key_changed();
  const auto definition = read_window_definition(input);
  ASSERT_TRUE(definition) << definition.error().message;
  // Comparing whole objects finds a changed value, a lost key and an added key, since the input
  // holds all 57 keys.
  EXPECT_EQ(write_window_definition(*definition), input);

  // This guards the test data itself. If an input value equalled its default, a reader that
  // ignored the key would still pass the comparison above.
  const json defaults = write_window_definition(WindowDefinition{});
  for (const auto& [key, value] : input.items()) EXPECT_NE(defaults.at(key), value) << key;
}

TEST(ReadWindowDefinition, NullMeansAbsent) {
  json input = every_key_changed();
  // Null goes into just the keys whose default is null; the others keep their changed values. A
  // key such as width rejects null, as the error cases below show.
  for (const auto& entry : defaults_when_absent()) {
    if (entry.value.is_null()) input[entry.key] = nullptr;
  }
  const auto definition = read_window_definition(input);
  ASSERT_TRUE(definition) << definition.error().message;
  EXPECT_EQ(write_window_definition(*definition), input);
}

struct AddressCase {
  const char* text;
  // Selects the variant alternative to expect: url::Url when true, AppLocalPath when false.
  bool external;
  const char* path;  // app-local path, or the external URL's pathname
};

class WindowAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WindowAddressTest, TellsExternalUrlsFromAppLocalPaths) {
  const auto& c = GetParam();
  const auto definition = read_window_definition(json{{"url", c.text}});
  ASSERT_TRUE(definition) << definition.error().message;
  if (c.external) {
    // get_if gives null when the variant holds the other kind, so the assertion has to come before
    // the pointer is used.
    const auto* address = std::get_if<url::Url>(&definition->url);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->pathname(), c.path);
  } else {
    const auto* address = std::get_if<AppLocalPath>(&definition->url);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->path, c.path);
  }
}

INSTANTIATE_TEST_SUITE_P(Addresses, WindowAddressTest,
                         ::testing::Values(AddressCase{"https://localhost:47443/", true, "/"},
                                           AddressCase{"HTTPS://Example.COM", true, "/"},
                                           AddressCase{"index.html", false, "index.html"},
                                           AddressCase{"/settings/", false, "/settings/"},
                                           AddressCase{"", false, ""}));

struct ValueFormCase {
  json input;
  // Lists just the keys to compare; the rest of the written definition isn't looked at.
  json written;
};

class ValueFormTest : public ::testing::TestWithParam<ValueFormCase> {};

TEST_P(ValueFormTest, ReadsEveryAcceptedForm) {
  const auto& c = GetParam();
  const auto definition = read_window_definition(c.input);
  ASSERT_TRUE(definition) << definition.error().message;
  const json written = write_window_definition(*definition);
  for (const auto& [key, value] : c.written.items()) EXPECT_EQ(written.at(key), value) << key;
}

// Colours come out as four numbers whatever form they had. In #0a0B0c the hex pairs give 10, 11
// and 12, and the missing alpha becomes 255; the array {255, 0, 128} gains the same alpha. An
// empty windowEffects stays distinct from an absent one and is written with its four members.
// False for preventOverflow or devtools likewise must not collapse into the null default. The
// integer 1200 equals 1200.0 because nlohmann compares numbers by value.
INSTANTIATE_TEST_SUITE_P(
    Forms, ValueFormTest,
    ::testing::Values(
        ValueFormCase{{{"width", 1200}}, {{"width", 1200.0}}},
        ValueFormCase{{{"backgroundColor", "#0a0B0c"}}, {{"backgroundColor", {10, 11, 12, 255}}}},
        ValueFormCase{{{"backgroundColor", "#01020304"}}, {{"backgroundColor", {1, 2, 3, 4}}}},
        ValueFormCase{{{"backgroundColor", {255, 0, 128}}},
                      {{"backgroundColor", {255, 0, 128, 255}}}},
        ValueFormCase{{{"preventOverflow", true}}, {{"preventOverflow", true}}},
        ValueFormCase{{{"preventOverflow", false}}, {{"preventOverflow", false}}},
        ValueFormCase{{{"windowEffects", json::object()}},
                      {{"windowEffects",
                        {{"effects", json::array()},
                         {"state", nullptr},
                         {"radius", nullptr},
                         {"color", nullptr}}}}},
        ValueFormCase{{{"devtools", false}}, {{"devtools", false}}}));

struct ErrorCase {
  json input;
  // The complete message is compared, so rewording an error in the reader means changing it here.
  const char* message;
};

class ReadErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadErrorTest, NamesTheKeyAndWhatWasWrong) {
  const auto& c = GetParam();
  const auto definition = read_window_definition(c.input);
  ASSERT_FALSE(definition);
  EXPECT_EQ(definition.error().message, c.message);
}

// Key names and enum values are case-sensitive, so minwidth and Dark are refused. #12345 has too
// few digits, while #12345g has the right length but a character that isn't hex. For arrays, {1,
// 2} fails on its length and {1, 2, 256} on the range of a byte. The identifier ending in -1 has
// the required 16 elements, so its length can't be the reason for refusal. A new effect name must
// also be added to the list in the message for glass, in the reader's order.
INSTANTIATE_TEST_SUITE_P(
    Errors, ReadErrorTest,
    ::testing::Values(
        ErrorCase{json::array(), "window definition: expected an object, got an array"},
        ErrorCase{{{"minwidth", 3}}, "window definition: unknown key `minwidth`"},
        ErrorCase{{{"width", "1200"}},
                  "window definition key `width`: expected a number, got a string"},
        ErrorCase{{{"width", nullptr}},
                  "window definition key `width`: expected a number, got null"},
        ErrorCase{{{"center", 1}},
                  "window definition key `center`: expected a boolean, got a number"},
        ErrorCase{{{"title", false}},
                  "window definition key `title`: expected a string, got a boolean"},
        ErrorCase{{{"url", 42}}, "window definition key `url`: expected a string, got a number"},
        ErrorCase{{{"theme", "Dark"}},
                  "window definition key `theme`: unknown value \"Dark\", expected one of "
                  "\"light\", \"dark\""},
        ErrorCase{{{"scrollBarStyle", "overlay"}},
                  "window definition key `scrollBarStyle`: unknown value \"overlay\", expected one "
                  "of \"default\", \"fluentOverlay\""},
        ErrorCase{{{"backgroundThrottling", true}},
                  "window definition key `backgroundThrottling`: expected a string, got a boolean"},
        ErrorCase{{{"preventOverflow", {{"width", 1}}}},
                  "window definition key `preventOverflow`: missing member \"height\""},
        ErrorCase{{{"preventOverflow", "yes"}},
                  "window definition key `preventOverflow`: expected a boolean or an object, got "
                  "a string"},
        ErrorCase{{{"trafficLightPosition", {{"x", 1}, {"y", 2}, {"z", 3}}}},
                  "window definition key `trafficLightPosition`: unknown member \"z\""},
        ErrorCase{{{"windowEffects", {{"effects", json::array({"mica", "glass"})}}}},
                  "window definition key `windowEffects`: member \"effects\": unknown value "
                  "\"glass\", expected one of \"mica\", \"micaDark\", \"micaLight\", \"tabbed\", "
                  "\"tabbedDark\", \"tabbedLight\", \"blur\", \"acrylic\", \"appearanceBased\", "
                  "\"titlebar\", \"selection\", \"menu\", \"popover\", \"sidebar\", "
                  "\"headerView\", \"sheet\", \"windowBackground\", \"hudWindow\", "
                  "\"fullScreenUI\", \"tooltip\", \"contentBackground\", "
                  "\"underWindowBackground\", \"underPageBackground\""},
        ErrorCase{{{"windowEffects", {{"radius", "6"}}}},
                  "window definition key `windowEffects`: member \"radius\": expected a number, "
                  "got a string"},
        ErrorCase{{{"backgroundColor", "#12345"}},
                  "window definition key `backgroundColor`: expected \"#rrggbb\" or "
                  "\"#rrggbbaa\", got \"#12345\""},
        ErrorCase{{{"backgroundColor", "#12345g"}},
                  "window definition key `backgroundColor`: expected \"#rrggbb\" or "
                  "\"#rrggbbaa\", got \"#12345g\""},
        ErrorCase{{{"backgroundColor", {1, 2, 256}}},
                  "window definition key `backgroundColor`: expected an integer from 0 to 255, "
                  "got 256"},
        ErrorCase{{{"backgroundColor", {1, 2}}},
                  "window definition key `backgroundColor`: expected \"#rrggbb\", \"#rrggbbaa\" "
                  "or an array of 3 or 4 bytes, got [1,2]"},
        ErrorCase{{{"dataStoreIdentifier", {1, 2, 3}}},
                  "window definition key `dataStoreIdentifier`: expected an array of 16 bytes, "
                  "got [1,2,3]"},
        ErrorCase{{{"dataStoreIdentifier",
                    json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1})}},
                  "window definition key `dataStoreIdentifier`: expected an integer from 0 to "
                  "255, got -1"}));

TEST(ReadWindowDefinition, ProxyUrlMustParse) {
  const auto definition = read_window_definition(json{{"proxyUrl", "http://exa mple/"}});
  ASSERT_FALSE(definition);
  // The space inside the host makes the address invalid. Just the start of the message is
  // compared, so the reason that follows the last colon may vary.
  EXPECT_THAT(definition.error().message,
              ::testing::StartsWith(
                  "window definition key `proxyUrl`: \"http://exa mple/\" is not a URL: "));
}

}  // namespace
}  // namespace velmora::window
