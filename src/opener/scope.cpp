/*
 * Reads the module's JSON scope values into typed entries and decides whether a URL or path may be
 * opened. Values become wildcard patterns paired with a program constraint, in separate allowed
 * and denied lists; scopes from several sources are then joined and judged as one. A matching
 * denial wins, and a target that no allowed entry accepts is refused. Paths should be made
 * canonical before they are judged, since the judge itself only adjusts their letter case on
 * Windows.
 */
#include "opener/scope.h"

#include <algorithm>
#include <filesystem>

#include "support/text/ascii.h"
#include "support/text/path_text.h"

namespace velmora::opener {
namespace {

using Json = nlohmann::json;

// The form in which path patterns and paths are compared. Windows file
// systems take a name in any ASCII case as the same name, so there the
// comparison ignores ASCII case: "C:\Users\me\SECRET" must not slip past
// a denial of "C:\Users\me\secret*".
std::string path_comparison_form(std::string_view path) {
#ifdef _WIN32
  return text::ascii_lowercase(path);
#else
  return std::string(path);
#endif
}

// "app" may be absent, a boolean or a text; each leads to a different rule in accepts(). Null is
// not taken as absent but is an error.
Expected<ProgramConstraint> read_program(const Json& entry) {
  const auto app = entry.find("app");
  if (app == entry.end()) return ProgramConstraint{};
  if (app->is_boolean()) return ProgramConstraint{app->get<bool>()};
  if (app->is_string()) return ProgramConstraint{app->get<std::string>()};
  return make_error("the scope entry " + entry.dump() +
                    " has an \"app\" member that is neither a boolean nor a text");
}

Status read_entry(const Json& value, ScopeEntries& into) {
  const auto invalid = [&] {
    return make_error("the scope value " + value.dump() +
                      R"( is neither a URL entry ({"url": ...}) nor a path entry ({"path": ...}))");
  };
  if (!value.is_object()) return invalid();
  const auto url = value.find("url");
  const auto path = value.find("path");
  // Exactly one of the two members must be present, and it must be a text. An object with both
  // "url" and "path" is invalid, even if one of them is null.
  const bool is_url = url != value.end() && url->is_string() && path == value.end();
  const bool is_path = path != value.end() && path->is_string() && url == value.end();
  if (!is_url && !is_path) return invalid();
  auto program = read_program(value);
  if (!program) return Unexpected(program.error());
  if (is_url) {
    into.urls.push_back({wildcard::Pattern(url->get<std::string>()), *std::move(program)});
  } else {
    // The pattern gets the same comparison form that judge_path gives the path; changing only one
    // side would break matching on Windows.
    into.paths.push_back(
        {wildcard::Pattern(path_comparison_form(path->get<std::string>())), *std::move(program)});
  }
  return {};
}

// The pattern and the program must be accepted by the same entry; a pattern match in one and a
// program match in another do not add up. The member pointer lets URL and path entries share this
// test. An empty list accepts nothing.
template <typename Entry>
bool any_accepts(const std::vector<Entry>& entries, const wildcard::Pattern Entry::*pattern,
                 std::string_view text, const std::optional<std::string>& program) {
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    return (entry.*pattern).matches(text) && entry.app.accepts(program);
  });
}

template <typename Entry>
void append(std::vector<Entry>& to, const std::vector<Entry>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// With no rule, only a request that names no program is accepted. True accepts every request and
// false none, whether or not a program is named. A text must equal the named program exactly,
// including case.
bool ProgramConstraint::accepts(const std::optional<std::string>& program) const {
  if (std::holds_alternative<std::monostate>(rule)) return !program.has_value();
  if (const bool* any = std::get_if<bool>(&rule)) return *any;
  return program.has_value() && *program == std::get<std::string>(rule);
}

// One invalid value fails the whole scope, so a misspelt denial is reported rather than dropped.
Expected<OpenerScope> read_scope(const acl::ResolvedScope& scope) {
  OpenerScope typed;
  for (const Json& value : scope.allowed) {
    if (auto read = read_entry(value, typed.allowed); !read) return Unexpected(read.error());
  }
  for (const Json& value : scope.denied) {
    if (auto read = read_entry(value, typed.denied); !read) return Unexpected(read.error());
  }
  return typed;
}

// The entries are copied, so the result does not depend on the sources, whose pointers must not be
// null. Allowed and denied lists stay apart, which lets a denial from one source override an
// allowance from another.
OpenerScope merge_scopes(const std::vector<const OpenerScope*>& scopes) {
  OpenerScope merged;
  for (const OpenerScope* scope : scopes) {
    append(merged.allowed.urls, scope->allowed.urls);
    append(merged.allowed.paths, scope->allowed.paths);
    append(merged.denied.urls, scope->denied.urls);
    append(merged.denied.paths, scope->denied.paths);
  }
  return merged;
}

Verdict judge_url(const OpenerScope& scope, std::string_view url,
                  const std::optional<std::string>& program) {
  if (any_accepts(scope.denied.urls, &UrlScopeEntry::url, url, program)) return Verdict::kRefused;
  return any_accepts(scope.allowed.urls, &UrlScopeEntry::url, url, program) ? Verdict::kAllowed
                                                                            : Verdict::kRefused;
}

Verdict judge_path(const OpenerScope& scope, std::string_view canonical,
                   const std::optional<std::string>& program) {
  const std::string compared = path_comparison_form(canonical);
  if (any_accepts(scope.denied.paths, &PathScopeEntry::path, compared, program)) {
    return Verdict::kRefused;
  }
  return any_accepts(scope.allowed.paths, &PathScopeEntry::path, compared, program)
             ? Verdict::kAllowed
             : Verdict::kRefused;
}

Expected<std::string> canonical_path(std::string_view path) {
  std::error_code failure;
  const std::filesystem::path absolute =
      std::filesystem::absolute(text::path_from_utf8(path), failure);
  std::filesystem::path canonical;
  // The weak form also takes paths whose last parts do not exist: the existing part is resolved
  // through its links and the rest is normalised. It runs only after a success, because it would
  // otherwise overwrite the first error.
  if (!failure) canonical = std::filesystem::weakly_canonical(absolute, failure);
  if (failure) {
    return make_error("cannot resolve the path " + std::string(path) + ": " + failure.message());
  }
  return text::path_to_utf8(canonical);
}

}  // namespace velmora::opener
