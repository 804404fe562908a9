// The texts of the engine's web-resource calls: which scheme an address
// reaches, the request filters, a response's header block.
#include "platform/win32/webview2/resource_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::platform::win32::wv2 {
namespace {

CustomScheme scheme_at(std::string name, std::string origin) {
  CustomScheme scheme;
  scheme.name = std::move(name);
  scheme.origin = std::move(origin);
  return scheme;
}

// The shell's two schemes at their http-form origins; a page picks the
// address, so look-alike hosts, ports, users and the other scheme of the
// pair must reach neither.
TEST(ResourceText, SchemeForAddress) {
  const std::vector<CustomScheme> schemes = {scheme_at("velmora", "http://velmora.localhost"),
                                             scheme_at("ipc", "http://ipc.localhost")};
  struct Case {
    std::string_view address;
    std::optional<std::string_view> scheme;
  };
  const Case cases[] = {
      {"http://velmora.localhost/", "velmora"},
      {"http://ipc.localhost/plugin%3Awindow%7Cstart_dragging", "ipc"},
      {"HTTP://IPC.LocalHost/x?y#z", "ipc"},
      {"http://ipc.localhost?x", "ipc"},
      {"http://ipc.localhost", "ipc"},
      {"http://ipc.localhost:80/", "ipc"},  // the default port is no port
      {"https://ipc.localhost/", std::nullopt},
      {"http://localhost/", std::nullopt},
      {"http://.localhost/", std::nullopt},
      {"http://ipc.localhost.evil.example/", std::nullopt},
      {"http://evil.example/ipc.localhost/", std::nullopt},
      {"http://user@ipc.localhost/", std::nullopt},
      {"http://:pass@ipc.localhost/", std::nullopt},
      {"http://ipc.localhost:8080/", std::nullopt},
      {"http://a.ipc.localhost/", std::nullopt},
      {"ipc://localhost/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const CustomScheme* found = scheme_for_address(schemes, c.address);
    EXPECT_EQ(found ? std::optional<std::string_view>(found->name) : std::nullopt, c.scheme)
        << c.address;
  }
  // The https form, when the core hands it.
  const std::vector<CustomScheme> https = {scheme_at("velmora", "https://velmora.localhost")};
  EXPECT_NE(scheme_for_address(https, "https://velmora.localhost/index.html"), nullptr);
  EXPECT_EQ(scheme_for_address(https, "http://velmora.localhost/index.html"), nullptr);
}

TEST(ResourceText, FiltersAndHeaders) {
  EXPECT_EQ(scheme_filter(scheme_at("ipc", "http://ipc.localhost")), "http://ipc.localhost/*");
  EXPECT_EQ(header_block({}), "");
  EXPECT_EQ(header_block({{"Content-Type", "text/html"}, {"X-A", "1"}}),
            "Content-Type: text/html\r\nX-A: 1");
  // A line break in a value cannot add a header.
  EXPECT_EQ(header_block({{"X-A", "1\r\nSet-Cookie: a=b"}}), "X-A: 1Set-Cookie: a=b");
  EXPECT_EQ(reason_phrase(200), "OK");
  EXPECT_EQ(reason_phrase(404), "Not Found");
  // Every status the shell answers with, and codes without a phrase of
  // their own: never empty.
  EXPECT_EQ(reason_phrase(405), "Method Not Allowed");
  EXPECT_EQ(reason_phrase(500), "Internal Server Error");
  EXPECT_EQ(reason_phrase(599), "Server Error");
  EXPECT_EQ(reason_phrase(418), "Client Error");
  EXPECT_EQ(reason_phrase(299), "Success");
  EXPECT_EQ(reason_phrase(0), "Server Error");
}

}  // namespace
}  // namespace velmora::platform::win32::wv2
