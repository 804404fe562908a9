// The small text helpers of the bridge: script templates and script
// literals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/bridge/js_literal.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/script_template.h"

namespace velmora::bridge {
namespace {

TEST(ScriptTemplate, FillsEveryOccurrence) {
  auto filled = fill_template("a(__TEMPLATE_x__, __TEMPLATE_long_name__, __TEMPLATE_x__);",
                              {{"x", "1"}, {"long_name", "\"two\""}});
  ASSERT_TRUE(filled) << filled.error().message;
  EXPECT_EQ(*filled, "a(1, \"two\", 1);");
}

TEST(ScriptTemplate, FailsOnMissingOrUnfilledPlaceholders) {
  EXPECT_EQ(fill_template("a;", {{"x", "1"}}).error().message, "the script has no placeholder x");
  EXPECT_EQ(fill_template("__TEMPLATE_y__;", {}).error().message,
            "the script placeholder y has no value");
  EXPECT_FALSE(fill_template("__TEMPLATE_Y-", {}));
}

TEST(ScriptTemplate, ValuesAreNotScannedAgain) {
  auto filled = fill_template("__TEMPLATE_x__", {{"x", "\"__TEMPLATE_x__\""}});
  ASSERT_TRUE(filled);
  EXPECT_EQ(*filled, "\"__TEMPLATE_x__\"");
}

struct LiteralCase {
  nlohmann::json value;
  std::string literal;
};

TEST(JsLiteral, IsValidScriptForEveryJsonValue) {
  const std::vector<LiteralCase> cases = {
      {nullptr, "null"},
      {"Command a not found", R"("Command a not found")"},
      {"line\u2028para\u2029end", R"("line\u2028para\u2029end")"},
      {"quote\" backslash\\ newline\n", R"("quote\" backslash\\ newline\n")"},
      {"</script>", R"("</script>")"},
      {nlohmann::json::array({1, true}), "[1,true]"},
      {std::string("bad \xFF byte"), "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const LiteralCase& c : cases) EXPECT_EQ(js_literal(c.value), c.literal);
}

TEST(CallbackScript, PicksTheIdByReplyKindAndEncodesBytes) {
  EXPECT_EQ(callback_script(acl::Reply::error("no"), 1, 2),
            R"(window.__VELMORA_INTERNALS__.runCallback(2, "no"))");
  EXPECT_EQ(callback_script(acl::Reply::ok(nlohmann::json::object()), 1, 2),
            "window.__VELMORA_INTERNALS__.runCallback(1, {})");
  EXPECT_EQ(callback_script(acl::Reply::ok_bytes({0, 255}), 1, 2),
            "window.__VELMORA_INTERNALS__.runCallback(1, new Uint8Array([0,255]).buffer)");
  EXPECT_EQ(console_error_script("a \"b\""), R"(console.error("a \"b\""))");
}

}  // namespace
}  // namespace velmora::bridge
