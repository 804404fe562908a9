// The link-opening module's scope entries, read from the JSON scope values
// of its grants: URL entries ({"url": pattern}) and path entries
// ({"path": pattern}), each with an optional program constraint ("app").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/acl/grant_set.h"
#include "support/expected.h"
#include "support/wildcard/wildcard.h"

namespace velmora::opener {

// Which program a request may name: absent (none), a boolean (true: any;
// false: none ever), or one program by name.
struct ProgramConstraint {
  std::variant<std::monostate, bool, std::string> rule;

  // Whether a request that names `program` (or none) is accepted.
  bool accepts(const std::optional<std::string>& program) const;
};

struct UrlScopeEntry {
  wildcard::Pattern url;  // over the whole URL text
  ProgramConstraint app;
};

// NOTE: Path patterns are absolute wildcard patterns over canonical paths
// (see canonical_path); no base-folder variables are expanded, as no scope
// of this program names a path.
struct PathScopeEntry {
  wildcard::Pattern path;
  ProgramConstraint app;
};

struct ScopeEntries {
  std::vector<UrlScopeEntry> urls;
  std::vector<PathScopeEntry> paths;
};

// The typed entries of one resolved scope.
struct OpenerScope {
  ScopeEntries allowed;
  ScopeEntries denied;
};

// Reads every value; fails on the first that is neither entry form.
Expected<OpenerScope> read_scope(const acl::ResolvedScope& scope);

// Allowed and denied entries of several scopes in one list each, in the
// order given (command scopes first, then the global scope).
OpenerScope merge_scopes(const std::vector<const OpenerScope*>& scopes);

enum class Verdict : bool { kRefused, kAllowed };

// A denied entry that matches and accepts the program refuses; otherwise an
// allowed entry that matches and accepts is required.
Verdict judge_url(const OpenerScope& scope, std::string_view url,
                  const std::optional<std::string>& program);
// The same for a path, which must be canonical: the form that is opened
// afterwards, so that what is checked is what is opened.
Verdict judge_path(const OpenerScope& scope, std::string_view canonical,
                   const std::optional<std::string>& program);

// The absolute path with every symbolic link and "." or ".." resolved, as
// far as the path exists; the rest is normalised lexically. A ".." after a
// linked folder leads out of the folder the link points to, not back to the
// link's own folder. Texts are UTF-8.
Expected<std::string> canonical_path(std::string_view path);

}  // namespace velmora::opener
