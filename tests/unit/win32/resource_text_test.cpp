// The texts of the engine's web-resource calls: which scheme an address
// reaches, the request filters, a response's header block.
#include "platform/win32/webview2/resource_text.h"

#include <gtest/gtest.h>

namespace velmora::platform::win32::wv2 {
namespace {

TEST(ResourceText, SchemeOfAddress) {
  struct Case {
    std::string_view address;
    std::optional<std::string> scheme;
  };
  const Case cases[] = {
      {"http://velmora.localhost/", "velmora"},
      {"http://ipc.localhost/plugin%3Awindow%7Cstart_dragging", "ipc"},
      {"HTTP://IPC.LocalHost/x?y#z", "ipc"},
      {"http://ipc.localhost?x", "ipc"},
      {"http://ipc.localhost", "ipc"},
      {"https://ipc.localhost/", std::nullopt},
      {"http://localhost/", std::nullopt},
      {"http://.localhost/", std::nullopt},
      {"http://ipc.localhost.evil.example/", std::nullopt},
      {"http://evil.example/ipc.localhost/", std::nullopt},
      {"http://user@ipc.localhost/", std::nullopt},
      {"http://ipc.localhost:8080/", std::nullopt},
      {"http://a.ipc.localhost/", std::nullopt},
      {"ipc://localhost/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(scheme_of_address(c.address), c.scheme) << c.address;
}

TEST(ResourceText, FiltersAndHeaders) {
  EXPECT_EQ(scheme_filter("ipc"), "http://ipc.localhost/*");
  EXPECT_EQ(header_block({}), "");
  EXPECT_EQ(header_block({{"Content-Type", "text/html"}, {"X-A", "1"}}),
            "Content-Type: text/html\r\nX-A: 1");
  // A line break in a value cannot add a header.
  EXPECT_EQ(header_block({{"X-A", "1\r\nSet-Cookie: a=b"}}), "X-A: 1Set-Cookie: a=b");
  EXPECT_EQ(reason_phrase(200), "OK");
  EXPECT_EQ(reason_phrase(404), "Not Found");
  EXPECT_EQ(reason_phrase(599), "");
}

}  // namespace
}  // namespace velmora::platform::win32::wv2
