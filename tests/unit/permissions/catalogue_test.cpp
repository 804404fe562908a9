#include "permissions/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmora::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<std::string> texts(const std::vector<PermissionReference>& references) {
  std::vector<std::string> out;
  for (const auto& reference : references) out.push_back(reference.text());
  return out;
}

TEST(Catalogue, HoldsElevenManifestsWithTheirPermissionCounts) {
  const ManifestMap catalogue = build_catalogue();
  const std::pair<std::string, std::size_t> expected[] = {
      {"core", 0},          {"core:app", 28},     {"core:event", 8},     {"core:image", 10},
      {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 22},
      {"core:webview", 36}, {"core:window", 152}, {"opener", 7},
  };
  ASSERT_EQ(catalogue.size(), std::size(expected));
  auto it = catalogue.begin();
  std::size_t total = 0;
  for (const auto& [name, count] : expected) {
    EXPECT_EQ(it->first, name);
    EXPECT_EQ(it->second.permissions.size(), count) << name;
    total += it->second.permissions.size();
    ++it;
  }
  EXPECT_EQ(total, 325u);
}

TEST(Catalogue, EveryRulePermissionNamesExactlyItsOneCommand) {
  for (const auto& [name, manifest] : build_catalogue()) {
    SCOPED_TRACE(name);
    std::set<std::string> allowed;
    std::set<std::string> denied;
    for (const auto& [identifier, permission] : manifest.permissions) {
      SCOPED_TRACE(identifier);
      EXPECT_EQ(permission.identifier, identifier);
      EXPECT_FALSE(permission.description.has_value());
      EXPECT_FALSE(permission.platforms.has_value());
      EXPECT_FALSE(permission.version.has_value());
      if (identifier == "allow-default-urls") continue;
      EXPECT_FALSE(permission.allowed_scopes.has_value());
      EXPECT_FALSE(permission.denied_scopes.has_value());
      ASSERT_EQ(permission.allowed_commands.size() + permission.denied_commands.size(), 1u);
      if (permission.allowed_commands.size() == 1) {
        const std::string& command = permission.allowed_commands[0];
        EXPECT_EQ(identifier, permission_identifier(Rule::Allow, command));
        allowed.insert(command);
      } else {
        const std::string& command = permission.denied_commands[0];
        EXPECT_EQ(identifier, permission_identifier(Rule::Deny, command));
        denied.insert(command);
      }
    }
    // Every command has both of its permissions.
    EXPECT_EQ(allowed, denied);
    EXPECT_EQ(allowed.size() * 2 + (name == "opener" ? 1 : 0), manifest.permissions.size());
  }
}

TEST(Catalogue, IdentifierRuleTurnsUnderscoresIntoHyphens) {
  const std::tuple<Rule, std::string, std::string> cases[] = {
      {Rule::Allow, "open_url", "allow-open-url"},
      {Rule::Deny, "reveal_item_in_dir", "deny-reveal-item-in-dir"},
      {Rule::Allow, "set_as_windows_menu_for_nsapp", "allow-set-as-windows-menu-for-nsapp"},
      {Rule::Deny, "close", "deny-close"},
  };
  for (const auto& [rule, command, identifier] : cases) {
    EXPECT_EQ(permission_identifier(rule, command), identifier);
  }
}

TEST(Catalogue, ListsTheCommandsPagesUse) {
  const ManifestMap catalogue = build_catalogue();
  const std::pair<std::string, std::string> cases[] = {
      {"core:window", "allow-set-title"},
      {"core:window", "deny-start-dragging"},
      {"core:window", "allow-internal-toggle-maximize"},
      {"core:app", "allow-orvane-version"},
      {"core:webview", "deny-set-webview-background-color"},
      {"opener", "deny-open-url"},
  };
  for (const auto& [module, identifier] : cases) {
    EXPECT_TRUE(catalogue.at(module).permissions.contains(identifier))
        << module << " " << identifier;
  }
}

TEST(Catalogue, DefaultSetsAreEmptyDescribedAndResolve) {
  const ManifestMap catalogue = build_catalogue();
  for (const auto& [name, manifest] : catalogue) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    EXPECT_THAT(manifest.permission_sets, IsEmpty());
    EXPECT_FALSE(manifest.global_scope_schema.has_value());
    for (const auto& reference : manifest.default_set->permissions) {
      SCOPED_TRACE(reference.text());
      if (reference.module) {
        ASSERT_TRUE(catalogue.contains(*reference.module));
        EXPECT_EQ(reference.identifier, "default");
      } else {
        EXPECT_TRUE(manifest.permissions.contains(reference.identifier));
        EXPECT_TRUE(reference.identifier.starts_with("allow-"));
      }
    }
  }
  EXPECT_THAT(texts(catalogue.at("core").default_set->permissions),
              ElementsAre("core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"));
  EXPECT_THAT(texts(catalogue.at("core:event").default_set->permissions),
              ElementsAre("allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"));
  EXPECT_THAT(texts(catalogue.at("core:resources").default_set->permissions),
              ElementsAre("allow-close"));
  const std::pair<std::string, std::size_t> sizes[] = {
      {"core:app", 7},   {"core:image", 5},   {"core:menu", 22},   {"core:path", 8},
      {"core:tray", 11}, {"core:webview", 4}, {"core:window", 26},
  };
  for (const auto& [name, size] : sizes) {
    EXPECT_EQ(catalogue.at(name).default_set->permissions.size(), size) << name;
  }
}

TEST(Catalogue, OpenerManifestAllowsTheDefaultUrls) {
  const PermissionManifest opener = build_catalogue().at("opener");
  EXPECT_THAT(texts(opener.default_set->permissions),
              ElementsAre("allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"));

  std::vector<std::string> identifiers;
  for (const auto& [identifier, permission] : opener.permissions) identifiers.push_back(identifier);
  EXPECT_THAT(identifiers, ElementsAre("allow-default-urls", "allow-open-path", "allow-open-url",
                                       "allow-reveal-item-in-dir", "deny-open-path",
                                       "deny-open-url", "deny-reveal-item-in-dir"));

  const Permission& urls = opener.permissions.at("allow-default-urls");
  EXPECT_THAT(urls.allowed_commands, IsEmpty());
  EXPECT_THAT(urls.denied_commands, IsEmpty());
  EXPECT_FALSE(urls.denied_scopes.has_value());
  ASSERT_TRUE(urls.allowed_scopes.has_value());
  EXPECT_THAT(*urls.allowed_scopes,
              ElementsAreArray(
                  {nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
                   nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}}));
  EXPECT_EQ(urls.allowed_scopes->front().dump(), R"({"url":"mailto:*"})");
}

}  // namespace
}  // namespace velmora::permissions
