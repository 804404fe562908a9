/*
 * Checks which page URLs classify_origin takes for the client's own and which for remote ones,
 * under each of the two custom-scheme forms. Each test hands a table to expect_classification,
 * which parses every page, classifies it under the rules for that form and compares the result.
 * The same registered schemes are written differently in the two forms, so a URL that is local in
 * one is remote in the other.
 */
#include "shell/acl/origin.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/scheme_names.h"
#include "test_url.h"

namespace velmora::acl {
namespace {

using testing::parse_url;

// The app's scheme is given twice, once on its own and once in the list of registered schemes. The
// tables expect pages of all three listed schemes to be local.
OriginRules rules(platform::CustomSchemeForm form) {
  return {form,
          std::string(shell::kAppLocalScheme),
          {std::string(shell::kAppLocalScheme), std::string(shell::kIpcScheme), "asset"}};
}

struct Case {
  std::string page;
  OriginKind expected;
};

void expect_classification(platform::CustomSchemeForm form, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const url::Url page = parse_url(c.page);
    const RequestOrigin origin = classify_origin(page, rules(form));
    EXPECT_EQ(origin.kind, c.expected);
    // A remote origin keeps the page's URL, which remote grants are matched against. A local one
    // carries none, so code must not read the URL without checking the kind or the optional.
    if (c.expected == OriginKind::kRemote) {
      ASSERT_TRUE(origin.url.has_value());
      EXPECT_EQ(*origin.url, page);
    } else {
      EXPECT_FALSE(origin.url.has_value());
    }
  }
}

TEST(OriginClassification, HttpLocalhostSubdomainForm) {
  expect_classification(
      platform::CustomSchemeForm::kHttpLocalhostHost,
      {
          {"http://velmora.localhost/", OriginKind::kLocal},
          {"http://velmora.localhost/index.html?x=1#top", OriginKind::kLocal},
          {"https://velmora.localhost/", OriginKind::kLocal},
          {"http://velmora.localhost:8080/", OriginKind::kLocal},
          {"http://VELMORA.localhost/", OriginKind::kLocal},    // host is lowercased
          {"http://velmora%2Elocalhost/", OriginKind::kLocal},  // the same host
          {"http://ipc.localhost/plugin%3Aopener", OriginKind::kLocal},
          {"https://asset.localhost/a.png", OriginKind::kLocal},
          // Hosts that only begin with a registered scheme's name.
          {"https://ipc.evil.example/", OriginKind::kRemote},
          {"https://ipc.example.com/", OriginKind::kRemote},
          {"http://velmora.localhost.evil.example/", OriginKind::kRemote},
          {"https://ipc.localhost.evil.example/", OriginKind::kRemote},
          {"http://velmora.evil.example/", OriginKind::kRemote},
          {"http://asset.localhost.example.com/", OriginKind::kRemote},
          // The host's length with another separator before "localhost".
          {"http://velmora-localhost/", OriginKind::kRemote},
          {"https://ipc_localhost/", OriginKind::kRemote},
          // A trailing dot names another host.
          {"http://VELMORA.localhost./", OriginKind::kRemote},
          {"http://velmora.localhost.:8080/", OriginKind::kRemote},
          {"http://velmora.localhost%2E/", OriginKind::kRemote},
          // User info that looks like the host.
          {"http://velmora.localhost@evil.example/", OriginKind::kRemote},
          {"http://velmora.localhost:80@evil.example/", OriginKind::kRemote},
          {"http://api.velmora.localhost/", OriginKind::kRemote},
          {"http://xvelmora.localhost/", OriginKind::kRemote},
          {"http://xn--velmora.localhost/", OriginKind::kRemote},
          {"http://other.localhost/", OriginKind::kRemote},
          {"http://localhost/", OriginKind::kRemote},
          {"http://127.0.0.1/", OriginKind::kRemote},
          {"https://localhost:47443/", OriginKind::kRemote},
          {"https://app.example.com/capsules", OriginKind::kRemote},
          {"velmora://localhost/", OriginKind::kRemote},
          {"ftp://velmora.localhost/", OriginKind::kRemote},
          {"ws://ipc.localhost/", OriginKind::kRemote},
          {"blob:http://velmora.localhost/0a1b", OriginKind::kRemote},
          {"about:blank", OriginKind::kRemote},
          {"data:text/html,hi", OriginKind::kRemote},
      });
}

TEST(OriginClassification, SchemeLocalhostForm) {
  expect_classification(platform::CustomSchemeForm::kSchemeLocalhost,
                        {
                            {"velmora://localhost/", OriginKind::kLocal},
                            {"velmora://localhost/index.html", OriginKind::kLocal},
                            {"ipc://localhost/plugin%3Aopener", OriginKind::kLocal},
                            {"asset://localhost/a.png", OriginKind::kLocal},
                            // Registered schemes at any host but localhost.
                            {"velmora://evil.example/", OriginKind::kRemote},
                            {"ipc://localhost.evil.example/", OriginKind::kRemote},
                            {"velmora://localhost./", OriginKind::kRemote},
                            {"velmora://localhost@evil.example/", OriginKind::kRemote},
                            {"ipc://127.0.0.1/", OriginKind::kRemote},
                            {"velmora:/index.html", OriginKind::kRemote},
                            {"http://velmora.localhost/", OriginKind::kRemote},
                            {"https://velmora.localhost/", OriginKind::kRemote},
                            {"http://ipc.localhost/", OriginKind::kRemote},
                            {"other://localhost/", OriginKind::kRemote},
                            {"https://localhost:47443/", OriginKind::kRemote},
                            {"https://app.example.com/", OriginKind::kRemote},
                            {"about:blank", OriginKind::kRemote},
                        });
}

}  // namespace
}  // namespace velmora::acl
