// A compiled resource file (.res): the form in which the resource
// compiler's output reaches the linker; windres turns it into an object.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::resources {

inline constexpr std::uint16_t kTypeIcon = 3;
inline constexpr std::uint16_t kTypeGroupIcon = 14;
inline constexpr std::uint16_t kTypeVersion = 16;
inline constexpr std::uint16_t kTypeManifest = 24;
inline constexpr std::uint16_t kLanguageEnglishUs = 1033;

// A resource with a numeric type and a numeric name.
struct Resource {
  std::uint16_t type = 0;
  std::uint16_t name = 0;
  std::uint16_t language = kLanguageEnglishUs;
  std::vector<std::uint8_t> data;
};

// The .res bytes: the empty entry that marks the format, then each
// resource's header and data, every part on a 4-byte boundary.
std::vector<std::uint8_t> res_file(const std::vector<Resource>& resources);

// Appends little-endian values, and zero bytes up to a 4-byte boundary.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);
void pad_to_4(std::vector<std::uint8_t>& out);

}  // namespace velmora::resources
