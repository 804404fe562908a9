#include "shell/assets/app_local_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::assets {
namespace {

using platform::CustomSchemeForm;

struct OriginCase {
  std::string start_address;
  CustomSchemeForm form;
  bool use_https_scheme;
  std::string expected;
};

class WindowOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(WindowOrigin, FromTheStartAddress) {
  const auto& c = GetParam();
  EXPECT_EQ(window_origin(c.start_address, c.form, c.use_https_scheme), c.expected);
}

constexpr auto kHttpForm = CustomSchemeForm::kHttpLocalhostHost;
constexpr auto kSchemeForm = CustomSchemeForm::kSchemeLocalhost;

INSTANTIATE_TEST_SUITE_P(
    Table, WindowOrigin,
    ::testing::Values(
        OriginCase{"https://localhost:47443/", kHttpForm, false, "https://localhost:47443"},
        OriginCase{"https://app.example/", kHttpForm, false, "https://app.example"},
        OriginCase{"https://app.example/", kSchemeForm, true, "https://app.example"},
        OriginCase{"https://app.example:443/", kHttpForm, false, "https://app.example"},
        OriginCase{"http://app.example:8080/a/b?c#d", kHttpForm, false, "http://app.example:8080"},
        OriginCase{"https://user:pw@APP.example/", kHttpForm, false, "https://app.example"},
        OriginCase{"http://[::1]:3000/", kHttpForm, false, "http://[::1]:3000"},
        OriginCase{"data:text/html,<p>hi</p>", kHttpForm, false, "null"},
        OriginCase{"data:text/html,<p>hi</p>", kSchemeForm, false, "null"},
        OriginCase{"velmora://localhost/index.html", kHttpForm, false, "http://velmora.localhost"},
        OriginCase{"velmora://localhost/index.html", kHttpForm, true, "https://velmora.localhost"},
        OriginCase{"velmora://localhost/index.html", kSchemeForm, false, "velmora://localhost"},
        OriginCase{"file:///tmp/page.html", kHttpForm, false, "http://file.localhost"},
        OriginCase{"file:///tmp/page.html", kSchemeForm, false, "null"},
        OriginCase{"mailto:someone@example.com", kSchemeForm, false, "null"},
        OriginCase{"not a url", kHttpForm, false, "null"}));

struct UrlCase {
  CustomSchemeForm form;
  bool use_https_scheme;
  std::string path;
  std::string expected;
};

class AppLocalUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AppLocalUrl, InTheEnginesForm) {
  const auto& c = GetParam();
  EXPECT_EQ(app_local_url(c.form, c.use_https_scheme, c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppLocalUrl,
    ::testing::Values(UrlCase{kSchemeForm, false, "index.html", "velmora://localhost/index.html"},
                      UrlCase{kSchemeForm, true, "/a/b", "velmora://localhost/a/b"},
                      UrlCase{kHttpForm, false, "index.html",
                              "http://velmora.localhost/index.html"},
                      UrlCase{kHttpForm, true, "", "https://velmora.localhost/"}));

}  // namespace
}  // namespace velmora::assets
