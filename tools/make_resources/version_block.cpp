#include "version_block.h"

#include "resource_file.h"

namespace velmora::resources {
namespace {

constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;

// UTF-8 to UTF-16 code units, with the terminating zero. The texts are the
// build's own configuration; ill-formed UTF-8 is not looked for.
std::vector<std::uint16_t> utf16_terminated(const std::string& text) {
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size()) length = 1;
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      units.push_back(static_cast<std::uint16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(code));
    }
  }
  units.push_back(0);
  return units;
}

// One node of the block: wLength, wValueLength, wType, the key, padding,
// the value, padding, the children. wLength counts everything but the
// padding after the last child; wValueLength counts bytes for binary
// values and UTF-16 units (with the terminator) for text.
struct Node {
  std::string key;
  std::uint16_t type = kBinary;
  std::vector<std::uint8_t> value;
  std::uint16_t value_length = 0;
  std::vector<Node> children;
};

std::vector<std::uint8_t> serialise(const Node& node) {
  std::vector<std::uint8_t> out(4, 0);  // wLength and wValueLength, filled in below
  put_u16(out, node.type);
  for (const std::uint16_t unit : utf16_terminated(node.key)) put_u16(out, unit);
  pad_to_4(out);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const auto& child : node.children) {
    pad_to_4(out);
    const auto bytes = serialise(child);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  const auto length = static_cast<std::uint16_t>(out.size());
  out[0] = static_cast<std::uint8_t>(length & 0xFF);
  out[1] = static_cast<std::uint8_t>(length >> 8);
  out[2] = static_cast<std::uint8_t>(node.value_length & 0xFF);
  out[3] = static_cast<std::uint8_t>(node.value_length >> 8);
  return out;
}

Node text_node(const std::string& key, const std::string& value) {
  Node node{key, kText, {}, 0, {}};
  const auto units = utf16_terminated(value);
  for (const std::uint16_t unit : units) put_u16(node.value, unit);
  node.value_length = static_cast<std::uint16_t>(units.size());
  return node;
}

std::vector<std::uint8_t> fixed_file_info(const std::array<std::uint16_t, 4>& version) {
  const std::uint32_t most = (std::uint32_t{version[0]} << 16) | version[1];
  const std::uint32_t least = (std::uint32_t{version[2]} << 16) | version[3];
  std::vector<std::uint8_t> out;
  put_u32(out, 0xFEEF04BD);  // signature
  put_u32(out, 0x00010000);  // structure version 1.0
  put_u32(out, most);        // file version
  put_u32(out, least);
  put_u32(out, most);  // product version
  put_u32(out, least);
  put_u32(out, 0x3F);        // flags mask: every defined flag
  put_u32(out, 0);           // flags: none
  put_u32(out, 0x00040004);  // Windows NT, 32-bit Windows API
  put_u32(out, 1);           // application
  put_u32(out, 0);           // subtype
  put_u32(out, 0);           // date
  put_u32(out, 0);
  return out;
}

}  // namespace

std::vector<std::uint8_t> version_block(const VersionInfo& info) {
  Node table{info.string_table, kText, {}, 0, {}};
  for (const auto& [name, value] : info.strings) table.children.push_back(text_node(name, value));
  Node translation{"Translation", kBinary, {}, 4, {}};
  put_u16(translation.value, info.translation_language);
  put_u16(translation.value, info.translation_code_page);

  const auto fixed = fixed_file_info(info.version);
  Node root{"VS_VERSION_INFO", kBinary, fixed, static_cast<std::uint16_t>(fixed.size()), {}};
  root.children.push_back(Node{"StringFileInfo", kText, {}, 0, {table}});
  root.children.push_back(Node{"VarFileInfo", kText, {}, 0, {translation}});
  return serialise(root);
}

}  // namespace velmora::resources
