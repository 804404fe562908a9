/*
 * Checks the definition the main window starts from. It is compared with the reader's defaults in
 * written JSON form, its address is checked as a parsed URL, and the whole is sent through the
 * writer and the reader again.
 */
#include "window/main_window.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "window/definition_json.h"

namespace velmora::window {
namespace {

using nlohmann::json;

// Returns a value, so it can't use ASSERT, which needs a void function. A failed parse is
// recorded, and the calling test goes on with an empty Url.
url::Url parse_address(std::string_view text) {
  auto parsed = url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : url::Url{};
}

// The main window is the reader's defaults with exactly these keys changed.
TEST(MainWindowDefinition, ChangesOnlyTheseKeysFromTheDefaults) {
  const json main = write_window_definition(
      main_window_definition(parse_address("https://localhost:47443/"), "Velmora"));
  const auto defaults = read_window_definition(json::object());
  ASSERT_TRUE(defaults) << defaults.error().message;
  const json absent = write_window_definition(*defaults);

  const std::map<std::string, json> expected_changes = {
      {"url", "https://localhost:47443/"},
      {"center", true},
      {"width", 1200.0},
      {"height", 800.0},
      {"minWidth", 375.0},
      {"minHeight", 600.0},
      {"title", "Velmora"},
  };
  std::map<std::string, json> changes;
  for (const auto& [key, value] : main.items()) {
    // Width differs, 1200 against 800, and is collected; label is main on both sides and is not.
    if (absent.at(key) != value) changes.emplace(key, value);
  }
  EXPECT_EQ(changes, expected_changes);
  // Unchanged keys don't show up in the map, so these two values are pinned separately.
  EXPECT_EQ(main.at("label"), "main");
  EXPECT_EQ(main.at("create"), true);
}

TEST(MainWindowDefinition, HoldsTheAddressAsAnExternalUrl) {
  const auto address = parse_address("https://app.example/");
  const auto definition = main_window_definition(address, "Velmora");
  const auto* external = std::get_if<url::Url>(&definition.url);
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(*external, address);
  EXPECT_EQ(external->scheme, "https");
  EXPECT_EQ(external->pathname(), "/");
}

TEST(MainWindowDefinition, ReadsBackFromItsWrittenForm) {
  const auto definition =
      main_window_definition(parse_address("https://localhost:47443/"), "Velmora");
  const auto reread = read_window_definition(write_window_definition(definition));
  ASSERT_TRUE(reread) << reread.error().message;
  EXPECT_EQ(*reread, definition);
}

}  // namespace
}  // namespace velmora::window
