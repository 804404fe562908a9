/*
 * Builds an AccessAuthority from a hand-made GrantSet and checks what it answers: which grants let
 * a command run for a window, a webview and an origin, which scope entries those grants bring, and
 * how a module's typed form of a scope is cached. Each test fills the maps by command key, scope
 * id or module name, moves them into the authority and reads the results back. Scope ids double as
 * tags here, so that a test can tell which entries were kept and in what order.
 */
#include "shell/acl/access_authority.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "permissions/catalogue.h"
#include "test_url.h"

namespace velmora::acl {
namespace {

using testing::parse_url;
using testing::remote;

// The braces reach the vector's iterator-range constructor, which builds one Pattern from each
// text. An empty list gives an empty vector, and the cases below show that such a list matches no
// label.
std::vector<wildcard::Pattern> patterns(std::initializer_list<std::string_view> texts) {
  return {texts.begin(), texts.end()};
}

ResolvedCommand grant(ExecutionContext context, std::initializer_list<std::string_view> windows,
                      std::initializer_list<std::string_view> webviews,
                      std::optional<std::uint64_t> scope_id = {}) {
  return {std::move(context), patterns(windows), patterns(webviews), scope_id};
}

const RequestOrigin kLocal = RequestOrigin::local();

RequestOrigin remote_origin(const std::string& page) {
  return RequestOrigin::remote(parse_url(page));
}

constexpr std::string_view kOpenUrl = "plugin:opener|open_url";

// With no allowance stored, every lookup is refused for a local and a remote origin alike, the
// empty key included. The manifests come from the catalogue and not from the grants, so the count
// of 11 has to follow any change to the catalogue.
TEST(AccessAuthority, EmptyGrantSetGrantsNothing) {
  const AccessAuthority authority(permissions::build_catalogue(), GrantSet{});
  EXPECT_EQ(authority.manifests().size(), 11u);
  EXPECT_EQ(authority.app_manifest(), AppManifest::kAbsent);
  for (const RequestOrigin& origin : {kLocal, remote_origin("https://app.example.com/")}) {
    EXPECT_FALSE(authority.resolve(kOpenUrl, "main", "main", origin));
    EXPECT_FALSE(authority.resolve("plugin:window|set_title", "main", "main", origin));
    EXPECT_FALSE(authority.resolve("", "main", "main", origin));
  }
  EXPECT_EQ(authority.command_scope({}), ResolvedScope{});
  EXPECT_EQ(authority.global_scope("opener"), ResolvedScope{});
}

// The allowance for open_url covers every window while its denial names only "main", so the
// refusal for "other" can come only from the denial's context.
TEST(AccessAuthority, DenialThatMatchesWinsOverAllowance) {
  GrantSet grants;
  grants.allowed_commands[std::string(kOpenUrl)].push_back(
      grant(ExecutionContext::local(), {"*"}, {}));
  grants.denied_commands[std::string(kOpenUrl)].push_back(
      grant(ExecutionContext::local(), {"main"}, {}));
  grants.allowed_commands["plugin:opener|open_path"].push_back(
      grant(ExecutionContext::local(), {"*"}, {}));
  // A denial for remote pages leaves local ones alone.
  grants.denied_commands["plugin:opener|open_path"].push_back(
      grant(remote("https://*.example.com/*"), {"*"}, {}));
  const AccessAuthority authority({}, std::move(grants));

  EXPECT_FALSE(authority.resolve(kOpenUrl, "main", "main", kLocal));
  // The denial's labels play no part: a denial whose context matches wins.
  EXPECT_FALSE(authority.resolve(kOpenUrl, "other", "other", kLocal));
  // The origin is local, so the remote denial does not apply and the "*" allowance stands.
  EXPECT_TRUE(authority.resolve("plugin:opener|open_path", "main", "main", kLocal));
}

// An entry is kept when the window label matches one of its window patterns or the webview label
// matches one of its webview patterns. For "main" with "view-1", entry 1 matches by window and
// entry 2 by webview, which gives {1, 2}.
TEST(AccessAuthority, EitherLabelPatternSuffices) {
  GrantSet grants;
  auto& entries = grants.allowed_commands[std::string(kOpenUrl)];
  entries.push_back(grant(ExecutionContext::local(), {"main"}, {}, 1));
  entries.push_back(grant(ExecutionContext::local(), {}, {"view-*"}, 2));
  entries.push_back(grant(ExecutionContext::local(), {"settings"}, {"panel"}, 3));
  const AccessAuthority authority({}, std::move(grants));

  struct Case {
    std::string window;
    std::string webview;
    std::vector<std::uint64_t> scope_ids;  // of the retained entries, in stored order
  };
  // "view-" matches "view-*" because the star may stand for nothing, while "view" lacks the
  // hyphen. "Main" shows that labels are compared with regard to case.
  const Case cases[] = {
      {"main", "main", {1}},   {"main", "view-1", {1, 2}},
      {"other", "view-", {2}}, {"settings", "x", {3}},
      {"x", "panel", {3}},     {"main", "panel", {1, 3}},
      {"Main", "view", {}},    {"", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window + " / " + c.webview);
    const auto resolved = authority.resolve(kOpenUrl, c.window, c.webview, kLocal);
    // When no entry is left, resolve gives no value at all, not an empty list.
    if (c.scope_ids.empty()) {
      EXPECT_FALSE(resolved);
      continue;
    }
    ASSERT_TRUE(resolved);
    std::vector<std::uint64_t> ids;
    for (const auto& entry : *resolved) ids.push_back(entry.scope_id.value_or(0));
    EXPECT_EQ(ids, c.scope_ids);
  }
}

TEST(AccessAuthority, ExecutionContextsMatchTheirKindOfOrigin) {
  GrantSet grants;
  auto& entries = grants.allowed_commands[std::string(kOpenUrl)];
  entries.push_back(grant(ExecutionContext::local(), {"*"}, {}, 1));
  entries.push_back(grant(remote("https://app.example.com/*"), {"*"}, {}, 2));
  entries.push_back(grant(remote("https://*.example.com/*"), {"*"}, {}, 3));
  const AccessAuthority authority({}, std::move(grants));

  const std::pair<RequestOrigin, std::vector<std::uint64_t>> cases[] = {
      {kLocal, {1}},
      {remote_origin("https://app.example.com/capsules"), {2, 3}},
      {remote_origin("https://mail.example.com/"), {3}},
      {remote_origin("http://app.example.com/"), {}},
      {remote_origin("https://example.org/"), {}},
      // A remote origin is never local, whatever its URL.
      {remote_origin("http://velmora.localhost/"), {}},
  };
  for (const auto& [origin, expected] : cases) {
    SCOPED_TRACE(origin.url ? origin.url->href() : "local");
    const auto resolved = authority.resolve(kOpenUrl, "main", "main", origin);
    std::vector<std::uint64_t> ids;
    if (resolved) {
      for (const auto& entry : *resolved) ids.push_back(entry.scope_id.value_or(0));
    }
    EXPECT_EQ(ids, expected);
  }
}

nlohmann::json url_entry(std::string_view pattern) { return nlohmann::json{{"url", pattern}}; }

// In each scope the first list holds the allowed entries and the second the denied ones. Only
// scope 7 denies something.
GrantSet scoped_grants() {
  GrantSet grants;
  grants.command_scopes[7] = {{url_entry("https://*")}, {url_entry("https://bad.example/*")}};
  grants.command_scopes[3] = {{url_entry("mailto:*")}, {}};
  grants.global_scopes["opener"] = {{url_entry("tel:*")}, {}};
  return grants;
}

// Entries are joined in the order of the grants, not of the ids: scope 7 comes before scope 3. A
// grant without a scope id, or with an id that has no scope, adds nothing and is no error.
TEST(AccessAuthority, CommandScopesFollowTheGrantOrder) {
  const AccessAuthority authority({}, scoped_grants());
  const std::vector<ResolvedCommand> grants = {
      grant(ExecutionContext::local(), {"*"}, {}, 7),
      grant(ExecutionContext::local(), {"*"}, {}),  // no scope id
      grant(ExecutionContext::local(), {"*"}, {}, 3),
      grant(ExecutionContext::local(), {"*"}, {}, 99),  // unknown id
  };
  const ResolvedScope scope = authority.command_scope(grants);
  EXPECT_EQ(scope.allowed,
            (std::vector<nlohmann::json>{url_entry("https://*"), url_entry("mailto:*")}));
  EXPECT_EQ(scope.denied, std::vector<nlohmann::json>{url_entry("https://bad.example/*")});
  EXPECT_EQ(authority.global_scope("opener").allowed,
            std::vector<nlohmann::json>{url_entry("tel:*")});
  EXPECT_EQ(authority.global_scope("core:window"), ResolvedScope{});
}

// A module's own shape of typed entries: the URL patterns of its values.
struct UrlPatterns {
  std::vector<std::string> allowed;
};

TEST(AccessAuthority, TypedScopeEntriesAreConvertedOnce) {
  AccessAuthority authority({}, scoped_grants());
  int conversions = 0;
  const ScopeConverter<UrlPatterns> convert =
      [&](const ResolvedScope& scope) -> Expected<UrlPatterns> {
    ++conversions;
    UrlPatterns patterns;
    for (const auto& value : scope.allowed) {
      // The value is const, and operator[] on a const JSON object must not be given a missing key,
      // so the key is checked first.
      if (!value.contains("url")) return make_error("scope value has no url");
      patterns.allowed.push_back(value["url"].get<std::string>());
    }
    return patterns;
  };

  const auto first = authority.typed_command_scope(7, convert);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ((*first)->allowed, std::vector<std::string>{"https://*"});
  const auto again = authority.typed_command_scope(7, convert);
  ASSERT_TRUE(again);
  // Comparing the pointers shows that the second read returns the same object, not an equal copy.
  EXPECT_EQ(again->get(), first->get());
  EXPECT_EQ(conversions, 1);

  const auto global = authority.typed_global_scope("opener", convert);
  ASSERT_TRUE(global);
  EXPECT_EQ((*global)->allowed, std::vector<std::string>{"tel:*"});
  const auto empty_global = authority.typed_global_scope("core:app", convert);
  ASSERT_TRUE(empty_global);
  EXPECT_TRUE((*empty_global)->allowed.empty());
  // One conversion each for scope 7, the global scope of "opener" and that of "core:app", which is
  // converted although it is empty.
  EXPECT_EQ(conversions, 3);

  // An unknown id is an error here, whereas command_scope passes over it.
  const auto unknown = authority.typed_command_scope(8, convert);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "no command scope with id 8");

  // Scope 7 is already held as UrlPatterns, so a read as int fails instead of converting it again.
  const ScopeConverter<int> other_type = [](const ResolvedScope&) -> Expected<int> { return 1; };
  const auto mismatch = authority.typed_command_scope(7, other_type);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message,
            "the typed entries of command scope 7 were read as another type");
}

// An error is handed to the caller but not remembered: once the flag is cleared, the same id is
// converted afresh and gives 5.
TEST(AccessAuthority, FailedConversionLeavesTheCacheEmpty) {
  AccessAuthority authority({}, scoped_grants());
  bool fail = true;
  const ScopeConverter<int> convert = [&](const ResolvedScope&) -> Expected<int> {
    if (fail) return make_error("scope value fits no entry form");
    return 5;
  };
  const auto failed = authority.typed_command_scope(3, convert);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "scope value fits no entry form");
  fail = false;
  const auto later = authority.typed_command_scope(3, convert);
  ASSERT_TRUE(later);
  EXPECT_EQ(**later, 5);
}

}  // namespace
}  // namespace velmora::acl
