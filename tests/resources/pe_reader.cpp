/*
 * Parses a 64-bit Windows executable held in memory into an Image: a few header fields, the names
 * of the DLLs it imports and its numbered resources. read_image checks the headers first and then
 * fills the reader's section table, which turns relative virtual addresses into file offsets; the
 * import tables and the resource tree can only be read after that. The first structure found out
 * of bounds ends the read with an error, so no partly filled Image is returned. Names and resource
 * data are copied out of the file's bytes.
 */
#include "pe_reader.h"

#include <algorithm>
#include <optional>

namespace velmora::pe {
namespace {

struct Section {
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_offset = 0;
  std::uint32_t raw_size = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> file) : file_(file) {}

  // Subtracts instead of computing at + size, which could wrap around. In a file of 100 bytes
  // has(96, 4) holds and has(97, 4) does not.
  bool has(std::size_t at, std::size_t size) const {
    return at <= file_.size() && file_.size() - at >= size;
  }
  // This, u32 and bytes check nothing themselves; the range must have passed has or offset_of
  // before.
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(file_[at] | (file_[at + 1] << 8));
  }
  std::uint32_t u32(std::size_t at) const {
    return std::uint32_t{u16(at)} | (std::uint32_t{u16(at + 2)} << 16);
  }
  std::span<const std::uint8_t> bytes(std::size_t at, std::size_t size) const {
    return file_.subspan(at, size);
  }

  // The file offset of `size` bytes at a relative virtual address.
  std::optional<std::size_t> offset_of(std::uint32_t rva, std::size_t size = 1) const {
    for (const auto& section : sections_) {
      // Either size can be the larger: memory past the raw data is filled with zeros, while raw
      // data is padded to the file's alignment.
      const std::uint64_t extent = std::max(section.virtual_size, section.raw_size);
      if (rva < section.virtual_address || rva - section.virtual_address + size > extent) continue;
      // With a section at address 0x1000 and raw offset 0x400, address 0x1010 gives 0x410.
      const std::size_t at = section.raw_offset + (rva - section.virtual_address);
      // The range belongs to this section but its bytes are not all in the file, so there is no
      // offset to give.
      if (rva - section.virtual_address + size > section.raw_size || !has(at, size)) {
        return std::nullopt;
      }
      return at;
    }
    return std::nullopt;
  }

  // A zero-terminated ASCII text at a relative virtual address.
  std::optional<std::string> text_at(std::uint32_t rva) const {
    auto at = offset_of(rva);
    if (!at) return std::nullopt;
    std::string text;
    // Nothing states the text's length; reaching the end of the file without a zero byte gives
    // nullopt.
    for (std::size_t i = *at; i < file_.size(); ++i) {
      if (file_[i] == 0) return text;
      text += static_cast<char>(file_[i]);
    }
    return std::nullopt;
  }

  // Filled by read_image; while it is empty, offset_of finds nothing.
  std::vector<Section> sections_;

 private:
  std::span<const std::uint8_t> file_;
};

constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kImportDirectory = 1;
constexpr std::size_t kResourceDirectory = 2;
constexpr std::size_t kDelayImportDirectory = 13;

// The DLL names of an import table (20-byte descriptors, name at +12) or a
// delay-load table (32-byte descriptors, name at +4), up to the zero entry.
Expected<std::vector<std::string>> dll_names(const Reader& reader, std::uint32_t rva,
                                             std::size_t entry_size, std::size_t name_at) {
  std::vector<std::string> names;
  // Address 0 means that the image has no such table, which is no error.
  if (rva == 0) return names;
  for (std::uint32_t entry = rva;; entry += static_cast<std::uint32_t>(entry_size)) {
    auto at = reader.offset_of(entry, entry_size);
    if (!at) return make_error("an import descriptor lies outside the sections");
    const std::uint32_t name_rva = reader.u32(*at + name_at);
    // A zero name field alone marks the end. A table without one runs on until a descriptor falls
    // outside the sections and gives an error.
    if (name_rva == 0) return names;
    auto name = reader.text_at(name_rva);
    if (!name) return make_error("an imported DLL's name lies outside the sections");
    names.push_back(*name);
  }
}

// The resource directory's three levels: type, name, language.
Status read_resources(const Reader& reader, std::size_t base, std::size_t size,
                      std::vector<ResourceEntry>& out) {
  // The lambda gets itself as self, because it cannot name itself to recurse. path is a copy, so
  // the IDs set on one branch do not leak into its siblings.
  auto directory = [&](std::uint32_t offset, int level, ResourceEntry path, auto& self) -> Status {
    if (offset > size || size - offset < 16 || !reader.has(base + offset, 16)) {
      return make_error("a resource directory lies outside the resource section");
    }
    const std::size_t at = base + offset;
    // Named and numbered entries are counted separately but lie in one array, 8 bytes each.
    const std::size_t count = std::size_t{reader.u16(at + 12)} + reader.u16(at + 14);
    if (!reader.has(at + 16, count * 8) || offset + 16 + count * 8 > size) {
      return make_error("a resource directory's entries lie outside the resource section");
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t id = reader.u32(at + 16 + i * 8);
      const std::uint32_t target = reader.u32(at + 16 + i * 8 + 4);
      if ((id & 0x80000000u) != 0) return make_error("a resource has a name, not a numeric ID");
      ResourceEntry entry = path;
      (level == 0 ? entry.type : level == 1 ? entry.name : entry.language) = id;
      const bool subdirectory = (target & 0x80000000u) != 0;
      // Levels 0 and 1 must lead to directories and level 2 to data. This also bounds the
      // recursion when a directory points back to itself.
      if (subdirectory != (level < 2)) {
        return make_error("the resource directory is not three levels deep");
      }
      if (subdirectory) {
        if (auto read = self(target & 0x7FFFFFFFu, level + 1, entry, self); !read) return read;
        continue;
      }
      if (target > size || size - target < 16 || !reader.has(base + target, 16)) {
        return make_error("a resource data entry lies outside the resource section");
      }
      // Directory offsets count from base, but the data's address is relative to the image and has
      // to go through the section table.
      const std::uint32_t data_rva = reader.u32(base + target);
      const std::uint32_t data_size = reader.u32(base + target + 4);
      entry.code_page = reader.u32(base + target + 8);
      auto data_at = reader.offset_of(data_rva, data_size);
      if (!data_at) return make_error("a resource's data lies outside the sections");
      const auto data = reader.bytes(*data_at, data_size);
      entry.data.assign(data.begin(), data.end());
      out.push_back(std::move(entry));
    }
    return {};
  };
  return directory(0, 0, ResourceEntry{}, directory);
}

}  // namespace

Expected<Image> read_image(std::span<const std::uint8_t> file) {
  Reader reader(file);
  if (!reader.has(0, 64) || reader.u16(0) != 0x5A4D) return make_error("no MZ header");
  // The field at 0x3C holds the offset of the PE signature; 4 bytes of signature and 20 of file
  // header make the 24 checked next.
  const std::size_t pe = reader.u32(0x3C);
  if (!reader.has(pe, 24) || reader.u32(pe) != 0x00004550) return make_error("no PE signature");
  Image image;
  image.machine = reader.u16(pe + 4);
  const std::size_t section_count = reader.u16(pe + 6);
  const std::size_t optional_size = reader.u16(pe + 20);
  const std::size_t optional = pe + 24;
  // 112 bytes are the fixed part of a PE32+ optional header, which covers the reads at 68 and 108
  // below.
  if (!reader.has(optional, optional_size) || optional_size < 112) {
    return make_error("the optional header is truncated");
  }
  image.optional_header_magic = reader.u16(optional);
  if (image.optional_header_magic != kPe32PlusMagic) return make_error("not a PE32+ image");
  image.subsystem = reader.u16(optional + 68);
  const std::size_t directory_count = reader.u32(optional + 108);
  // 16 directories, for example, need 112 + 128 = 240 bytes.
  if (optional_size < 112 + directory_count * 8)
    return make_error("the data directories are truncated");

  // The section table follows the optional header's stated size, which may vary.
  const std::size_t sections = optional + optional_size;
  if (!reader.has(sections, section_count * 40))
    return make_error("the section table is truncated");
  for (std::size_t i = 0; i < section_count; ++i) {
    const std::size_t at = sections + i * 40;
    // Filled by position in the order of Section's fields, which is not the order in the file:
    // there the virtual size at +8 precedes the address at +12, and the raw size at +16 the raw
    // offset at +20.
    reader.sections_.push_back(
        {reader.u32(at + 12), reader.u32(at + 8), reader.u32(at + 20), reader.u32(at + 16)});
  }
  // A directory past the stated count reads as 0, the same as an absent one.
  auto directory_rva = [&](std::size_t index) -> std::uint32_t {
    return index < directory_count ? reader.u32(optional + 112 + index * 8) : 0;
  };
  auto directory_size = [&](std::size_t index) -> std::uint32_t {
    return index < directory_count ? reader.u32(optional + 112 + index * 8 + 4) : 0;
  };

  auto imports = dll_names(reader, directory_rva(kImportDirectory), 20, 12);
  if (!imports) return Unexpected(imports.error());
  image.imported_dlls = *std::move(imports);
  auto delayed = dll_names(reader, directory_rva(kDelayImportDirectory), 32, 4);
  if (!delayed) return Unexpected(delayed.error());
  image.delay_imported_dlls = *std::move(delayed);

  if (const std::uint32_t rva = directory_rva(kResourceDirectory); rva != 0) {
    const std::uint32_t size = directory_size(kResourceDirectory);
    // The whole directory must lie in one section, since read_resources adds plain offsets to
    // base.
    auto base = reader.offset_of(rva, size);
    if (!base) return make_error("the resource directory lies outside the sections");
    if (auto read = read_resources(reader, *base, size, image.resources); !read) {
      return Unexpected(read.error());
    }
  }
  return image;
}

}  // namespace velmora::pe
