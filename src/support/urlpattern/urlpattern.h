// URL patterns following the WHATWG URL Pattern Standard
// (https://urlpattern.spec.whatwg.org/).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/expected.h"
#include "support/url/url.h"

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
struct Init {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash,
      base_url;
};

enum class IgnoreCase : bool { kNo = false, kYes = true };

struct Options {
  IgnoreCase ignore_case = IgnoreCase::kNo;
};

// Either a constructor string or an init dictionary.
using Input = std::variant<std::string, Init>;

struct ComponentResult {
  std::string input;
  std::map<std::string, std::optional<std::string>> groups;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult
struct Result {
  std::vector<Input> inputs;
  ComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

struct PatternError {
  std::string message;  // the standard's TypeError, with what failed
};

class UrlPattern {
 public:
  // https://urlpattern.spec.whatwg.org/#url-pattern-create
  static Expected<UrlPattern, PatternError> create(const Input& input,
                                                   std::optional<std::string_view> base_url = {},
                                                   Options options = {});
  UrlPattern(UrlPattern&&) noexcept;
  UrlPattern& operator=(UrlPattern&&) noexcept;
  ~UrlPattern();

  // https://urlpattern.spec.whatwg.org/#url-pattern-match; a failure to
  // process the input is an error, no match is an empty optional.
  Expected<std::optional<Result>, PatternError> exec(
      const Input& input, std::optional<std::string_view> base_url = {}) const;
  Expected<bool, PatternError> test(const Input& input,
                                    std::optional<std::string_view> base_url = {}) const;
  // Matching an already parsed URL, the common case for callers.
  bool test(const url::Url& url) const;

  // The component patterns' pattern strings.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  bool has_regexp_groups() const;

 private:
  struct Components;
  explicit UrlPattern(std::unique_ptr<Components> components);
  std::unique_ptr<Components> components_;
};

}  // namespace velmora::urlpattern
