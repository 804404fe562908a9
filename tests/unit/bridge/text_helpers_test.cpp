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

// A placeholder is the name between __TEMPLATE_ and a closing __, so long_name keeps its own
// single underscore. Values go in as they are: "two" brings its own quotes, and x is filled at
// both places.
TEST(ScriptTemplate, FillsEveryOccurrence) {
  auto filled = fill_template("a(__TEMPLATE_x__, __TEMPLATE_long_name__, __TEMPLATE_x__);",
                              {{"x", "1"}, {"long_name", "\"two\""}});
  ASSERT_TRUE(filled) << filled.error().message;
  EXPECT_EQ(*filled, "a(1, \"two\", 1);");
}

// A mismatch in either direction is an error that names the placeholder: a value for x that the
// script has no use for, or a y in the script that got no value.
TEST(ScriptTemplate, FailsOnMissingOrUnfilledPlaceholders) {
  EXPECT_EQ(fill_template("a;", {{"x", "1"}}).error().message, "the script has no placeholder x");
  EXPECT_EQ(fill_template("__TEMPLATE_y__;", {}).error().message,
            "the script placeholder y has no value");
  // The closing underscores are missing here, and that must fail too instead of leaving the bare
  // prefix in the script.
  EXPECT_FALSE(fill_template("__TEMPLATE_Y-", {}));
}

// The value for x spells x's own placeholder. A second pass over the filled text would replace it
// again or report it as unfilled.
TEST(ScriptTemplate, ValuesAreNotScannedAgain) {
  auto filled = fill_template("__TEMPLATE_x__", {{"x", "\"__TEMPLATE_x__\""}});
  ASSERT_TRUE(filled);
  EXPECT_EQ(*filled, "\"__TEMPLATE_x__\"");
}

struct LiteralCase {
  nlohmann::json value;
  std::string literal;
};

// U+2028 and U+2029 come out as six-character escapes, since older JavaScript engines take the raw
// characters as line ends inside a string. The byte 0xFF is not valid UTF-8 and becomes U+FFFD,
// the bytes EF BF BD.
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

// Id 1 is the success callback and id 2 the error callback. The texts are compared exactly, so key
// order counts: bytes stands before id.
TEST(CallbackAnswer, PicksTheIdByReplyKindAndEncodesBytes) {
  using Kind = platform::MessageAnswer::Kind;
  struct Case {
    acl::Reply reply;
    std::string text;
  };
  const std::vector<Case> cases = {
      {acl::Reply::error("no"), R"({"id":2,"value":"no"})"},
      {acl::Reply::ok(nlohmann::json::object()), R"({"id":1,"value":{}})"},
      {acl::Reply::ok(nullptr), R"({"id":1,"value":null})"},
      {acl::Reply::ok_bytes({0, 255}), R"({"bytes":[0,255],"id":1})"},
  };
  for (const Case& c : cases) {
    const platform::MessageAnswer answer = callback_answer(c.reply, 1, 2);
    EXPECT_EQ(answer.kind, Kind::kText);
    EXPECT_EQ(answer.text, c.text);
  }
  const platform::MessageAnswer error = console_error_answer("a \"b\"");
  EXPECT_EQ(error.kind, Kind::kConsoleError);
  EXPECT_EQ(error.text, "a \"b\"");
}

// The id 4294967295 is the largest 32-bit unsigned value and must not turn into -1 on its way into
// the script. A text answer that is not a reply goes to the console.
TEST(AnswerScript, RunsTheCallbackOrWritesToTheConsole) {
  using Kind = platform::MessageAnswer::Kind;
  struct Case {
    platform::MessageAnswer answer;
    std::string script;
  };
  const std::vector<Case> cases = {
      {callback_answer(acl::Reply::error("Command greet not found"), 1, 2),
       R"(window.__VELMORA_INTERNALS__.runCallback(2, "Command greet not found"))"},
      {callback_answer(acl::Reply::ok(nlohmann::json{{"a", "line\u2028end"}}), 1, 2),
       R"(window.__VELMORA_INTERNALS__.runCallback(1, {"a":"line\u2028end"}))"},
      {callback_answer(acl::Reply::ok_bytes({0, 255}), 4294967295U, 2),
       "window.__VELMORA_INTERNALS__.runCallback(4294967295, new Uint8Array([0,255]).buffer)"},
      {console_error_answer("bad \"text\""), R"(console.error("bad \"text\""))"},
      {platform::MessageAnswer{Kind::kText, "not a reply", {}}, R"(console.error("not a reply"))"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_script(c.answer), c.script);
  // The answers the channel gives carry that script, finished, for the
  // backends that run it.
  for (std::size_t index = 0; index + 1 < cases.size(); ++index) {
    // The last case is left out because its answer is built by hand, not by the helpers that fill
    // in the script.
    EXPECT_EQ(cases[index].answer.script, cases[index].script);
  }
}

}  // namespace
}  // namespace velmora::bridge
