/*
 * Feeds requests to parse_ipc_request and compares the outcome with exact error texts or parsed
 * fields. Cases start from valid_request(), which parses as it stands, and change one part through
 * set_header, remove_header or a direct assignment, so an unexpected result points at that part.
 * Failures that need one change sit in a parameter table; the order of checks, command decoding,
 * body types and size limits have tests of their own. The limit tests put a request exactly at the
 * limit next to one just past it. The last test replaces the ready body with a callback and
 * records when it is called.
 */
#include "shell/bridge/ipc_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "nested_json.h"

namespace velmora::bridge {
namespace {

using platform::Header;
using platform::SchemeRequest;

// Copies the characters unchanged, one byte each. A string literal passed here ends at its first
// NUL, because the view is built from its length.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A well-formed request; each case changes one thing.
SchemeRequest valid_request() {
  SchemeRequest request;
  request.method = "POST";
  // The command travels percent-encoded: %3A is ':' and %7C is '|', so this path decodes to
  // plugin:opener|open_url.
  request.uri = "ipc://localhost/plugin%3Aopener%7Copen_url";
  // The two ids sit at the ends of the accepted range, 4294967295 being the largest unsigned
  // 32-bit value and 0 the smallest.
  request.headers = {{"Content-Type", "application/json"},
                     {"x-velmora-invoke-key", "k3y.of:twenty/chars!"},
                     {"Origin", "https://localhost:47443"},
                     {"x-velmora-callback", "4294967295"},
                     {"x-velmora-error", "0"}};
  request.body = bytes(R"({"url":"https://example.com/"})");
  return request;
}

// Drops each header whose name equals the given one exactly, case included, and does nothing when
// there is none. Names must therefore be spelled as in valid_request().
void remove_header(SchemeRequest& request, std::string_view name) {
  std::erase_if(request.headers, [&](const Header& h) { return h.name == name; });
}

// Removing first keeps the name unique, so the parser cannot pick up the old value. The new header
// goes to the end of the list. The name must not point into this request's own headers, since the
// removal would destroy the text before it is copied.
void set_header(SchemeRequest& request, std::string_view name, std::string value) {
  remove_header(request, name);
  request.headers.push_back({std::string(name), std::move(value)});
}

// One way to break a valid request, with the exact message expected for it.
struct FailureCase {
  // Also becomes the test's name once its spaces and punctuation are replaced, so it must stay
  // unique after that step.
  const char* what;
  // Runs on a fresh valid_request(), so cases cannot affect one another.
  std::function<void(SchemeRequest&)> change;
  std::string text;
};

class IpcRequestFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(IpcRequestFailure, FailsWithItsText) {
  SchemeRequest request = valid_request();
  GetParam().change(request);
  auto parsed = parse_ipc_request(request);
  // Stops the test if parsing succeeded, since the next line reads the error.
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message, GetParam().text);
}

// The id cases pin down how strict the number is: 4294967296 is one past the maximum, and a sign,
// a 0x prefix, a trailing space or an empty value are all refused. An unsupported content type is
// reported in lower case without its parameters, so "Text/Plain; charset=utf-8" gives text/plain.
// The last text is the JSON library's own message: the body {"url": has 7 characters, so its end
// is met at column 8. A library that words its errors differently would change that case.
INSTANTIATE_TEST_SUITE_P(
    EveryFailure, IpcRequestFailure,
    ::testing::Values(
        FailureCase{"unparsable content type",
                    [](SchemeRequest& r) { set_header(r, "Content-Type", "json"); },
                    "unknown content type"},
        FailureCase{"content type with an empty subtype",
                    [](SchemeRequest& r) { set_header(r, "Content-Type", "text/;x=y"); },
                    "unknown content type"},
        FailureCase{"missing invoke key",
                    [](SchemeRequest& r) { remove_header(r, "x-velmora-invoke-key"); },
                    "missing x-velmora-invoke-key header"},
        FailureCase{"invoke key that is not header text",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-invoke-key", "k\xC3\xA9y"); },
                    "x-velmora-invoke-key header value must be a string"},
        FailureCase{"missing Origin", [](SchemeRequest& r) { remove_header(r, "Origin"); },
                    "missing Origin header"},
        FailureCase{"Origin that is not header text",
                    [](SchemeRequest& r) { set_header(r, "Origin", "https://\x01x"); },
                    "Origin header value must be a string"},
        FailureCase{"opaque Origin", [](SchemeRequest& r) { set_header(r, "Origin", "null"); },
                    "Origin header is not a valid URL"},
        FailureCase{"missing callback id",
                    [](SchemeRequest& r) { remove_header(r, "x-velmora-callback"); },
                    "missing x-velmora-callback header"},
        FailureCase{"callback id that is not header text",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-callback", "1\x7F"); },
                    "x-velmora-callback header value must be a string"},
        FailureCase{"negative callback id",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-callback", "-1"); },
                    "x-velmora-callback header value must be an unsigned 32-bit number"},
        FailureCase{"callback id past 32 bits",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-callback", "4294967296"); },
                    "x-velmora-callback header value must be an unsigned 32-bit number"},
        FailureCase{"empty callback id",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-callback", ""); },
                    "x-velmora-callback header value must be an unsigned 32-bit number"},
        FailureCase{"callback id with trailing text",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-callback", "12 "); },
                    "x-velmora-callback header value must be an unsigned 32-bit number"},
        FailureCase{"missing error id",
                    [](SchemeRequest& r) { remove_header(r, "x-velmora-error"); },
                    "missing x-velmora-error header"},
        FailureCase{"error id that is not header text",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-error", "\n"); },
                    "x-velmora-error header value must be a string"},
        FailureCase{"error id that is not a number",
                    [](SchemeRequest& r) { set_header(r, "x-velmora-error", "0x10"); },
                    "x-velmora-error header value must be an unsigned 32-bit number"},
        FailureCase{"unsupported content type",
                    [](SchemeRequest& r) { set_header(r, "Content-Type", "text/html"); },
                    "content type text/html is not implemented"},
        FailureCase{
            "unsupported content type with parameters, in upper case",
            [](SchemeRequest& r) { set_header(r, "Content-Type", "Text/Plain; charset=utf-8"); },
            "content type text/plain is not implemented"},
        FailureCase{"truncated JSON body", [](SchemeRequest& r) { r.body = bytes("{\"url\":"); },
                    "[json.exception.parse_error.101] parse error at line 1, column 8: syntax "
                    "error while parsing value - unexpected end of input; expected '[', '{', or "
                    "a literal"}),
    [](const auto& param_info) {
      // GoogleTest accepts only letters, digits and underscores in a parameterized test name, so
      // "callback id past 32 bits" becomes callback_id_past_32_bits.
      std::string name = param_info.param.what;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The first failure in the order of the fields wins.
TEST(IpcRequest, ReportsTheFirstFailureInFieldOrder) {
  SchemeRequest request = valid_request();
  // This type parses but is not supported. It stays in place through all three checks, which shows
  // that a missing header is reported before an unsupported type.
  set_header(request, "Content-Type", "text/html");
  remove_header(request, "x-velmora-error");
  remove_header(request, "Origin");
  remove_header(request, "x-velmora-invoke-key");
  EXPECT_EQ(parse_ipc_request(request).error().message, "missing x-velmora-invoke-key header");
  // Repairing the reported header uncovers the next failure: first the key, then Origin, then the
  // error id. Restoring a header at the end of the list also shows that the order comes from the
  // parser and not from the header positions.
  set_header(request, "x-velmora-invoke-key", "key");
  EXPECT_EQ(parse_ipc_request(request).error().message, "missing Origin header");
  set_header(request, "Origin", "https://localhost:47443");
  EXPECT_EQ(parse_ipc_request(request).error().message, "missing x-velmora-error header");
}

TEST(IpcRequest, ReadsEveryField) {
  auto parsed = parse_ipc_request(valid_request());
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->request.command_key, "plugin:opener|open_url");
  EXPECT_EQ(parsed->envelope.invoke_key, "k3y.of:twenty/chars!");
  // The Origin has no path, but the parsed URL is written with one, hence the slash at the end.
  EXPECT_EQ(parsed->request.page_url.href(), "https://localhost:47443/");
  EXPECT_EQ(parsed->envelope.callback, 4294967295u);
  EXPECT_EQ(parsed->envelope.error, 0u);
  // std::get throws if the body was kept as raw bytes, so this also checks that the JSON
  // alternative was chosen.
  EXPECT_EQ(std::get<nlohmann::json>(parsed->request.body),
            nlohmann::json({{"url", "https://example.com/"}}));
  acl::RequestHeaders headers;
  // The whole list is expected back, in the order sent and with names and values as written,
  // including headers the parser has already used.
  for (const Header& header : valid_request().headers)
    headers.emplace_back(header.name, header.value);
  EXPECT_EQ(parsed->request.headers, headers);
  // The labels are the bound web view's, filled in after the parse.
  EXPECT_EQ(parsed->request.window_label, "");
  EXPECT_EQ(parsed->request.webview_label, "");
}

TEST(IpcRequest, HeaderNamesAreMatchedWithoutRegardToCase) {
  SchemeRequest request = valid_request();
  for (Header& header : request.headers) {
    // Only the names are changed. The values stay as they were because the invoke key has to come
    // through exactly.
    for (char& c : header.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_TRUE(parse_ipc_request(request));
}

struct CommandCase {
  std::string uri;
  std::string command;
};

// The path is cut out before it is decoded: in a%2Fb?query#hash the query and fragment go first,
// then %2F turns into a slash inside the command. The semicolon rule also looks at the undecoded
// path, so ".;" gives "." while ".%3B" keeps its semicolon and gives ".;". A missing path and a
// lone slash both give an empty command, which is a successful parse here.
TEST(IpcRequest, CommandIsThePercentDecodedPath) {
  const std::vector<CommandCase> cases = {
      {"ipc://localhost/plugin%3Awindow%7Cstart_dragging", "plugin:window|start_dragging"},
      {"http://ipc.localhost/greet", "greet"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
      {"ipc://localhost/a%2Fb?query#hash", "a/b"},
      {"ipc://localhost/%E2%9C%93", "\xE2\x9C\x93"},
      // Invalid UTF-8 becomes U+FFFD.
      {"ipc://localhost/x%FFy", "x\xEF\xBF\xBDy"},
      // Engines remove the segments "." and ".."; the transport sends those
      // commands with a ';' after the dots. Only there is a ';' dropped.
      {"ipc://localhost/.;", "."},
      {"http://ipc.localhost/..;", ".."},
      {"ipc://localhost/...;", "...;"},
      {"ipc://localhost/.%3B", ".;"},
      {"ipc://localhost/a;", "a;"},
  };
  for (const CommandCase& c : cases) {
    SchemeRequest request = valid_request();
    request.uri = c.uri;
    auto parsed = parse_ipc_request(request);
    ASSERT_TRUE(parsed) << c.uri;
    EXPECT_EQ(parsed->request.command_key, c.command) << c.uri;
  }
}

// A body and its optional type. The alternative held by the expected value says whether JSON or
// raw bytes must come out.
struct BodyCase {
  std::optional<std::string> content_type;  // none: no header
  std::string body;
  acl::RequestBody expected;
};

// An empty JSON body reads as an empty object, which differs from the text null. Without a content
// type the bytes are kept as they are, even when there are none. The type is matched after
// trimming and without regard to case or parameters.
TEST(IpcRequest, BodyFollowsTheContentType) {
  const std::vector<BodyCase> cases = {
      {"application/json", "", nlohmann::json::object()},
      {"application/json; charset=utf-8", "[1,2]", nlohmann::json::array({1, 2})},
      {" APPLICATION/JSON ", "null", nlohmann::json(nullptr)},
      {"application/octet-stream", "\x01\x02", bytes("\x01\x02")},
      {std::nullopt, "raw", bytes("raw")},
      {std::nullopt, "", std::vector<std::uint8_t>{}},
  };
  for (const BodyCase& c : cases) {
    SchemeRequest request = valid_request();
    remove_header(request, "Content-Type");
    if (c.content_type) request.headers.push_back({"Content-Type", *c.content_type});
    request.body = bytes(c.body);
    auto parsed = parse_ipc_request(request);
    ASSERT_TRUE(parsed) << c.content_type.value_or("(none)") << ": " << parsed.error().message;
    // The comparison covers the kind of body as well as its content, so an empty byte list does
    // not pass for an empty object.
    EXPECT_EQ(parsed->request.body, c.expected) << c.content_type.value_or("(none)");
  }
}

constexpr std::string_view kTooDeep =
    "request body nests arrays and objects deeper than 256 levels";

// The innermost 1 of the object form is not a level. A million levels also exceed the limit of
// 500,000 values, yet the nesting message is expected, so depth has to be noticed first: level 257
// is reached long before that many values are counted.
TEST(IpcRequest, JsonBodiesNestUpTo256Levels) {
  for (const bool objects : {false, true}) {
    for (const std::size_t depth : {std::size_t{1'000'000}, std::size_t{257}}) {
      SchemeRequest request = valid_request();
      request.body = bytes(testing::nested_json(depth, objects));
      auto parsed = parse_ipc_request(std::move(request));
      ASSERT_FALSE(parsed) << depth;
      EXPECT_EQ(parsed.error().message, kTooDeep) << depth;
    }
    SchemeRequest request = valid_request();
    request.body = bytes(testing::nested_json(256, objects));
    auto parsed = parse_ipc_request(std::move(request));
    ASSERT_TRUE(parsed) << parsed.error().message;
    // dump() writes no spaces and neither does nested_json, so the texts match exactly if no level
    // was lost.
    EXPECT_EQ(std::get<nlohmann::json>(parsed->request.body).dump(),
              testing::nested_json(256, objects));
  }
}

// Arrays, objects, member names and scalars each count as one value;
// brackets, commas and colons inside strings are text. 500,000 is the limit.
TEST(IpcRequest, JsonBodiesHoldUpTo500000Values) {
  // Each item is followed by a comma and the last comma is overwritten with the closing bracket:
  // two items of 7 give [7,7]. The count must be at least 1, or the opening bracket would be
  // overwritten instead.
  const auto array_of = [](std::size_t count, std::string_view item) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text.append(item).append(",");
    text.back() = ']';
    return text;
  };
  struct Case {
    std::string name;
    std::string body;
    bool accepted;
  };
  // The outer array counts too, so 499,999 numbers make exactly 500,000 values. An object with one
  // member counts as three, itself, the name and the value: 166,666 of them give 499,999 with the
  // array, and 166,667 give 500,002.
  const std::vector<Case> cases = {
      {"array and 499,999 numbers", array_of(499'999, "-1.5e3"), true},
      {"array and 500,000 numbers", array_of(500'000, "7"), false},
      {"array and 499,999 texts of brackets", array_of(499'999, R"("[{,:\"]}")"), true},
      {"array and 166,666 objects of one member", array_of(166'666, R"({"a":true})"), true},
      {"array and 166,667 objects of one member", array_of(166'667, R"({ "a" : null })"), false},
      {"500,001 empty arrays", "[" + array_of(500'000, "[]").substr(1), false},
  };
  for (const Case& c : cases) {
    SchemeRequest request = valid_request();
    request.body = bytes(c.body);
    auto parsed = parse_ipc_request(std::move(request));
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.name;
    // The error is read only when there is one. A wrongly accepted body has already failed the
    // check above, and the remaining cases still run.
    if (!c.accepted && !parsed) {
      EXPECT_EQ(parsed.error().message, "request holds more than 500000 JSON values") << c.name;
    }
  }
}

TEST(IpcRequest, BodiesUpTo16MiBAreRead) {
  const std::size_t limit = 16u * 1024 * 1024;
  for (const char* type : {"application/octet-stream", "application/json"}) {
    SchemeRequest request = valid_request();
    set_header(request, "Content-Type", type);
    // A 1 followed by spaces is a valid JSON number with trailing whitespace, so the same bytes
    // suit both content types and only the size decides.
    request.body.assign(limit, ' ');
    request.body.front() = '1';
    auto parsed = parse_ipc_request(request);
    ASSERT_TRUE(parsed) << type << ": " << parsed.error().message;
    request.body.assign(limit + 1, ' ');
    request.body.front() = '1';
    auto over = parse_ipc_request(request);
    ASSERT_FALSE(over) << type;
    EXPECT_EQ(over.error().message, "request is larger than 16777216 bytes") << type;
  }
}

// A body the backend left unread is read only after every header passed,
// and only as far as the limit and one byte more.
TEST(IpcRequest, UnreadBodiesAreReadLastAndOnlyToTheLimit) {
  std::vector<std::size_t> reads;
  // Stands in for a backend with a 90,000,000-byte body: it records how much was asked for and
  // returns that much, up to its size.
  const auto reader = [&reads](std::size_t max_bytes) {
    reads.push_back(max_bytes);
    return std::vector<std::uint8_t>(std::min<std::size_t>(max_bytes, 90'000'000), '7');
  };
  SchemeRequest bad_ids = valid_request();
  remove_header(bad_ids, "x-velmora-error");
  bad_ids.read_body = reader;
  EXPECT_FALSE(parse_ipc_request(std::move(bad_ids)));
  SchemeRequest bad_type = valid_request();
  set_header(bad_type, "Content-Type", "text/html");
  bad_type.read_body = reader;
  EXPECT_EQ(parse_ipc_request(std::move(bad_type)).error().message,
            "content type text/html is not implemented");
  // Neither the missing error id nor the unsupported type may have touched the reader.
  EXPECT_TRUE(reads.empty());

  SchemeRequest huge = valid_request();
  huge.read_body = reader;
  auto parsed = parse_ipc_request(std::move(huge));
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message, "request is larger than 16777216 bytes");
  // The braces make a list with one element, so this demands a single read of 16,777,217 bytes.
  // The extra byte is what tells a body over the limit from one that just fits.
  EXPECT_EQ(reads, std::vector<std::size_t>{16u * 1024 * 1024 + 1});
}

}  // namespace
}  // namespace velmora::bridge
