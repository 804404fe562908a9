#include "support/urlpattern/init_processing.h"

#include <string>
#include <string_view>

#include "support/url/url.h"
#include "support/urlpattern/canonicalize.h"
#include "support/urlpattern/error.h"
#include "support/urlpattern/pattern_string_generator.h"

namespace velmora::urlpattern {
namespace {

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type) {
  if (type != InitType::kPattern) return std::string(input);
  return escape_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::kUrl) return false;
  if (input.size() < 2) return false;
  if (input[0] == '\\' && input[1] == '/') return true;
  if (input[0] == '{' && input[1] == '/') return true;
  return false;
}

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
Canonical process_protocol_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (stripped_value.ends_with(':')) stripped_value.remove_suffix(1);
  if (type == InitType::kPattern) return std::string(stripped_value);
  return canonicalize_protocol(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init and the
// password and hostname variants, which share their shape.
Canonical process_for_init(std::string_view value, InitType type,
                           Canonical (*canonicalize)(std::string_view)) {
  if (type == InitType::kPattern) return std::string(value);
  return canonicalize(value);
}

// https://urlpattern.spec.whatwg.org/#process-port-for-init
Canonical process_port_for_init(std::string_view port_value, std::string_view protocol_value,
                                InitType type) {
  if (type == InitType::kPattern) return std::string(port_value);
  return canonicalize_port(port_value, protocol_value);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
Canonical process_pathname_for_init(std::string_view pathname_value,
                                    std::string_view protocol_value, InitType type) {
  if (type == InitType::kPattern) return std::string(pathname_value);
  if (protocol_value.empty() || url::is_special_scheme(protocol_value)) {
    return canonicalize_pathname(pathname_value);
  }
  return canonicalize_opaque_pathname(pathname_value);
}

// https://urlpattern.spec.whatwg.org/#process-search-for-init
Canonical process_search_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (stripped_value.starts_with('?')) stripped_value.remove_prefix(1);
  if (type == InitType::kPattern) return std::string(stripped_value);
  return canonicalize_search(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-hash-for-init
Canonical process_hash_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (stripped_value.starts_with('#')) stripped_value.remove_prefix(1);
  if (type == InitType::kPattern) return std::string(stripped_value);
  return canonicalize_hash(stripped_value);
}

// Stores a processed value, or reports its failure.
bool assign(std::optional<std::string>& field, Canonical value,
            std::optional<PatternError>& error) {
  if (!value) {
    error = std::move(value).error();
    return false;
  }
  field = std::move(*value);
  return true;
}

}  // namespace

Expected<Init, PatternError> process_init(const Init& init, InitType type) {
  // 1-9. Let result be a new URLPatternInit holding the given component values.
  Init result;
  if (type == InitType::kUrl) {
    result.protocol = result.username = result.password = result.hostname = result.port =
        result.pathname = result.search = result.hash = std::string();
  }
  // 10. Let baseURL be null.
  std::optional<url::Url> base_url;
  // 11. If init["baseURL"] exists:
  if (init.base_url) {
    // 11.1. Set baseURL to the result of running the basic URL parser on init["baseURL"].
    auto parsed = url::parse(*init.base_url);
    // 11.2. If baseURL is failure, then throw a TypeError.
    if (!parsed) {
      return pattern_error("invalid base URL '" + *init.base_url + "': " + parsed.error().message);
    }
    base_url = std::move(*parsed);
    // 11.3. If init["protocol"] does not exist, inherit the scheme.
    if (!init.protocol) result.protocol = process_base_url_string(base_url->scheme, type);
    // 11.4. Inherit the username for "url" when no earlier component is given.
    if (type != InitType::kPattern && !init.protocol && !init.hostname && !init.port &&
        !init.username) {
      result.username = process_base_url_string(base_url->username, type);
    }
    // 11.5. Inherit the password for "url" when no earlier component is given.
    if (type != InitType::kPattern && !init.protocol && !init.hostname && !init.port &&
        !init.username && !init.password) {
      result.password = process_base_url_string(base_url->password, type);
    }
    // 11.6. If init contains neither "protocol" nor "hostname", inherit the host.
    if (!init.protocol && !init.hostname) {
      result.hostname = process_base_url_string(base_url->host.value_or(std::string()), type);
    }
    // 11.7. If init contains none of "protocol", "hostname" and "port", inherit the port.
    if (!init.protocol && !init.hostname && !init.port) {
      result.port = base_url->port ? std::to_string(*base_url->port) : std::string();
    }
    // 11.8. ... and not "pathname": inherit the serialized path.
    if (!init.protocol && !init.hostname && !init.port && !init.pathname) {
      result.pathname = process_base_url_string(base_url->pathname(), type);
    }
    // 11.9. ... and not "search": inherit the query.
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search) {
      result.search = process_base_url_string(base_url->query.value_or(std::string()), type);
    }
    // 11.10. ... and not "hash": inherit the fragment.
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search &&
        !init.hash) {
      result.hash = process_base_url_string(base_url->fragment.value_or(std::string()), type);
    }
  }
  std::optional<PatternError> error;
  // 12. If init["protocol"] exists, process it.
  if (init.protocol &&
      !assign(result.protocol, process_protocol_for_init(*init.protocol, type), error)) {
    return Unexpected(std::move(*error));
  }
  // 13. If init["username"] exists, process it.
  if (init.username &&
      !assign(result.username, process_for_init(*init.username, type, canonicalize_username),
              error)) {
    return Unexpected(std::move(*error));
  }
  // 14. If init["password"] exists, process it.
  if (init.password &&
      !assign(result.password, process_for_init(*init.password, type, canonicalize_password),
              error)) {
    return Unexpected(std::move(*error));
  }
  // 15. If init["hostname"] exists, process it.
  if (init.hostname &&
      !assign(result.hostname, process_for_init(*init.hostname, type, canonicalize_hostname),
              error)) {
    return Unexpected(std::move(*error));
  }
  // 16. Let resultProtocolString be result["protocol"] if it exists; otherwise the empty string.
  const std::string result_protocol_string = result.protocol.value_or(std::string());
  // 17. If init["port"] exists, process it.
  if (init.port &&
      !assign(result.port, process_port_for_init(*init.port, result_protocol_string, type),
              error)) {
    return Unexpected(std::move(*error));
  }
  // 18. If init["pathname"] exists:
  if (init.pathname) {
    // 18.1. Set result["pathname"] to init["pathname"].
    std::string pathname = *init.pathname;
    // 18.2. If baseURL is not null, has no opaque path, and the pathname is not absolute:
    if (base_url && !base_url->has_opaque_path && !is_absolute_pathname(pathname, type)) {
      // 18.2.1. Let baseURLPath be the processed serialized path of baseURL.
      const std::string base_url_path = process_base_url_string(base_url->pathname(), type);
      // 18.2.2. Let slash index be the index of the last "/" in baseURLPath.
      const std::size_t slash_index = base_url_path.rfind('/');
      // 18.2.3. If slash index is not null, prepend baseURLPath up to and including it.
      if (slash_index != std::string::npos) {
        pathname = base_url_path.substr(0, slash_index + 1) + pathname;
      }
    }
    // 18.3. Set result["pathname"] to the result of process pathname for init.
    if (!assign(result.pathname, process_pathname_for_init(pathname, result_protocol_string, type),
                error)) {
      return Unexpected(std::move(*error));
    }
  }
  // 19. If init["search"] exists, process it.
  if (init.search && !assign(result.search, process_search_for_init(*init.search, type), error)) {
    return Unexpected(std::move(*error));
  }
  // 20. If init["hash"] exists, process it.
  if (init.hash && !assign(result.hash, process_hash_for_init(*init.hash, type), error)) {
    return Unexpected(std::move(*error));
  }
  // 21. Return result.
  return result;
}

}  // namespace velmora::urlpattern
