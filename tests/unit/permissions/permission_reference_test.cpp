/*
 * Checks that a permission reference splits into an optional module and a name, and that text()
 * gives the input back.
 */
#include "permissions/permission_reference.h"

#include <gtest/gtest.h>

namespace velmora::permissions {
namespace {

TEST(PermissionReference, SplitsModuleAtTheLastColon) {
  // Without a colon the module is nullopt, not an empty string, even for empty text.
  const std::pair<std::string, PermissionReference> cases[] = {
      {"allow-open-url", {std::nullopt, "allow-open-url"}},
      {"core:path:default", {"core:path", "default"}},
      {"opener:allow-default-urls", {"opener", "allow-default-urls"}},
      {"core:default", {"core", "default"}},
      {"", {std::nullopt, ""}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const PermissionReference reference = PermissionReference::parse(text);
    EXPECT_EQ(reference, expected);
    EXPECT_EQ(reference.text(), text);
  }
}

}  // namespace
}  // namespace velmora::permissions
