/*
 * Normalises a path segment by segment, so that "a\.\b//" and "/a/b" both give "/a/b".
 */
#include "shell/assets/asset_key.h"

namespace velmora::assets {

std::string asset_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key.push_back('/');
      key.append(segment);
    }
    // Steps past the separator; after the last segment this is size + 1, which ends the loop.
    start = end + 1;
  }
  if (key.empty()) key.push_back('/');
  return key;
}

}  // namespace velmora::assets
