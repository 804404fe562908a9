#include "shell/acl/origin.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/scheme_names.h"
#include "test_url.h"

namespace velmora::acl {
namespace {

using testing::parse_url;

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
    if (c.expected == OriginKind::Remote) {
      ASSERT_TRUE(origin.url.has_value());
      EXPECT_EQ(*origin.url, page);
    } else {
      EXPECT_FALSE(origin.url.has_value());
    }
  }
}

TEST(OriginClassification, HttpLocalhostSubdomainForm) {
  expect_classification(platform::CustomSchemeForm::kHttpLocalhostHost,
                        {
                            {"http://velmora.localhost/", OriginKind::Local},
                            {"http://velmora.localhost/index.html?x=1#top", OriginKind::Local},
                            {"https://velmora.localhost/", OriginKind::Local},
                            {"http://velmora.localhost:8080/", OriginKind::Local},
                            {"http://VELMORA.localhost/", OriginKind::Local},  // host is lowercased
                            {"http://velmora%2Elocalhost/", OriginKind::Local},  // the same host
                            {"http://ipc.localhost/plugin%3Aopener", OriginKind::Local},
                            {"https://asset.localhost/a.png", OriginKind::Local},
                            // Hosts that only begin with a registered scheme's name.
                            {"https://ipc.evil.example/", OriginKind::Remote},
                            {"https://ipc.example.com/", OriginKind::Remote},
                            {"http://velmora.localhost.evil.example/", OriginKind::Remote},
                            {"https://ipc.localhost.evil.example/", OriginKind::Remote},
                            {"http://velmora.evil.example/", OriginKind::Remote},
                            {"http://asset.localhost.example.com/", OriginKind::Remote},
                            // A trailing dot names another host.
                            {"http://VELMORA.localhost./", OriginKind::Remote},
                            {"http://velmora.localhost.:8080/", OriginKind::Remote},
                            {"http://velmora.localhost%2E/", OriginKind::Remote},
                            // User info that looks like the host.
                            {"http://velmora.localhost@evil.example/", OriginKind::Remote},
                            {"http://velmora.localhost:80@evil.example/", OriginKind::Remote},
                            {"http://api.velmora.localhost/", OriginKind::Remote},
                            {"http://xvelmora.localhost/", OriginKind::Remote},
                            {"http://xn--velmora.localhost/", OriginKind::Remote},
                            {"http://other.localhost/", OriginKind::Remote},
                            {"http://localhost/", OriginKind::Remote},
                            {"http://127.0.0.1/", OriginKind::Remote},
                            {"https://localhost:47443/", OriginKind::Remote},
                            {"https://app.example.com/capsules", OriginKind::Remote},
                            {"velmora://localhost/", OriginKind::Remote},
                            {"ftp://velmora.localhost/", OriginKind::Remote},
                            {"ws://ipc.localhost/", OriginKind::Remote},
                            {"blob:http://velmora.localhost/0a1b", OriginKind::Remote},
                            {"about:blank", OriginKind::Remote},
                            {"data:text/html,hi", OriginKind::Remote},
                        });
}

TEST(OriginClassification, SchemeLocalhostForm) {
  expect_classification(platform::CustomSchemeForm::kSchemeLocalhost,
                        {
                            {"velmora://localhost/", OriginKind::Local},
                            {"velmora://localhost/index.html", OriginKind::Local},
                            {"ipc://localhost/plugin%3Aopener", OriginKind::Local},
                            {"asset://localhost/a.png", OriginKind::Local},
                            // Registered schemes at any host but localhost.
                            {"velmora://evil.example/", OriginKind::Remote},
                            {"ipc://localhost.evil.example/", OriginKind::Remote},
                            {"velmora://localhost./", OriginKind::Remote},
                            {"velmora://localhost@evil.example/", OriginKind::Remote},
                            {"ipc://127.0.0.1/", OriginKind::Remote},
                            {"velmora:/index.html", OriginKind::Remote},
                            {"http://velmora.localhost/", OriginKind::Remote},
                            {"https://velmora.localhost/", OriginKind::Remote},
                            {"http://ipc.localhost/", OriginKind::Remote},
                            {"other://localhost/", OriginKind::Remote},
                            {"https://localhost:47443/", OriginKind::Remote},
                            {"https://app.example.com/", OriginKind::Remote},
                            {"about:blank", OriginKind::Remote},
                        });
}

}  // namespace
}  // namespace velmora::acl
