// ECMAScript ("v" flag) semantics on top of PCRE2: what compiles, what
// matches, and what the captures hold.
#include "support/urlpattern/regex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::urlpattern {
namespace {

// Both strings end at their first NUL, so a subject with an embedded NUL cannot be written in this
// table.
struct MatchCase {
  const char* pattern;  // ECMAScript source
  const char* subject;
  bool matches;
};

class EcmaScriptMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(EcmaScriptMatch, AgreesWithEcmaScript) {
  const MatchCase& c = GetParam();
  auto regex = Regex::create(c.pattern, IgnoreCase::kNo);
  // Stops when the pattern does not compile, so a translation error shows up with its message and
  // is not mistaken for a failed match.
  ASSERT_TRUE(regex.has_value()) << c.pattern << ": " << regex.error().message;
  const std::string subject = c.subject;
  EXPECT_EQ(regex->test(subject), c.matches) << c.pattern << " on \"" << subject << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EcmaScriptMatch,
    testing::Values(
        // \d and \w are ASCII; \s is the ECMAScript set.
        MatchCase{"^\\d$", "\xD9\xA3", false}, MatchCase{"^\\w$", "\xC3\xA9", false},
        MatchCase{"^\\s$", "\xE2\x80\xA8", true}, MatchCase{"^\\s$", "\xEF\xBB\xBF", true},
        MatchCase{"^\\S$", "a", true},
        // "." is any code point but a line terminator.
        MatchCase{"^.$", "\xF0\x9F\x9A\xB2", true}, MatchCase{"^.$", "\r", false},
        MatchCase{"^.$", "\xE2\x80\xA9", false}, MatchCase{"^(?s:.)$", "\n", true},
        // "$" is the end of input only.
        MatchCase{"^a$", "a\n", false},
        // Empty classes and their complement.
        MatchCase{"^[]$", "a", false}, MatchCase{"^[^]$", "\n", true},
        // Escapes.
        MatchCase{"^\\u{1F6B2}$", "\xF0\x9F\x9A\xB2", true},
        MatchCase{"^\\uD83D\\uDEB2$", "\xF0\x9F\x9A\xB2", true},
        MatchCase{"^\\x41\\cJ$", "A\n", true}, MatchCase{"^a\\0?$", "a", true},
        MatchCase{"^\\/\\.\\*$", "/.*", true}, MatchCase{"^[\\-\\&]+$", "-&", true},
        MatchCase{"^[\\b]$", "\b", true},
        // v-flag set operations and nested classes.
        MatchCase{"^[[a-z]--[aeiou]]$", "e", false}, MatchCase{"^[[a-z]--[aeiou]]$", "b", true},
        MatchCase{"^[\\w&&[^\\d]]$", "5", false}, MatchCase{"^[\\w&&[^\\d]]$", "_", true},
        MatchCase{"^[^[a-c][x-z]]$", "y", false}, MatchCase{"^[^[a-c][x-z]]$", "m", true},
        MatchCase{"^[\\q{abc|d}]$", "abc", true}, MatchCase{"^[\\q{abc|d}]$", "ab", false},
        // Groups, references, lookarounds.
        MatchCase{"^(?<x>a)\\k<x>$", "aa", true}, MatchCase{"^(a)\\1$", "ab", false},
        MatchCase{"^(?:\\1(a))$", "a", true}, MatchCase{"^(?<=)a(?=b)b$", "ab", true},
        MatchCase{"^(?i:ab)c$", "ABc", true}, MatchCase{"^(?i:ab)c$", "abC", false}));

class EcmaScriptSyntaxError : public testing::TestWithParam<const char*> {};

TEST_P(EcmaScriptSyntaxError, IsRejected) {
  EXPECT_FALSE(Regex::create(GetParam(), IgnoreCase::kNo).has_value()) << GetParam();
}

// Some of these are legal in PCRE2, such as (?R) for recursion, \H, (?x:a) and a literal "a{", so
// the pattern cannot be handed over unchecked. Others break rules of the v flag: [a&&b--c] mixes
// two set operators, and [^\q{ab}] negates a class that holds a string longer than one character.
INSTANTIATE_TEST_SUITE_P(Table, EcmaScriptSyntaxError,
                         testing::Values("\\m", "\\H", "(?R)", "a{", "a{2,1}", "}", "]", "*a",
                                         "a**", "(?=a)*", "\\1", "(a)\\2", "\\k<y>(?<x>a)",
                                         "(?<x>a)(?<x>b)", "\\u{110000}", "\\x4", "\\c1", "\\01",
                                         "[(]", "[a-]", "[z-a]", "[a-z&&b]", "[a&&b--c]", "[a&&&]",
                                         "[^\\q{ab}]", "(?ii:a)", "(?-:a)", "(?x:a)", "\\p{", "(",
                                         "a)", "[a"));

TEST(Regex, CapturesFollowEcmaScript) {
  // Group 1 first takes all of "foox", then gives back the "x" that the last group needs. Group 2
  // could only match the empty string, and ECMAScript discards an optional iteration that consumes
  // nothing, so it is unset and not "".
  auto regex = Regex::create("^(.*)(.*)?(b)?(?:(x)|(y))$", IgnoreCase::kNo);
  ASSERT_TRUE(regex.has_value()) << regex.error().message;
  auto captures = regex->exec("foox");
  ASSERT_TRUE(captures.has_value());
  // The list starts at group 1, without the whole match, and keeps a slot for each group that took
  // no part.
  const std::vector<std::optional<std::string>> expected = {"foo", std::nullopt, std::nullopt, "x",
                                                            std::nullopt};
  EXPECT_EQ(*captures, expected);
}

TEST(Regex, IgnoreCaseFoldsBeyondAscii) {
  auto regex = Regex::create("^\xC3\xA9t\xC3\xA9$", IgnoreCase::kYes);
  ASSERT_TRUE(regex.has_value());
  // É is C3 89 and é is C3 A9, so folding only ASCII letters would match the "T" but not its
  // neighbours.
  EXPECT_TRUE(regex->test("\xC3\x89T\xC3\x89"));
}

TEST(Regex, InvalidUtf8SubjectDoesNotMatch) {
  auto regex = Regex::create("^.*$", IgnoreCase::kNo);
  ASSERT_TRUE(regex.has_value());
  // The pattern accepts any single line, so the false result can come only from the subject: 0xFF
  // never occurs in UTF-8. Bad input counts as no match, since test() returns a plain bool.
  EXPECT_FALSE(regex->test("\xFF"));
}

}  // namespace
}  // namespace velmora::urlpattern
