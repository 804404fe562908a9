// A compiled regular expression with ECMAScript "v"-flag semantics, the
// component matcher of a URL pattern. The engine choice is explained in regex.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

class Regex {
 public:
  // https://tc39.es/ecma262/#sec-regexpcreate with flags "v" or "vi".
  static Expected<Regex, PatternError> create(std::string_view ecmascript_pattern,
                                              IgnoreCase ignore_case);

  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  // https://tc39.es/ecma262/#sec-regexpbuiltinexec from index 0: on a match,
  // the captures 1..n (unset ones are empty optionals); otherwise nothing.
  // A subject that is not UTF-8 or that exceeds the match limit never matches.
  std::optional<std::vector<std::optional<std::string>>> exec(std::string_view subject) const;
  bool test(std::string_view subject) const;

 private:
  struct Compiled;
  explicit Regex(std::unique_ptr<Compiled> compiled);
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace velmora::urlpattern
