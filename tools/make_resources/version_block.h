// The version resource (VS_VERSIONINFO): the fixed file information, one
// string table and the translation list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmora::resources {

struct VersionInfo {
  // File and product version, four parts.
  std::array<std::uint16_t, 4> version{};
  // The string table's key: language and code page as eight hex digits.
  std::string string_table = "000004b0";
  // Name and value pairs, in the order they are written.
  std::vector<std::pair<std::string, std::string>> strings;
  // The translation entry: language, code page.
  std::uint16_t translation_language = 0x0000;
  std::uint16_t translation_code_page = 0x04B0;
};

std::vector<std::uint8_t> version_block(const VersionInfo& info);

}  // namespace velmora::resources
