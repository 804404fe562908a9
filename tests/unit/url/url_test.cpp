// Our own edge cases of the URL facility; the WPT suites under
// tests/conformance/url cover the standard's behaviour at large.
#include "support/url/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "conformance/url/exact_buffer.h"

namespace velmora::url {
namespace {

using testing::ExactBuffer;

// Parses from a private copy that is destroyed on return, so callers that read the record
// afterwards also check that it does not depend on the input's storage. A null base means the
// input must be absolute.
Expected<Url, ParseError> parse_copy(std::string_view input, const Url* base = nullptr) {
  const ExactBuffer copy(input);
  return parse(copy.view(), base);
}

// One input that must fail, with a fragment of the error text to look for. Since an empty base
// stands for no base, this table cannot express parsing against an empty base string.
struct FailureCase {
  std::string_view input;
  std::string_view base;  // empty: no base
  std::string_view message_part;
};

TEST(UrlParse, FailuresNameWhatFailed) {
  const FailureCase cases[] = {
      {"/path", "", "relative URL without a base URL"},
      {"#frag", "", "relative URL without a base URL"},
      {"x", "mailto:someone", "base URL with an opaque path"},
      {"x", "not a URL", "base URL is invalid: relative URL without a base URL"},
      {"http://exa mple.com/", "", "forbidden code point"},
      {"http://a%00b/", "", "forbidden code point"},
      {"sc://a<b/", "", "host \"a<b\" contains a forbidden code point"},
      {"http://1.2.3.256/", "", "IPv4 address is out of range"},
      {"http://256.1.1.1/", "", "IPv4 address part is greater than 255"},
      {"http://1.2.3.4.5/", "", "more than four parts"},
      {"http://1.2.3.09/", "", "\"09\" is not a number"},
      {"http://[::1/", "", "IPv6 host lacks its ']'"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "", "IPv6 address has too many pieces"},
      {"http://[1::2::3]/", "", "more than one '::'"},
      {"http://[::1.2.3]/", "", "IPv4 part of an IPv6 address has too few parts"},
      {"http://host:65536/", "", "port 65536 is out of range"},
      {"http://host:99999999999999999999/", "", "is out of range"},
      {"http://host:12a/", "", "port contains a non-digit"},
      {"http://user@/", "", "credentials but no host"},
      {"http://:80/", "", "port but no host"},
      {"http:///", "", "empty host"},
      {"http://xn--a.\xC3\x9F/", "", "not a valid IDNA name"},
      {"http://a\xE2\x80\x8D"
       "b/",
       "", "not a valid IDNA name"},  // a lone ZERO WIDTH JOINER
  };
  for (const FailureCase& c : cases) {
    const ExactBuffer input(c.input);
    const ExactBuffer base(c.base);
    // The base goes in as text, so a bad base is reported by this same call, with its own cause
    // after "base URL is invalid:".
    const auto result = c.base.empty() ? parse(input.view()) : parse(input.view(), base.view());
    // Stops at the first input that parses, because the check below reads error(), which exists
    // only on failure.
    ASSERT_FALSE(result) << c.input << " parsed to " << result->href();
    // Looks for a fragment, not the whole message, so the text around it may change without
    // breaking the table.
    EXPECT_NE(result.error().message.find(c.message_part), std::string::npos)
        << c.input << ": " << result.error().message;
  }
}

struct HostCase {
  std::string_view input;
  std::string_view serialized;
};

TEST(UrlParseHost, SerialisesAddressesInCanonicalForm) {
  const HostCase cases[] = {
      // IPv4 number forms: hex, octal, and fewer than four parts.
      {"0x7f.1", "127.0.0.1"},
      {"017700000001", "127.0.0.1"},
      {"4294967295", "255.255.255.255"},
      {"0x", "0.0.0.0"},
      {"1.2.3.4.", "1.2.3.4"},
      {"%31%32%37.0.0.1", "127.0.0.1"},
      // IPv6 compression: the first longest run of two or more zeros.
      {"[0:0:0:0:0:0:0:1]", "[::1]"},
      {"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"},
      {"[1:0:0:2:0:0:3:4]", "[1::2:0:0:3:4]"},
      {"[1:0:2:3:4:5:6:7]", "[1:0:2:3:4:5:6:7]"},
      {"[0:0:0:0:0:0:0:0]", "[::]"},
      {"[::FFFF:192.168.0.1]", "[::ffff:c0a8:1]"},
      {"[0001:0DB8::]", "[1:db8::]"},
      // Domains: ASCII is only lowercased; other text goes through UTS #46.
      {"EXAMPLE.com", "example.com"},
      {"a..b", "a..b"},
      {"xn--a", "xn--a"},
      {"B\xC3\xBC"
       "cher.de",
       "xn--bcher-kva.de"},
      {"\xEF\xBC\xA1.com", "a.com"},  // FULLWIDTH LATIN CAPITAL LETTER A
  };
  for (const HostCase& c : cases) {
    const ExactBuffer input(c.input);
    // Calls the host parser directly with the mode for special schemes, where percent-decoding,
    // IDNA and IPv4 detection apply.
    const auto host = parse_host(input.view(), /*is_opaque=*/false);
    ASSERT_TRUE(host) << c.input << ": " << host.error().message;
    EXPECT_EQ(*host, c.serialized) << c.input;
  }
}

TEST(UrlParseHost, RejectsWhatNoHostCanBe) {
  // 4294967296 and 0x100000000 are both 2^32, one past the largest address. In foo.0x and foo.09
  // the last label looks like a number, so the whole host is read as IPv4 and fails. In
  // ex%61mple%25.com the %61 is a harmless 'a', but %25 decodes to a forbidden '%'. The byte from
  // %FF is not UTF-8 and becomes U+FFFD, which no domain may hold.
  for (const std::string_view input : {"4294967296", "0x100000000", "1.2.3.4.5", "foo.0x", "foo.09",
                                       "ex%61mple%25.com", "", "[1:2]", "a%FFb"}) {
    const ExactBuffer copy(input);
    EXPECT_FALSE(parse_host(copy.view(), false)) << input;
  }
}

TEST(UrlParseHost, OpaqueHostsKeepTheirCaseAndEncodeNonAscii) {
  // An opaque host is not decoded or lowercased: %41 stays as written instead of turning into 'A',
  // and only the two bytes of é are escaped.
  const auto host = parse_host("Ex%41mple\xC3\xA9", /*is_opaque=*/true);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, "Ex%41mple%C3%A9");
}

struct DecodeCase {
  std::string_view input;
  std::string_view decoded;
};

TEST(UrlPercentDecode, InvalidUtf8BecomesReplacementCharacters) {
  // A '%' without two hex digits after it is plain text and passes through. Decoding to bytes
  // comes first and UTF-8 repair second, so %E2%82A first gives E2 82 'A'; the cut-off pair then
  // becomes one U+FFFD and the 'A' survives.
  const DecodeCase cases[] = {
      {"%41%62c", "Abc"},
      {"%C3%A9", "\xC3\xA9"},
      {"%", "%"},
      {"%2", "%2"},
      {"%zz%4", "%zz%4"},
      {"%FF", "\xEF\xBF\xBD"},
      {"%E2%82", "\xEF\xBF\xBD"},  // truncated: one replacement
      {"%E2%82A",
       "\xEF\xBF\xBD"
       "A"},                                   // the byte after a broken sequence stays
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // surrogate
      {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"%F0%9F%92%A9", "\xF0\x9F\x92\xA9"},
      {"%EF%BB%BFx", "\xEF\xBB\xBFx"},  // a BOM is kept
  };
  for (const DecodeCase& c : cases) {
    const ExactBuffer input(c.input);
    EXPECT_EQ(percent_decode_to_utf8(input.view()), c.decoded) << c.input;
  }
  // The byte-level function does no UTF-8 repair, so 0xFF comes back raw. The expected string
  // needs its explicit length, or it would end at the NUL.
  EXPECT_EQ(percent_decode("%FF%00"), std::string("\xFF\0", 2));
}

struct EncodeCase {
  std::string_view input;
  EncodeSet set;
  bool space_as_plus;
  std::string_view encoded;
};

TEST(UrlPercentEncode, EachSetEncodesItsOwnCodePoints) {
  // Cases come in contrasting groups: the apostrophe is escaped in the special query set but not
  // in the plain one, and braces are escaped in a path but not in a fragment. Only the component
  // case has a '%' in its input, and it expects %25. The form case turns a space into '+' and
  // escapes '~', which many other encoders leave alone.
  const EncodeCase cases[] = {
      {"a b\"#<>`{}", EncodeSet::kFragment, false, "a%20b%22#%3C%3E%60{}"},
      {"'#", EncodeSet::kQuery, false, "'%23"},
      {"'#", EncodeSet::kSpecialQuery, false, "%27%23"},
      {"?^{}/", EncodeSet::kPath, false, "%3F%5E%7B%7D/"},
      {"@:/;=[]|", EncodeSet::kUserinfo, false, "%40%3A%2F%3B%3D%5B%5D%7C"},
      {"$%&+,", EncodeSet::kComponent, false, "%24%25%26%2B%2C"},
      {"a b*-._~!", EncodeSet::kApplicationXWwwFormUrlencoded, true, "a+b*-._%7E%21"},
      {"\x7F\xC3\xA9", EncodeSet::kC0Control, false, "%7F%C3%A9"},
  };
  for (const EncodeCase& c : cases) {
    // Passes space_as_plus separately from the set, since the choice of '+' over %20 is an
    // argument of its own.
    EXPECT_EQ(percent_encode(c.input, c.set, c.space_as_plus), c.encoded) << c.input;
  }
}

TEST(UrlStateOverride, ReturnWithoutFailureLeavesTheUrlAsItWas) {
  // The user name and port matter: a file URL can hold neither, which is what makes the switch to
  // "file:" below a silent no-op.
  auto url = parse("http://user@host:8080/p");
  ASSERT_TRUE(url);
  // A full copy of the record, so that the comparisons below also catch a field changed halfway
  // through a refused override. They must run before the kHost call, the first one that is meant
  // to change the URL.
  const Url before = *url;
  // Special to non-special, and to "file" with credentials: a silent return.
  EXPECT_TRUE(basic_parse_with_override("foo:", *url, State::kSchemeStart));
  EXPECT_TRUE(basic_parse_with_override("file:", *url, State::kSchemeStart));
  EXPECT_EQ(*url, before);
  // A port that does not start with a digit is a failure.
  EXPECT_FALSE(basic_parse_with_override("x1", *url, State::kPort));
  EXPECT_EQ(*url, before);
  // The hostname state refuses a port; the host state takes it.
  EXPECT_FALSE(basic_parse_with_override("other:1", *url, State::kHostname));
  // One call replaces both host and port, 8080 giving way to 1, while the user name and path stay.
  EXPECT_TRUE(basic_parse_with_override("other:1", *url, State::kHost));
  EXPECT_EQ(url->href(), "http://user@other:1/p");
}

TEST(UrlStateOverride, SchemeChangeDropsThePortThatBecomesDefault) {
  auto url = parse("http://host:443/");
  ASSERT_TRUE(url);
  // Port 443 is kept under http, whose default is 80. Once the scheme is https it equals the
  // default and must become null, both in the record and in href().
  set_protocol(*url, "https");
  EXPECT_EQ(url->href(), "https://host/");
  EXPECT_FALSE(url->port.has_value());
}

// Inputs on both sides of the boundary of the parser's fast path for plain
// absolute URLs of special schemes. A tab after the first byte sends the same
// input through the state machine alone, which must give the same record.
TEST(UrlParse, FastPathAndStateMachineAgree) {
  struct Case {
    std::string_view input;
    std::string_view href;  // empty: failure
  };
  // Some results take several steps. In example.com:0443 the port reads as 443, the https default,
  // and is dropped. The host example.1 ends in a number, so it is taken for IPv4 and fails. In
  // /a/../C|/.. the first ".." removes a, C| is then the first segment and becomes C:, and the
  // last ".." may not remove a drive letter. In /a/C| the drive form is not first, so it stays as
  // it is.
  const Case cases[] = {
      {"https://example.com:8080/a/b?q=1#f", "https://example.com:8080/a/b?q=1#f"},
      {"HTTP://Example.COM/A", "http://example.com/A"},
      {"http://example.com", "http://example.com/"},
      {"http://example.com?q", "http://example.com/?q"},
      {"http://example.com#f", "http://example.com/#f"},
      {"http://example.com/a/", "http://example.com/a/"},
      {"http://example.com//", "http://example.com//"},
      {"http://example.com:80/", "http://example.com/"},
      {"https://example.com:0443/", "https://example.com/"},
      {"ws://example.com:443/", "ws://example.com:443/"},
      {"http://example.com:/", "http://example.com/"},
      {"http://example.com:65535/", "http://example.com:65535/"},
      {"http://example.com:65536/", ""},
      {"http://example.com:8a/", ""},
      {"http://:80/", ""},
      {"http:///example.com/", "http://example.com/"},
      {"http:example.com/", "http://example.com/"},
      {"http://user:pw@example.com/", "http://user:pw@example.com/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://example.1/", ""},
      {"http://[::1]/", "http://[::1]/"},
      {"http://ex%41mple.com/", "http://example.com/"},
      {"http://example.com\\a\\b", "http://example.com/a/b"},
      {"http://example.com/a/./b/../c", "http://example.com/a/c"},
      {"http://example.com/a/%2E/b/%2e%2E", "http://example.com/a/"},
      {"http://example.com/a.b/.c/..d", "http://example.com/a.b/.c/..d"},
      {"http://example.com/a b/\xC3\xA9^", "http://example.com/a%20b/%C3%A9%5E"},
      {"http://example.com/%zz%20", "http://example.com/%zz%20"},
      {"http://example.com/?a'b c", "http://example.com/?a%27b%20c"},
      {"http://example.com/?a\\b#c`d\\e", "http://example.com/?a\\b#c%60d\\e"},
      {"http://example.com/#a#b", "http://example.com/#a#b"},
      {"file://host/x", "file://host/x"},
      {"FILE:///tmp/x?q#f", "file:///tmp/x?q#f"},
      {"file://", "file:///"},
      {"file://?q", "file:///?q"},
      {"file://LocalHost/x", "file:///x"},
      {"file://1.2.3.4/x", "file://1.2.3.4/x"},
      {"file://host:1/x", ""},
      {"file:///C|/x", "file:///C:/x"},
      {"file://host/c|", "file://host/c:"},
      {"file:///a/C|", "file:///a/C|"},
      {"file:///a/../C|/..", "file:///C:/"},
      {"file:/x", "file:///x"},
      {"httpx://Host/a/../b", "httpx://Host/b"},
  };
  for (const Case& c : cases) {
    const auto url = parse_copy(c.input);
    std::string tabbed(c.input.substr(0, 1));
    tabbed.push_back('\t');
    tabbed.append(c.input.substr(1));
    const auto slow = parse_copy(tabbed);
    // Both routes must refuse a bad input; a failure on one side only would mean that the fast
    // path accepts a different set of URLs.
    if (c.href.empty()) {
      EXPECT_FALSE(url) << c.input;
      EXPECT_FALSE(slow) << c.input;
      continue;
    }
    ASSERT_TRUE(url) << c.input;
    ASSERT_TRUE(slow) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input;
    // Compares the records and not just their text, since two records can serialise alike and
    // still differ in a field.
    EXPECT_EQ(*url, *slow) << c.input;
  }
}

TEST(UrlRecord, SerialisationKeepsAPathThatLooksLikeAHost) {
  // "/." keeps an empty first segment from reading as an authority.
  auto url = parse("web+demo:/.//not-a-host/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "web+demo:/.//not-a-host/");
  // The "/." belongs to href() only and is no part of the stored path.
  EXPECT_EQ(url->pathname(), "//not-a-host/");
  // Parsing the output again must give an equal record, which is the property the prefix protects.
  const auto reparsed = parse(url->href());
  ASSERT_TRUE(reparsed);
  EXPECT_EQ(*reparsed, *url);
}

TEST(UrlRecord, OriginOfBlobUrlsIsTheirPathsOrigin) {
  struct Case {
    std::string_view input;
    std::string_view origin;
  };
  for (const Case& c : {Case{"blob:https://a.example:8443/x", "https://a.example:8443"},
                        Case{"blob:file:///x", "null"}, Case{"blob:bad", "null"},
                        Case{"file:///x", "null"}, Case{"ws://h:80/", "ws://h"}}) {
    const auto url = parse_copy(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
  }
}

TEST(UrlSchemes, SpecialSchemesAndDefaultPorts) {
  struct Case {
    std::string_view scheme;
    bool special;
    std::optional<std::uint16_t> port;
  };
  // Lookup is case-sensitive, so "HTTP" is not special; callers must pass a lowercase scheme. A
  // missing port does not imply a non-special scheme, as "file" is special and has none.
  for (const Case& c : {Case{"http", true, 80}, Case{"https", true, 443}, Case{"ws", true, 80},
                        Case{"wss", true, 443}, Case{"ftp", true, 21},
                        Case{"file", true, std::nullopt}, Case{"HTTP", false, std::nullopt},
                        Case{"gopher", false, std::nullopt}, Case{"", false, std::nullopt}}) {
    EXPECT_EQ(is_special_scheme(c.scheme), c.special) << c.scheme;
    EXPECT_EQ(default_port(c.scheme), c.port) << c.scheme;
  }
}

}  // namespace
}  // namespace velmora::url
