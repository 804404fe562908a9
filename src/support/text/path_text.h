// File-system paths to and from UTF-8 text. std::filesystem::path's narrow
// constructor and string() use the system's narrow code page, which on
// Windows is not UTF-8; these go through char8_t, so a path survives the
// round trip on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::text {

inline std::filesystem::path path_from_utf8(std::string_view utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace velmora::text
