// The table generated from the frontend folder at build time.
#include <gtest/gtest.h>

#include <string>

#include "shell/assets/asset_server.h"
#include "shell/assets/embedded_asset_provider.h"
#include "shell/assets/embedded_assets.h"

namespace velmora::assets {
namespace {

// The start page for the address the build was configured with.
const std::string kStartPage = std::string("<!DOCTYPE html>\r\n") +
                               "<html><head><title>Velmora</title></head>\r\n" +
                               "<body><script>window.location.href='" + VELMORA_APP_ORIGIN +
                               "'</script></body>\r\n" + "</html>\r\n";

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
  EXPECT_EQ(std::string(page->begin(), page->end()), kStartPage);
}

TEST(StartPage, IsServedForAnyPath) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  const auto response = serve(provider, "http://velmora.localhost/any/path", VELMORA_APP_ORIGIN,
                              platform::CustomSchemeForm::kHttpLocalhostHost);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers,
            (std::vector<platform::Header>{{"Access-Control-Allow-Origin", VELMORA_APP_ORIGIN},
                                           {"Content-Type", "text/html"}}));
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), kStartPage);
}

}  // namespace
}  // namespace velmora::assets
