#include "resource_file.h"

namespace velmora::resources {
namespace {

// Memory flags of the 16-bit era; the linker drops them, but resource
// compilers still write them: moveable, pure, discardable.
constexpr std::uint16_t kMemoryFlags = 0x1030;
constexpr std::uint32_t kHeaderSize = 32;  // with numeric type and name

void put_header(std::vector<std::uint8_t>& out, std::uint32_t data_size, std::uint16_t type,
                std::uint16_t name, std::uint16_t memory_flags, std::uint16_t language) {
  put_u32(out, data_size);
  put_u32(out, kHeaderSize);
  put_u16(out, 0xFFFF);  // numeric type follows
  put_u16(out, type);
  put_u16(out, 0xFFFF);  // numeric name follows
  put_u16(out, name);
  put_u32(out, 0);  // data version
  put_u16(out, memory_flags);
  put_u16(out, language);
  put_u32(out, 0);  // version
  put_u32(out, 0);  // characteristics
}

}  // namespace

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put_u16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

void pad_to_4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

std::vector<std::uint8_t> res_file(const std::vector<Resource>& resources) {
  std::vector<std::uint8_t> out;
  put_header(out, 0, 0, 0, 0, 0);
  for (const auto& resource : resources) {
    put_header(out, static_cast<std::uint32_t>(resource.data.size()), resource.type, resource.name,
               kMemoryFlags, resource.language);
    out.insert(out.end(), resource.data.begin(), resource.data.end());
    pad_to_4(out);
  }
  return out;
}

}  // namespace velmora::resources
