// Turning a request path into an asset key.
#pragma once

#include <string>
#include <string_view>

namespace velmora::assets {

// The path under a root, split at "/" and "\" alike, empty and "." segments
// dropped, ".." segments kept as they are, joined with "/" after a leading
// "/". The result ends with "/" only when it is "/" alone.
std::string asset_key(std::string_view path);

}  // namespace velmora::assets
