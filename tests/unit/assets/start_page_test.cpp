// The start page: how the build writes it from its template, and the table
// generated from the frontend folder.
#include <gtest/gtest.h>

#include <string>

#include "shell/assets/asset_server.h"
#include "shell/assets/embedded_asset_provider.h"
#include "shell/assets/embedded_assets.h"
#include "start_page.h"
#include "support/url/url.h"

namespace velmora::assets {
namespace {

// The template as web/start-page.html.in holds it: LF line ends.
constexpr std::string_view kTemplate =
    "<!DOCTYPE html>\n"
    "<html><head><title>@VELMORA_PRODUCT_NAME@</title></head>\n"
    "<body><script>window.location.href='@VELMORA_APP_ORIGIN@'</script></body>\n"
    "</html>\n";

// The four lines of the page, whose script string holds `script_text`.
std::string page_with(std::string_view script_text) {
  return "<!DOCTYPE html>\r\n"
         "<html><head><title>Velmora</title></head>\r\n"
         "<body><script>window.location.href='" +
         std::string(script_text) + "'</script></body>\r\n" + "</html>\r\n";
}

TEST(StartPageRender, ForwardsToTheSerialisedOriginOfTheParsedAddress) {
  struct Case {
    std::string_view address;
    std::string_view script_text;  // what stands between the quotes
  };
  const Case cases[] = {
      {"https://localhost:47443/", "https://localhost:47443"},
      // Host in lower case, the scheme's default port left out.
      {"https://App.Example:443/", "https://app.example"},
      {"HTTPS://APP.EXAMPLE:8443/", "https://app.example:8443"},
      // A quote is a valid host code point; it must not end the string.
      {"https://it's.example/", "https://it\\'s.example"},
      {"https://a\"b.example/", "https://a\\\"b.example"},
      {"https://b\u00fccher.example/", "https://xn--bcher-kva.example"},
      {"https://[0:0::1]:8443/", "https://[::1]:8443"},
      {"https://0x7f.1/", "https://127.0.0.1"},
      // Credentials, path, query and fragment are not part of an origin.
      {"https://user:secret@app.example/a/b?q=1#top", "https://app.example"},
  };
  for (const auto& c : cases) {
    auto page = start_page::render(kTemplate, {.product_name = "Velmora", .app_url = c.address});
    ASSERT_TRUE(page) << c.address << ": " << page.error().message;
    EXPECT_EQ(*page, page_with(c.script_text)) << c.address;
  }
}

TEST(StartPageRender, RefusesAddressesWithoutAnOrigin) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://exa mple/", "is not a URL"},
      {"/", "is not a URL"},
      {"https://", "is not a URL"},
      {"data:text/html,hello", "has no origin"},
  };
  for (const auto& [address, why] : cases) {
    auto page = start_page::render(kTemplate, {.product_name = "Velmora", .app_url = address});
    ASSERT_FALSE(page) << address;
    EXPECT_NE(page.error().message.find(std::string(address)), std::string::npos)
        << page.error().message;
    EXPECT_NE(page.error().message.find(why), std::string::npos) << page.error().message;
  }
}

TEST(StartPageRender, FillsEveryPlaceholderAndNeedsBoth) {
  const start_page::PageValues values{.product_name = "A <&> B", .app_url = "https://a.example/"};
  auto twice = start_page::render(
      "@VELMORA_PRODUCT_NAME@ @VELMORA_APP_ORIGIN@\r\n"
      "@VELMORA_APP_ORIGIN@ @VELMORA_PRODUCT_NAME@",
      values);
  ASSERT_TRUE(twice) << twice.error().message;
  EXPECT_EQ(*twice,
            "A &lt;&amp;&gt; B https://a.example\r\n"
            "https://a.example A &lt;&amp;&gt; B");

  for (const std::string_view missing : {"@VELMORA_PRODUCT_NAME@", "@VELMORA_APP_ORIGIN@"}) {
    const std::string other = missing == start_page::kProductNamePlaceholder
                                  ? std::string(start_page::kAppOriginPlaceholder)
                                  : std::string(start_page::kProductNamePlaceholder);
    auto page = start_page::render(other, values);
    ASSERT_FALSE(page) << missing;
    EXPECT_NE(page.error().message.find(std::string(missing)), std::string::npos);
  }
}

TEST(StartPageRender, ScriptStringEscapes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain https://a.example:1", "plain https://a.example:1"},
      {"'", "\\'"},
      {"\\", "\\\\"},
      {"\"", "\\\""},
      {"</script><!--", "\\x3C/script\\x3E\\x3C!--"},
      {"a\nb\rc\td\x7f", "a\\x0Ab\\x0Dc\\x09d\\x7F"},
      {std::string_view("\0", 1), "\\x00"},
      {"\u00fc\u2603", "\u00fc\u2603"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(start_page::escape_for_script_string(text), escaped) << text;
  }
}

// The page the build wrote for the address it was configured with.
std::string configured_start_page() {
  auto address = url::parse(VELMORA_APP_URL);
  EXPECT_TRUE(address) << VELMORA_APP_URL;
  return page_with(address ? address->origin() : "");
}

TEST(StartPage, IsTheOnlyEntry) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  const auto entries = provider.iterate();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "/index.html");
  EXPECT_TRUE(provider.policy_hashes("/index.html").empty());
}

TEST(StartPage, HasExactlyTheFourLines) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  const auto page = provider.get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(std::string(page->begin(), page->end()), configured_start_page());
}

TEST(StartPage, IsServedForAnyPath) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  const std::string origin = url::parse(VELMORA_APP_URL)->origin();
  const auto response = serve(provider, "http://velmora.localhost/any/path", origin,
                              platform::CustomSchemeForm::kHttpLocalhostHost);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers,
            (std::vector<platform::Header>{{"Access-Control-Allow-Origin", origin},
                                           {"Content-Type", "text/html"}}));
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), configured_start_page());
}

}  // namespace
}  // namespace velmora::assets
