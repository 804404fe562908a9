#include "shell/assets/asset_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/assets/embedded_asset_provider.h"
#include "test_table.h"

namespace velmora::assets {
namespace {

using platform::CustomSchemeForm;
using testing::bytes_of;
using testing::StoredFile;
using testing::TestTable;

constexpr std::string_view kOrigin = "https://app.example:8443";
constexpr std::string_view kPage =
    "<!DOCTYPE html>\r\n<html><head><title>T</title></head>\r\n<body></body>\r\n</html>\r\n";

// The scheme's own form and the engine's http form, without the path.
struct Form {
  std::string name;
  CustomSchemeForm form;
  std::string base;
};

const std::vector<Form> kForms{
    {"scheme", CustomSchemeForm::kSchemeLocalhost, "velmora://localhost"},
    {"http", CustomSchemeForm::kHttpLocalhostHost, "http://velmora.localhost"},
    {"https", CustomSchemeForm::kHttpLocalhostHost, "https://velmora.localhost"},
};

std::vector<platform::Header> headers(std::string_view type) {
  return {{"Access-Control-Allow-Origin", std::string(kOrigin)},
          {"Content-Type", std::string(type)}};
}

struct ServeCase {
  std::string name;
  std::string suffix;  // after the form's base; a full URI when absolute is set
  std::uint16_t status;
  std::string type;
  std::string body;
  bool absolute = false;
};

void expect_response(const platform::SchemeResponse& response, const ServeCase& c) {
  EXPECT_EQ(response.status, c.status);
  EXPECT_EQ(response.headers, headers(c.type));
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), c.body);
}

// A table like the program's: the start page alone.
const std::vector<ServeCase> kStartPageCases{
    {"bare_origin", "", 200, "text/html", std::string(kPage)},
    {"bare_origin_slash", "/", 200, "text/html", std::string(kPage)},
    {"index", "/index", 200, "text/html", std::string(kPage)},
    {"index_html", "/index.html", 200, "text/html", std::string(kPage)},
    {"index_html_slash", "/index.html/", 200, "text/html", std::string(kPage)},
    {"percent_encoded", "/%69ndex.html", 200, "text/html", std::string(kPage)},
    {"deep_path", "/a/b/c", 200, "text/html", std::string(kPage)},
    {"query_and_fragment", "/index.html?x=1#top", 200, "text/html", std::string(kPage)},
    {"fragment_with_question_mark", "/a#b?c", 200, "text/html", std::string(kPage)},
    {"svg_path", "/logo.svg", 200, "image/svg+xml", std::string(kPage)},
    {"css_path_sniffed", "/style.css", 200, "text/html", std::string(kPage)},
    {"txt_path_sniffed", "/notes.txt", 200, "text/html", std::string(kPage)},
    {"backslashes", "/a\\b\\..\\", 200, "text/html", std::string(kPage)},
    {"other_origin", "https://example.com/index.html", 200, "text/html", std::string(kPage), true},
    {"other_scheme", "velmora2://localhost/a.svg", 200, "text/html", std::string(kPage), true},
    {"empty_uri", "", 200, "text/html", std::string(kPage), true},
};

// The same requests against a table whose one stream is corrupt.
const std::vector<ServeCase> kCorruptCases{
    {"bare_origin", "", 500, "text/plain", "asset not found: index.html"},
    {"bare_origin_slash", "/", 500, "text/plain", "asset not found: index.html"},
    {"index_html_slash", "/index.html/", 500, "text/plain", "asset not found: index.html"},
    {"percent_encoded", "/%69ndex.html", 500, "text/plain", "asset not found: index.html"},
    {"deep_path", "/a/b/c", 500, "text/plain", "asset not found: a/b/c"},
    {"query", "/a/b?x=1", 500, "text/plain", "asset not found: a/b"},
    {"double_slash", "//a", 500, "text/plain", "asset not found: /a"},
    {"invalid_utf8", "/%FFx", 500, "text/plain", "asset not found: \xEF\xBF\xBDx"},
    {"svg_path", "/logo.svg", 500, "text/plain", "asset not found: logo.svg"},
};

// Several files: the fallback order and the content types.
const std::vector<ServeCase> kSiteCases{
    {"exact", "/docs.html", 200, "text/html", "<p>docs</p>"},
    {"html_suffix", "/docs", 200, "text/html", "<p>docs</p>"},
    {"folder_index", "/guide", 200, "text/html", "<p>guide</p>"},
    {"folder_index_slash", "/guide/", 200, "text/html", "<p>guide</p>"},
    {"javascript", "/app.js", 200, "text/javascript", "let a = 1;"},
    {"dot_segment", "/./app.js", 200, "text/javascript", "let a = 1;"},
    {"dot_dot_kept", "/x/../app.js", 200, "text/html", std::string(kPage)},
    {"json", "/data.json", 200, "application/json", "{\"a\": 1}"},
    {"png_signature", "/data.bin", 200, "image/png", "\x89PNG\r\n\x1A\n"},
    {"bom_is_text_plain", "/bom.css", 200, "text/css",
     "\xEF\xBB\xBF"
     "a{}"},
    {"svg_skips_sniffing", "/drawing.svg", 200, "image/svg+xml", "<svg></svg>"},
    {"no_extension", "/LICENSE", 200, "text/html", "MIT"},
    {"unknown_extension", "/file.weird", 200, "text/html", "x"},
    {"case_sensitive_key", "/APP.JS", 200, "text/html", std::string(kPage)},
    {"missing_falls_back", "/missing.png", 200, "text/html", std::string(kPage)},
};

std::string uri_for(const Form& form, const ServeCase& c) {
  return c.absolute ? c.suffix : form.base + c.suffix;
}

void serve_in_every_form(const AssetProvider& provider, const std::vector<ServeCase>& cases) {
  for (const auto& form : kForms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(form.name + " " + c.name);
      expect_response(serve(provider, uri_for(form, c), kOrigin, form.form), c);
    }
  }
}

TEST(AssetServer, StartPageForEveryPath) {
  const TestTable table = TestTable::compressed({{"/index.html", std::string(kPage)}});
  const EmbeddedAssetProvider provider(table.table());
  serve_in_every_form(provider, kStartPageCases);
}

TEST(AssetServer, CorruptStreamAnswers500WithThePath) {
  auto stream = TestTable::compressed({{"/index.html", std::string(kPage)}}).files()[0].data;
  stream.resize(stream.size() / 2);
  const TestTable table({StoredFile{"/index.html", stream}});
  const EmbeddedAssetProvider provider(table.table());
  serve_in_every_form(provider, kCorruptCases);
}

TEST(AssetServer, FallbackOrderAndContentTypes) {
  const TestTable table = TestTable::compressed({
      {"/index.html", std::string(kPage)},
      {"/docs.html", "<p>docs</p>"},
      {"/guide/index.html", "<p>guide</p>"},
      {"/app.js", "let a = 1;"},
      {"/data.json", "{\"a\": 1}"},
      {"/data.bin", "\x89PNG\r\n\x1A\n"},
      {"/bom.css",
       "\xEF\xBB\xBF"
       "a{}"},
      {"/drawing.svg", "<svg></svg>"},
      {"/LICENSE", "MIT"},
      {"/file.weird", "x"},
  });
  const EmbeddedAssetProvider provider(table.table());
  serve_in_every_form(provider, kSiteCases);
}

// Each engine's prefix is recognised only in its own form's rewrite; the
// scheme's own form is understood by both.
TEST(AssetServer, HttpFormIsOnlyRewrittenForThatEngine) {
  const TestTable table =
      TestTable::compressed({{"/index.html", std::string(kPage)}, {"/app.js", "let a = 1;"}});
  const EmbeddedAssetProvider provider(table.table());
  const auto type_of = [&](std::string_view uri, CustomSchemeForm form) {
    return serve(provider, uri, kOrigin, form).headers[1].value;
  };
  EXPECT_EQ(type_of("http://velmora.localhost/app.js", CustomSchemeForm::kHttpLocalhostHost),
            "text/javascript");
  EXPECT_EQ(type_of("http://velmora.localhost/app.js", CustomSchemeForm::kSchemeLocalhost),
            "text/html");
  EXPECT_EQ(type_of("velmora://localhost/app.js", CustomSchemeForm::kHttpLocalhostHost),
            "text/javascript");
  EXPECT_EQ(type_of("http://velmora.example/app.js", CustomSchemeForm::kHttpLocalhostHost),
            "text/html");
}

}  // namespace
}  // namespace velmora::assets
