/*
 * Turns the first image of an icon file into RGBA pixels, accepting it only if it is a 16x16 PNG.
 * The directory is validated and split into entries, then the front entry's bytes go through
 * libpng. A failure at either stage comes back as an error message instead of a result.
 */
#include "icon_file.h"

#include <png.h>

#include <string>

namespace velmora::icons {
namespace {

// Does no bounds check, so the caller must ensure that at + 1 is inside the span. Bytes 20 01
// (hex) give 0x0120, or 288.
std::uint16_t read_u16_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Each byte is widened before its shift, so a top byte of 0x80 or more never lands in the sign
  // bit of an int.
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint32_t kDefaultIconSide = 16;

}  // namespace

Expected<std::vector<IconEntry>> parse_icon_directory(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize) return make_error("icon file is shorter than its header");
  if (read_u16_le(file, 0) != 0 || read_u16_le(file, 2) != 1) {
    return make_error("not an icon file: the header is not reserved 0, type 1");
  }
  const std::size_t count = read_u16_le(file, 4);
  // This covers every directory read in the loop below: two entries need 6 + 2 * 16 = 38 bytes. A
  // count of zero passes and yields an empty list.
  if (file.size() < kHeaderSize + count * kEntrySize) {
    return make_error("icon directory of " + std::to_string(count) + " entries is truncated");
  }
  std::vector<IconEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kEntrySize;
    const std::uint32_t size = read_u32_le(file, at + 8);
    const std::uint32_t offset = read_u32_le(file, at + 12);
    // Testing offset first keeps the subtraction from wrapping. In a 100-byte file, offset 90 with
    // size 20 fails because only 10 bytes remain.
    if (offset > file.size() || file.size() - offset < size) {
      return make_error("icon image " + std::to_string(i + 1) + " lies outside the file");
    }
    // A side is stored in one byte, so 0 stands for 256.
    entries.push_back({file[at] == 0 ? 256u : file[at], file[at + 1] == 0 ? 256u : file[at + 1],
                       file.subspan(offset, size), file[at + 2], read_u16_le(file, at + 4),
                       read_u16_le(file, at + 6)});
  }
  return entries;
}

Expected<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
    return make_error(std::string("cannot read the PNG header: ") + image.message);
  }
  // 8-bit sRGB RGBA: libpng gives straight (not premultiplied) alpha here.
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format, which must be set before this. A 16x16 image takes 16 *
  // 16 * 4 = 1024 bytes.
  RgbaImage decoded{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    return make_error("cannot decode the PNG image: " + message);
  }
  return decoded;
}

Expected<RgbaImage> decode_default_window_icon(std::span<const std::uint8_t> ico_file) {
  auto entries = parse_icon_directory(ico_file);
  if (!entries) return Unexpected(entries.error());
  // Guards front(), which is undefined on an empty vector.
  if (entries->empty()) return make_error("the icon file holds no image");
  auto image = decode_png_rgba(entries->front().image);
  if (!image) return make_error("first image: " + image.error().message);
  // Checks the size from the PNG itself; the directory's width and height are not consulted.
  if (image->width != kDefaultIconSide || image->height != kDefaultIconSide) {
    return make_error("the first image is " + std::to_string(image->width) + "x" +
                      std::to_string(image->height) + ", not 16x16");
  }
  return image;
}

}  // namespace velmora::icons
