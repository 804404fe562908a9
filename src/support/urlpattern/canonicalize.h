// https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks: the encoding
// callbacks, which canonicalise fixed text the way the URL parser would.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/expected.h"
#include "support/url/url.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

using Canonical = Expected<std::string, PatternError>;

// https://urlpattern.spec.whatwg.org/#create-a-dummy-url
url::Url create_dummy_url();

// The constructor string parser passes this function by name to compile_component when it checks
// whether the protocol matches a special scheme, so its signature must stay convertible to
// EncodingCallback.
Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
// Default arguments are not part of a function's type, so code that needs a one-argument callback
// has to wrap this in a lambda or similar. An absent protocol, nullopt, stays distinct from an
// empty one.
Canonical canonicalize_port(std::string_view port_value,
                            std::optional<std::string_view> protocol_value = std::nullopt);
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

}  // namespace velmora::urlpattern
