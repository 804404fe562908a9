// The Content-Type with which the asset server answers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::assets {

// The type for `content` served under the request path `path`. A path that
// ends with ".svg" takes its type from the extension. Otherwise a file
// signature decides, unless there is none or it says "text/plain"; then the
// extension after the path's last "." does, and "text/html" for any other.
std::string_view content_type(std::string_view path, std::span<const std::uint8_t> content);

// The type for the extension after the last "." of `path`.
std::string_view content_type_from_extension(std::string_view path);

}  // namespace velmora::assets
