// The API surface callers use: create from a constructor string, test against
// parsed URLs, errors as values. Matching rules are covered by the WPT data
// in tests/conformance/urlpattern.
#include "support/urlpattern/urlpattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::urlpattern {
namespace {

// Uses EXPECT because ASSERT macros return without a value and cannot be used in a function that
// returns a Url. On a bad URL the failure is recorded and an empty record lets the caller carry
// on.
url::Url parsed(const std::string& text) {
  auto result = url::parse(text);
  EXPECT_TRUE(result.has_value()) << text;
  return result.has_value() ? *result : url::Url{};
}

struct UrlCase {
  const char* pattern;
  const char* url;
  bool matches;
};

class TestParsedUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(TestParsedUrl, AgreesWithTheStringForm) {
  const UrlCase& c = GetParam();
  auto pattern = UrlPattern::create(std::string(c.pattern));
  ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
  EXPECT_EQ(pattern->test(parsed(c.url)), c.matches) << c.pattern << " vs " << c.url;
  // The parsed-URL path and the string path of the standard must agree.
  auto via_string = pattern->test(std::string(c.url));
  // The string form can fail, so its answer is wrapped and must be unwrapped before comparing; the
  // parsed form above returns a plain bool.
  ASSERT_TRUE(via_string.has_value());
  EXPECT_EQ(*via_string, c.matches);
}

// The wildcard may span several labels, as in a.b.example.com, but the dot after it is literal,
// which rules out example.com and evil-example.com. Port 443 is dropped when the URL is parsed and
// so fits the pattern's empty port, while 444 does not. Credentials are ignored because a pattern
// that names none accepts any. Paths are compared without decoding, so %61pp is not app. In
// [\:\:1] the colons are escaped so as not to start a name.
INSTANTIATE_TEST_SUITE_P(
    RemoteContexts, TestParsedUrl,
    testing::Values(UrlCase{"https://*.example.com/*", "https://app.example.com/", true},
                    UrlCase{"https://*.example.com/*", "https://a.b.example.com/x/y?q#h", true},
                    UrlCase{"https://*.example.com/*", "https://example.com/", false},
                    UrlCase{"https://*.example.com/*", "https://evil-example.com/", false},
                    UrlCase{"https://*.example.com/*", "https://app.example.com.evil.test/", false},
                    UrlCase{"https://*.example.com/*", "http://app.example.com/", false},
                    UrlCase{"https://*.example.com/*", "https://app.example.com:444/", false},
                    UrlCase{"https://*.example.com/*", "https://app.example.com:443/", true},
                    UrlCase{"https://*.example.com/*", "https://user:pw@app.example.com/", true},
                    UrlCase{"https://example.com/app/*", "https://example.com/app/", true},
                    UrlCase{"https://example.com/app/*", "https://example.com/app", false},
                    UrlCase{"https://example.com/app/*", "https://example.com/%61pp/x", false},
                    UrlCase{"https://example.com/app/*", "https://EXAMPLE.com/app/x", true},
                    UrlCase{"https://*:*/*", "https://127.0.0.1:8080/", true},
                    UrlCase{"https://[\\:\\:1]/*", "https://[0:0::1]/a", true},
                    UrlCase{"http{s}?://localhost:47443/*", "http://localhost:47443/", true},
                    UrlCase{"data:*", "data:text/plain,hi", true},
                    UrlCase{"file:///home/*", "file:///home/user/x.html", true}));

struct ErrorCase {
  const char* pattern;
  // Without a value no base is given at all, which is a different case from a base that does not
  // parse, as the first two rows show.
  std::optional<const char*> base_url;
  const char* message_part;
};

// Names each case by its pattern; the default print shows the case's bytes,
// pointers included, so the test names would change from run to run.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.pattern << (c.base_url ? " with a base URL" : "");
}

class CreateError : public testing::TestWithParam<ErrorCase> {};

TEST_P(CreateError, NamesWhatFailed) {
  const ErrorCase& c = GetParam();
  // Wraps the C string in an optional view only when there is one, since building a view from a
  // null pointer is not allowed.
  auto pattern =
      UrlPattern::create(std::string(c.pattern),
                         c.base_url ? std::optional<std::string_view>(*c.base_url) : std::nullopt);
  ASSERT_FALSE(pattern.has_value()) << c.pattern;
  EXPECT_NE(pattern.error().message.find(c.message_part), std::string::npos)
      << pattern.error().message;
}

// The rows fail at different stages: (\m) is a complete group whose content is not a valid regular
// expression, while (a never closes. In :id:id both names are well formed but would fill the same
// group. The port 99999 is above the limit of 65535.
INSTANTIATE_TEST_SUITE_P(
    Errors, CreateError,
    testing::Values(ErrorCase{"/relative/*", std::nullopt, "needs a base URL"},
                    ErrorCase{"/relative/*", "not a url", "invalid base URL"},
                    ErrorCase{"https://example.com/(\\m)", std::nullopt,
                              "invalid regular expression"},
                    ErrorCase{"https://example.com/(a", std::nullopt, "unclosed"},
                    ErrorCase{"https://example.com/:id:id", std::nullopt, "used twice"},
                    ErrorCase{"https://exa mple.com/", std::nullopt, "invalid hostname"},
                    ErrorCase{"https://example.com:99999/", std::nullopt, "invalid port"},
                    ErrorCase{"ht tp://example.com/", std::nullopt, "invalid protocol"}));

TEST(UrlPattern, InitWithBaseUrlArgumentIsAnError) {
  Init init;
  init.pathname = "/a";
  // A separate base URL argument goes only with a constructor string. With an Init it is refused
  // even though the base itself is valid.
  auto pattern = UrlPattern::create(init, "https://example.com");
  ASSERT_FALSE(pattern.has_value());
  EXPECT_NE(pattern.error().message.find("base URL"), std::string::npos);
}

TEST(UrlPattern, ExecReportsGroupsAndInputs) {
  // The '?' after '*' makes that group optional instead of starting the search part. The custom
  // expression \d+ is what makes has_regexp_groups() true; a bare name or wildcard would not.
  auto pattern = UrlPattern::create(std::string("https://:sub.example.com/books/:id(\\d+)/*?"));
  ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
  EXPECT_TRUE(pattern->has_regexp_groups());
  auto result = pattern->exec(std::string("https://shop.example.com/books/42/"));
  ASSERT_TRUE(result.has_value());
  // There are two layers to check: the outer one tells an error from an answer, the inner one a
  // match from no match. Both must hold before the double dereference below.
  ASSERT_TRUE(result->has_value());
  const Result& match = **result;
  EXPECT_EQ(match.hostname.groups.at("sub"), "shop");
  EXPECT_EQ(match.pathname.groups.at("id"), "42");
  ASSERT_EQ(match.inputs.size(), 1u);
  // Inputs can hold more than one type, so std::get also checks that the string was kept as a
  // string.
  EXPECT_EQ(std::get<std::string>(match.inputs[0]), "https://shop.example.com/books/42/");
}

TEST(UrlPattern, ExecWithoutMatchIsEmptyNotAnError) {
  auto pattern = UrlPattern::create(std::string("https://example.com/*"));
  ASSERT_TRUE(pattern.has_value());
  auto result = pattern->exec(std::string("https://other.test/"));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->has_value());
  // Text that is not a URL gives the same empty result as a URL that does not match, so callers
  // cannot tell the two apart from the result.
  auto unparsable = pattern->exec(std::string("not a url"));
  ASSERT_TRUE(unparsable.has_value());
  EXPECT_FALSE(unparsable->has_value());
}

TEST(UrlPattern, IgnoreCaseAppliesToPathSearchAndHashOnly) {
  // Here the '?' follows a plain character and so starts the search part: the pattern has path
  // /Docs/x, search Q and hash H, each differing in case from the URL tested below.
  auto pattern = UrlPattern::create(std::string("https://example.com/Docs/x?Q#H"), std::nullopt,
                                    Options{IgnoreCase::kYes});
  ASSERT_TRUE(pattern.has_value());
  EXPECT_TRUE(pattern->test(parsed("https://example.com/docs/x?q#h")));
  auto sensitive = UrlPattern::create(std::string("https://example.com/Docs/*"));
  ASSERT_TRUE(sensitive.has_value());
  EXPECT_FALSE(sensitive->test(parsed("https://example.com/docs/x")));
}

TEST(UrlPattern, PatternStringsAreCanonical) {
  // Each component is normalised as a URL part would be: the host is lowercased, 443 is the https
  // default and becomes empty, and the space turns into %20. The wildcards stay as they are, and
  // the user name that was left out reads back as "*".
  auto pattern = UrlPattern::create(std::string("https://*.EXAMPLE.com:443/a b/*"));
  ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
  EXPECT_EQ(pattern->protocol(), "https");
  EXPECT_EQ(pattern->hostname(), "*.example.com");
  EXPECT_EQ(pattern->port(), "");
  EXPECT_EQ(pattern->pathname(), "/a%20b/*");
  EXPECT_EQ(pattern->username(), "*");
  EXPECT_FALSE(pattern->has_regexp_groups());
}

TEST(UrlPattern, MovesKeepTheCompiledPattern) {
  auto created = UrlPattern::create(std::string("https://example.com/*"));
  ASSERT_TRUE(created.has_value());
  // The pattern is moved twice, out of the result and then into the vector, so its compiled state
  // must travel along and not depend on the address of the first object. Only the final element is
  // used afterwards.
  UrlPattern moved = std::move(*created);
  std::vector<UrlPattern> patterns;
  patterns.push_back(std::move(moved));
  EXPECT_TRUE(patterns.front().test(parsed("https://example.com/x")));
}

}  // namespace
}  // namespace velmora::urlpattern
