/*
 * Checks the built-in permission catalogue in two ways: by rules that hold across its manifests,
 * and by comparison with a table written out in full. For the comparison, each table row is turned
 * into a complete manifest by helpers that form the identifiers on their own, without the
 * catalogue's permission_identifier, so a mistake in that function cannot hide itself. Each test
 * builds its own catalogue, and no state passes between tests. A command added to or removed from
 * the catalogue needs a matching change in the table and in the permission counts.
 */
#include "permissions/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace velmora::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Keeps the order of the references, because the order of a default set is part of what the tests
// compare.
std::vector<std::string> texts(const std::vector<PermissionReference>& references) {
  std::vector<std::string> out;
  for (const auto& reference : references) out.push_back(reference.text());
  return out;
}

TEST(Catalogue, HoldsElevenManifestsWithTheirPermissionCounts) {
  const ManifestMap catalogue = build_catalogue();
  // Listed in the name order of the map, since the loop below walks both in step. Each command
  // counts twice, once to allow and once to deny: the 14 commands of core:app give 28. The opener
  // has 3 commands and one URL permission, so 3 * 2 + 1 = 7.
  const std::pair<std::string, std::size_t> expected[] = {
      {"core", 0},          {"core:app", 28},     {"core:event", 8},     {"core:image", 10},
      {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 22},
      {"core:webview", 36}, {"core:window", 152}, {"opener", 7},
  };
  // ASSERT, because with fewer manifests than expected the iterator below would run past the end
  // of the map.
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
  // The loop keeps the returned map alive until it ends, so the references to names and manifests
  // stay valid in the body.
  for (const auto& [name, manifest] : build_catalogue()) {
    SCOPED_TRACE(name);
    std::set<std::string> allowed;
    std::set<std::string> denied;
    for (const auto& [identifier, permission] : manifest.permissions) {
      SCOPED_TRACE(identifier);
      // The identifier is stored twice, as the map key and inside the permission, and the two must
      // agree.
      EXPECT_EQ(permission.identifier, identifier);
      EXPECT_FALSE(permission.description.has_value());
      EXPECT_FALSE(permission.platforms.has_value());
      EXPECT_FALSE(permission.version.has_value());
      // This one permission carries URL values and no command, so the rules for single commands do
      // not apply to it. The checks above still do.
      if (identifier == "allow-default-urls") continue;
      EXPECT_FALSE(permission.allowed_scopes.has_value());
      EXPECT_FALSE(permission.denied_scopes.has_value());
      // Exactly one command in the two lists together. ASSERT is needed because both branches read
      // element 0: if the allowed list does not hold the one command, the denied list must.
      ASSERT_EQ(permission.allowed_commands.size() + permission.denied_commands.size(), 1u);
      if (permission.allowed_commands.size() == 1) {
        const std::string& command = permission.allowed_commands[0];
        EXPECT_EQ(identifier, permission_identifier(Rule::kAllow, command));
        allowed.insert(command);
      } else {
        const std::string& command = permission.denied_commands[0];
        EXPECT_EQ(identifier, permission_identifier(Rule::kDeny, command));
        denied.insert(command);
      }
    }
    // Every command has both of its permissions.
    EXPECT_EQ(allowed, denied);
    // The sets drop repeated commands, so this count also catches two permissions for the same
    // command. The extra one for "opener" is its URL permission, which was skipped above.
    EXPECT_EQ(allowed.size() * 2 + (name == "opener" ? 1 : 0), manifest.permissions.size());
  }
}

TEST(Catalogue, IdentifierRuleTurnsUnderscoresIntoHyphens) {
  // Names with several underscores show that all of them are replaced and not just the first;
  // "close" shows that a name without any only gets the prefix.
  const std::tuple<Rule, std::string, std::string> cases[] = {
      {Rule::kAllow, "open_url", "allow-open-url"},
      {Rule::kDeny, "reveal_item_in_dir", "deny-reveal-item-in-dir"},
      {Rule::kAllow, "set_as_windows_menu_for_nsapp", "allow-set-as-windows-menu-for-nsapp"},
      {Rule::kDeny, "close", "deny-close"},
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
    // A missing module makes at() throw, which fails the test as well.
    EXPECT_TRUE(catalogue.at(module).permissions.contains(identifier))
        << module << " " << identifier;
  }
}

// A default set may refer to permissions in two ways: by a bare identifier, which belongs to the
// same manifest, or by a module name with an identifier, which leads to the default set of that
// module. Both kinds must lead to something that exists.
TEST(Catalogue, DefaultSetsAreEmptyDescribedAndResolve) {
  const ManifestMap catalogue = build_catalogue();
  for (const auto& [name, manifest] : catalogue) {
    SCOPED_TRACE(name);
    // Stops the test here if the set is absent, since the lines below read through the optional.
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    // With no named sets in the manifest, a bare identifier can only mean a single permission,
    // which is what the lookup below relies on.
    EXPECT_THAT(manifest.permission_sets, IsEmpty());
    EXPECT_FALSE(manifest.global_scope_schema.has_value());
    for (const auto& reference : manifest.default_set->permissions) {
      SCOPED_TRACE(reference.text());
      // "core:path:default" has the module "core:path", while "allow-new" has none. A reference to
      // another module may name only its default set.
      if (reference.module) {
        ASSERT_TRUE(catalogue.contains(*reference.module));
        EXPECT_EQ(reference.identifier, "default");
      } else {
        EXPECT_TRUE(manifest.permissions.contains(reference.identifier));
        // A default set never contains a deny permission, which would otherwise take a command
        // away from everyone who uses the defaults.
        EXPECT_TRUE(reference.identifier.starts_with("allow-"));
      }
    }
  }
}

// Every module as its manifest lists it: the commands in alphabetical order
// and the members of its default set in their order.
struct ModuleRow {
  std::string name;
  // Bare command names, without prefix and with underscores. They must be sorted, because they are
  // compared with a sorted list.
  std::vector<std::string> commands;
  // Written as reference texts. The URL permission of the opener appears only here, since it
  // belongs to no command.
  std::vector<std::string> defaults;
};

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The rows must stand in the name order of the catalogue map, because the names are
// compared as a sequence.
const std::vector<ModuleRow>& module_table() {
  // clang-format off
  static const std::vector<ModuleRow> table = {
      {"core",
       {},
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"}},
      {"core:app",
       {"app_hide", "app_show", "bundle_type", "default_window_icon",
        "fetch_data_store_identifiers", "identifier", "name", "orvane_version", "register_listener",
        "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility", "version"},
       {"allow-version", "allow-name", "allow-orvane-version", "allow-identifier",
        "allow-bundle-type", "allow-register-listener", "allow-remove-listener"}},
      {"core:event",
       {"emit", "emit_to", "listen", "unlisten"},
       {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:image",
       {"from_bytes", "from_path", "new", "rgba", "size"},
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"core:menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"},
       {"allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove",
        "allow-remove-at", "allow-items", "allow-get", "allow-popup", "allow-create-default",
        "allow-set-as-app-menu", "allow-set-as-window-menu", "allow-text", "allow-set-text",
        "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
        "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
        "allow-is-checked", "allow-set-checked", "allow-set-icon"}},
      {"core:path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"},
       {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
        "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
      {"core:resources",
       {"close"},
       {"allow-close"}},
      {"core:tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
        "set_visible"},
       {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
        "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
        "allow-set-icon-as-template", "allow-set-show-menu-on-left-click"}},
      {"core:webview",
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
        "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
        "set_webview_background_color", "set_webview_focus", "set_webview_position",
        "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
        "webview_show", "webview_size"},
       {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
        "allow-internal-toggle-devtools"}},
      {"core:window",
       {"available_monitors", "center", "close", "create", "current_monitor", "cursor_position",
        "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
        "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
        "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
        "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
        "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
        "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
        "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab",
        "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations",
        "set_effects", "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon",
        "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
        "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable",
        "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints",
        "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
        "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme",
        "title", "toggle_maximize", "unmaximize", "unminimize"},
       {"allow-get-all-windows", "allow-scale-factor", "allow-inner-position",
        "allow-outer-position", "allow-inner-size", "allow-outer-size", "allow-is-fullscreen",
        "allow-is-minimized", "allow-is-maximized", "allow-is-focused", "allow-is-decorated",
        "allow-is-resizable", "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable",
        "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor",
        "allow-primary-monitor", "allow-monitor-from-point", "allow-available-monitors",
        "allow-cursor-position", "allow-theme", "allow-is-always-on-top",
        "allow-internal-toggle-maximize"}},
      {"opener",
       {"open_path", "open_url", "reveal_item_in_dir"},
       {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
  };
  // clang-format on
  return table;
}

// "allow-" or "deny-" followed by the command with "-" for every "_".
std::string rule_identifier(std::string_view prefix, std::string command) {
  // The command was taken by value, so the replacement changes a copy and the name in the table
  // keeps its underscores.
  std::replace(command.begin(), command.end(), '_', '-');
  return std::string(prefix) + command;
}

// The manifest that a row describes; "opener" also has its URL scope.
PermissionManifest expected_manifest(const ModuleRow& row) {
  PermissionManifest manifest;
  // emplace creates the set inside the manifest and returns a reference to it, so filling
  // `defaults` fills the manifest. Description and named sets are left as they are by default, and
  // the comparison expects the same of the catalogue.
  PermissionSet& defaults = manifest.default_set.emplace();
  defaults.identifier = "default";
  for (const auto& member : row.defaults) {
    // Parsing turns the text into the same parts that the catalogue stores, so "core:path:default"
    // compares equal as a structure and not merely as text.
    defaults.permissions.push_back(PermissionReference::parse(member));
  }
  // Each command yields a pair: "open_url" gives allow-open-url with the command in the allowed
  // list, and deny-open-url with it in the denied list. The other fields stay unset.
  for (const auto& command : row.commands) {
    Permission allow;
    allow.identifier = rule_identifier("allow-", command);
    allow.allowed_commands = {command};
    Permission deny;
    deny.identifier = rule_identifier("deny-", command);
    deny.denied_commands = {command};
    // emplace keeps the first entry on a repeated key, so a command listed twice in a row adds
    // nothing here; the separate comparison of the command lists would show it.
    manifest.permissions.emplace(allow.identifier, allow);
    manifest.permissions.emplace(deny.identifier, deny);
  }
  if (row.name == "opener") {
    Permission urls;
    urls.identifier = "allow-default-urls";
    // The order of the four values matters, since vectors are compared element by element.
    urls.allowed_scopes = std::vector<nlohmann::json>{
        nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
        nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}};
    manifest.permissions.emplace(urls.identifier, urls);
  }
  return manifest;
}

// The commands that the manifest's permissions allow, sorted.
std::vector<std::string> allowed_commands(const PermissionManifest& manifest) {
  std::vector<std::string> commands;
  for (const auto& [identifier, permission] : manifest.permissions) {
    // Deny permissions and the URL permission have an empty allowed list and so add nothing.
    commands.insert(commands.end(), permission.allowed_commands.begin(),
                    permission.allowed_commands.end());
  }
  // The permissions come in the order of their identifiers, which are spelled differently from the
  // commands, so the result is sorted by command name before it is compared with a row.
  std::sort(commands.begin(), commands.end());
  return commands;
}

TEST(Catalogue, EqualsTheModuleTableWhole) {
  const ManifestMap catalogue = build_catalogue();
  std::vector<std::string> names;
  for (const auto& [name, manifest] : catalogue) names.push_back(name);
  std::vector<std::string> expected_names;
  for (const auto& row : module_table()) expected_names.push_back(row.name);
  // ASSERT, because the loop below looks up every row by name. Comparing the sequences also finds
  // a module that the table lacks, which that loop alone would miss.
  ASSERT_EQ(names, expected_names);

  for (const auto& row : module_table()) {
    SCOPED_TRACE(row.name);
    const PermissionManifest& manifest = catalogue.at(row.name);
    // The two lists first, so that a difference reads plainly; then the
    // whole manifest, which also holds every identifier and deny list.
    EXPECT_EQ(allowed_commands(manifest), row.commands);
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(texts(manifest.default_set->permissions), row.defaults);
    // Compares every field, so it also catches what the two lists leave out, such as a wrong deny
    // permission or a description that was set.
    EXPECT_EQ(manifest, expected_manifest(row));
  }
}

TEST(Catalogue, OpenerManifestAllowsTheDefaultUrls) {
  // Copied out of the map, because at() returns a reference into a temporary catalogue that is
  // gone after this statement.
  const PermissionManifest opener = build_catalogue().at("opener");
  // allow-open-path is missing here on purpose of the expectation: paths are not part of the
  // defaults, although the permission itself exists in the list below.
  EXPECT_THAT(texts(opener.default_set->permissions),
              ElementsAre("allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"));

  // The map yields its keys sorted, so the expected list is alphabetical, with the allow
  // permissions before the deny permissions.
  std::vector<std::string> identifiers;
  for (const auto& [identifier, permission] : opener.permissions) identifiers.push_back(identifier);
  EXPECT_THAT(identifiers, ElementsAre("allow-default-urls", "allow-open-path", "allow-open-url",
                                       "allow-reveal-item-in-dir", "deny-open-path",
                                       "deny-open-url", "deny-reveal-item-in-dir"));

  const Permission& urls = opener.permissions.at("allow-default-urls");
  // This permission brings only URL values and grants no command; open_url itself has to be
  // granted by allow-open-url, which is why the default set holds both.
  EXPECT_THAT(urls.allowed_commands, IsEmpty());
  EXPECT_THAT(urls.denied_commands, IsEmpty());
  EXPECT_FALSE(urls.denied_scopes.has_value());
  // Stops before the optional is read below.
  ASSERT_TRUE(urls.allowed_scopes.has_value());
  EXPECT_THAT(*urls.allowed_scopes,
              ElementsAreArray(
                  {nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
                   nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}}));
  // The text proves that an entry is an object. Nested braces could also be read as a list of
  // lists, and then both sides of the comparison above would be wrong in the same way and still be
  // equal.
  EXPECT_EQ(urls.allowed_scopes->front().dump(), R"({"url":"mailto:*"})");
}

}  // namespace
}  // namespace velmora::permissions
