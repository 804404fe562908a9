#include "support/urlpattern/urlpattern.h"

#include <array>

#include "support/urlpattern/canonicalize.h"
#include "support/urlpattern/component.h"
#include "support/urlpattern/constructor_string_parser.h"
#include "support/urlpattern/error.h"
#include "support/urlpattern/init_processing.h"

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#url-pattern
struct UrlPattern::Components {
  Component protocol, username, password, hostname, port, pathname, search, hash;

  // Matches the eight component strings, in the order of the struct.
  std::optional<Result> exec(const std::array<std::string_view, 8>& values) const {
    Result result;
    const std::array<std::pair<const Component*, ComponentResult*>, 8> slots = {{
        {&protocol, &result.protocol},
        {&username, &result.username},
        {&password, &result.password},
        {&hostname, &result.hostname},
        {&port, &result.port},
        {&pathname, &result.pathname},
        {&search, &result.search},
        {&hash, &result.hash},
    }};
    for (std::size_t i = 0; i < slots.size(); ++i) {
      auto component_result = exec_component(*slots[i].first, values[i]);
      if (!component_result) return std::nullopt;
      *slots[i].second = std::move(*component_result);
    }
    return result;
  }

  bool test(const std::array<std::string_view, 8>& values) const {
    const std::array<const Component*, 8> components = {&protocol, &username, &password, &hostname,
                                                        &port,     &pathname, &search,   &hash};
    for (std::size_t i = 0; i < components.size(); ++i) {
      if (!test_component(*components[i], values[i])) return false;
    }
    return true;
  }
};

namespace {

// Compiles one component into its slot, keeping the first failure.
bool compile_into(std::optional<Component>& slot, std::string_view input,
                  const EncodingCallback& encoding_callback, const ParseOptions& options,
                  std::optional<PatternError>& error) {
  auto component = compile_component(input, encoding_callback, options);
  if (!component) {
    error = std::move(component).error();
    return false;
  }
  slot.emplace(std::move(*component));
  return true;
}

// https://url.spec.whatwg.org/#concept-url-port serialized, for the URL's scheme's
// default port only: "a string which represents its corresponding default port in
// radix-10 using ASCII digits".
bool is_default_port_string(std::string_view protocol, std::string_view port) {
  const auto default_port = url::default_port(protocol);
  return default_port && port == std::to_string(*default_port);
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  if (input[0] == '{' && input[1] == '[') return true;
  if (input[0] == '\\' && input[1] == '[') return true;
  return false;
}

}  // namespace

Expected<UrlPattern, PatternError> UrlPattern::create(const Input& input,
                                                      std::optional<std::string_view> base_url,
                                                      Options options) {
  // 1. Let init be null.
  Init init;
  if (const auto* input_string = std::get_if<std::string>(&input)) {
    // 2.1. Set init to the result of running parse a constructor string given input.
    auto parsed = parse_constructor_string(*input_string);
    if (!parsed) return Unexpected(std::move(parsed).error());
    init = std::move(*parsed);
    // 2.2. If baseURL is null and init["protocol"] does not exist, then throw a TypeError.
    if (!base_url && !init.protocol) {
      return pattern_error("the relative pattern '" + *input_string + "' needs a base URL");
    }
    // 2.3. If baseURL is not null, set init["baseURL"] to baseURL.
    if (base_url) init.base_url = std::string(*base_url);
  } else {
    // 3.2. If baseURL is not null, then throw a TypeError.
    if (base_url) return pattern_error("a base URL is given beside a pattern dictionary");
    // 3.3. Set init to input.
    init = std::get<Init>(input);
  }
  // 4. Let processedInit be the result of process a URLPatternInit given init, "pattern",
  // and null for every component.
  auto processed = process_init(init, InitType::kPattern);
  if (!processed) return Unexpected(std::move(processed).error());
  Init& processed_init = *processed;
  // 5. For each componentName, if processedInit[componentName] does not exist, set it to "*".
  for (auto* field : {&processed_init.protocol, &processed_init.username, &processed_init.password,
                      &processed_init.hostname, &processed_init.port, &processed_init.pathname,
                      &processed_init.search, &processed_init.hash}) {
    if (!*field) *field = "*";
  }
  // 6. If processedInit["protocol"] is a special scheme and processedInit["port"] is its
  // default port, then set processedInit["port"] to the empty string.
  if (url::is_special_scheme(*processed_init.protocol) &&
      is_default_port_string(*processed_init.protocol, *processed_init.port)) {
    processed_init.port = std::string();
  }
  // 7. Let urlPattern be a new URL pattern.
  std::optional<Component> protocol;
  std::optional<Component> username;
  std::optional<Component> password;
  std::optional<Component> hostname;
  std::optional<Component> port;
  std::optional<Component> pathname;
  std::optional<Component> search;
  std::optional<Component> hash;
  std::optional<PatternError> error;
  // 8-10. Compile the protocol, username and password components with the default options.
  if (!compile_into(protocol, *processed_init.protocol, canonicalize_protocol, kDefaultOptions,
                    error) ||
      !compile_into(username, *processed_init.username, canonicalize_username, kDefaultOptions,
                    error) ||
      !compile_into(password, *processed_init.password, canonicalize_password, kDefaultOptions,
                    error)) {
    return Unexpected(std::move(*error));
  }
  // 11-12. Compile the hostname component, as an IPv6 address or a hostname.
  const EncodingCallback hostname_callback =
      hostname_pattern_is_an_ipv6_address(*processed_init.hostname)
          ? EncodingCallback(canonicalize_ipv6_hostname)
          : EncodingCallback(canonicalize_hostname);
  if (!compile_into(hostname, *processed_init.hostname, hostname_callback, kHostnameOptions,
                    error)) {
    return Unexpected(std::move(*error));
  }
  // 13. Compile the port component with the default options.
  const EncodingCallback port_callback = [](std::string_view value) {
    return canonicalize_port(value);
  };
  if (!compile_into(port, *processed_init.port, port_callback, kDefaultOptions, error)) {
    return Unexpected(std::move(*error));
  }
  // 14. Let compileOptions be a copy of the default options with ignore case set.
  ParseOptions compile_options = kDefaultOptions;
  compile_options.ignore_case = options.ignore_case;
  // 15. If the protocol component matches a special scheme, compile the pathname with
  // the pathname options and ignore case set.
  if (protocol_component_matches_special_scheme(*protocol)) {
    ParseOptions path_compile_options = kPathnameOptions;
    path_compile_options.ignore_case = options.ignore_case;
    if (!compile_into(pathname, *processed_init.pathname, canonicalize_pathname,
                      path_compile_options, error)) {
      return Unexpected(std::move(*error));
    }
  } else if (!compile_into(pathname, *processed_init.pathname, canonicalize_opaque_pathname,
                           compile_options, error)) {
    // 16. Otherwise compile it as an opaque pathname with compileOptions.
    return Unexpected(std::move(*error));
  }
  // 17-18. Compile the search and hash components with compileOptions.
  if (!compile_into(search, *processed_init.search, canonicalize_search, compile_options, error) ||
      !compile_into(hash, *processed_init.hash, canonicalize_hash, compile_options, error)) {
    return Unexpected(std::move(*error));
  }
  // 19. Return urlPattern.
  return UrlPattern(std::make_unique<Components>(Components{
      std::move(*protocol), std::move(*username), std::move(*password), std::move(*hostname),
      std::move(*port), std::move(*pathname), std::move(*search), std::move(*hash)}));
}

Expected<std::optional<Result>, PatternError> UrlPattern::exec(
    const Input& input, std::optional<std::string_view> base_url) const {
  // 1-8. Let each component string be the empty string.
  std::array<std::string, 8> values;
  // 9-11. Let inputs be a list holding input.
  std::vector<Input> inputs{input};
  if (const auto* init = std::get_if<Init>(&input)) {
    // 12.1. If baseURLString was given, throw a TypeError.
    if (base_url) return pattern_error("a base URL is given beside a URL dictionary");
    // 12.2. Let applyResult be the result of process a URLPatternInit given input, "url",
    // and the empty strings. If this throws an exception, catch it, and return null.
    auto apply_result = process_init(*init, InitType::kUrl);
    if (!apply_result) return std::optional<Result>();
    // 12.3-10. Take over the component strings.
    values = {*apply_result->protocol, *apply_result->username, *apply_result->password,
              *apply_result->hostname, *apply_result->port,     *apply_result->pathname,
              *apply_result->search,   *apply_result->hash};
  } else {
    // 13.2. If input is a string:
    const auto& input_string = std::get<std::string>(input);
    std::optional<url::Url> base;
    if (base_url) {
      // 13.2.2.1. Set baseURL to the result of running the basic URL parser on baseURLString.
      auto parsed_base = url::parse(*base_url);
      // 13.2.2.2. If baseURL is failure, return null.
      if (!parsed_base) return std::optional<Result>();
      base = std::move(*parsed_base);
      // 13.2.2.3. Append baseURLString to inputs.
      inputs.emplace_back(std::string(*base_url));
    }
    // 13.2.3. Set url to the result of running the basic URL parser on input with baseURL.
    auto url = url::parse(input_string, base ? &*base : nullptr);
    // 13.2.4. If url is failure, return null.
    if (!url) return std::optional<Result>();
    // 13.3-11. Take over the URL's components.
    values = {url->scheme,
              url->username,
              url->password,
              url->host.value_or(std::string()),
              url->port ? std::to_string(*url->port) : std::string(),
              url->pathname(),
              url->query.value_or(std::string()),
              url->fragment.value_or(std::string())};
  }
  // 14-22. Run each component's regular expression; return null if one does not match.
  auto result = components_->exec(
      {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]});
  if (!result) return std::optional<Result>();
  // 23-24. Set result["inputs"] to inputs.
  result->inputs = std::move(inputs);
  return result;
}

Expected<bool, PatternError> UrlPattern::test(const Input& input,
                                              std::optional<std::string_view> base_url) const {
  auto result = exec(input, base_url);
  if (!result) return Unexpected(std::move(result).error());
  return result->has_value();
}

bool UrlPattern::test(const url::Url& url) const {
  // https://urlpattern.spec.whatwg.org/#url-pattern-match with a URL as input.
  const std::string port = url.port ? std::to_string(*url.port) : std::string();
  const std::string pathname = url.pathname();
  static const std::string kEmpty;
  return components_->test({url.scheme, url.username, url.password, url.host ? *url.host : kEmpty,
                            port, pathname, url.query ? *url.query : kEmpty,
                            url.fragment ? *url.fragment : kEmpty});
}

const std::string& UrlPattern::protocol() const { return components_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return components_->username.pattern_string; }
const std::string& UrlPattern::password() const { return components_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return components_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return components_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return components_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return components_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return components_->hash.pattern_string; }

bool UrlPattern::has_regexp_groups() const {
  for (const Component* component :
       {&components_->protocol, &components_->username, &components_->password,
        &components_->hostname, &components_->port, &components_->pathname, &components_->search,
        &components_->hash}) {
    if (component->has_regexp_groups) return true;
  }
  return false;
}

UrlPattern::UrlPattern(std::unique_ptr<Components> components)
    : components_(std::move(components)) {}
UrlPattern::UrlPattern(UrlPattern&&) noexcept = default;
UrlPattern& UrlPattern::operator=(UrlPattern&&) noexcept = default;
UrlPattern::~UrlPattern() = default;

}  // namespace velmora::urlpattern
