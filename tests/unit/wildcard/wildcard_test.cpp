/*
 * Runs pattern and text pairs through a Pattern object, the free matches function and the
 * quadratic reference, and requires the same answer. A fixed table pins the expected results for
 * all three, then random pairs compare Pattern with the reference, which supplies the expected
 * value there. The last test runs Pattern without the reference, whose row-by-row work would reach
 * about 800 million steps on that input.
 */
#include "support/wildcard/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "wildcard_reference.h"

namespace velmora::wildcard {
namespace {

struct Case {
  std::string pattern;
  std::string text;
  bool expected;
};

TEST(Wildcard, MatchesWholeTexts) {
  const Case cases[] = {
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "xmain", false},
      {"main", "Main", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "any/thing with spaces", true},
      {"**", "", true},
      {"main*", "main", true},
      {"main*", "main-2", true},
      {"*main", "sub-main", true},
      {"*main", "main-2", false},
      {"a*a", "a", false},
      {"a*a", "aa", true},
      {"a*b*a", "aba", true},
      {"a*b*a", "abba", true},
      {"a*b*a", "aab", false},
      {"https://*", "https://example.com/a/b/c", true},
      {"https://*", "http://example.com/", false},
      {"mailto:*", "mailto:someone@example.com", true},
      {"*.example.com/*", "https://app.example.com/x", true},
      {"*.example.com/*", "https://example.com/x", false},
      {"ab*abab*b", "abxababab", true},
      {"ab*abac*b", "ababababac-b", true},
      {"?", "a", false},  // "?" is an ordinary character
      {"[ab]", "a", false},
      {"[ab]", "[ab]", true},
      {"a\\*", "a\\xyz", true},  // no escapes: the backslash is literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " ~ " + c.text);
    // A wrong expectation in the table fails all three checks, while a fault in one matcher fails
    // just its own.
    EXPECT_EQ(Pattern(c.pattern).matches(c.text), c.expected);
    EXPECT_EQ(matches(c.pattern, c.text), c.expected);
    EXPECT_EQ(reference::matches(c.pattern, c.text), c.expected);
  }
}

TEST(Wildcard, AgreesWithTheReferenceOnRandomInputs) {
  // The fixed seed makes a failing round repeat on the next run.
  std::mt19937 rng(7);
  const auto random_text = [&](std::string_view alphabet, std::size_t max) {
    std::string s(rng() % (max + 1), ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    // Two letters and short lengths, zero included, make real matches and near misses frequent.
    const std::string pattern = random_text("ab*", 8);
    const std::string text = random_text("ab", 12);
    ASSERT_EQ(Pattern(pattern).matches(text), reference::matches(pattern, text))
        << pattern << " ~ " << text;
  }
}

TEST(Wildcard, ManyStarsOverALongText) {
  // A backtracking matcher would not finish here (bench/wildcard times it).
  std::string pattern;
  // The finished pattern needs 2000 a's in order and a final b, so 1999 a's before the b fail and
  // 2000 pass.
  for (int i = 0; i < 2000; ++i) pattern += "*a";
  pattern += "*b";
  const std::string text(200000, 'a');
  EXPECT_FALSE(Pattern(pattern).matches(text));
  EXPECT_TRUE(Pattern(pattern).matches(text + "b"));
  EXPECT_FALSE(Pattern(pattern).matches(std::string(1999, 'a') + "b"));
  EXPECT_TRUE(Pattern(pattern).matches(std::string(2000, 'a') + "b"));
}

}  // namespace
}  // namespace velmora::wildcard
