// The icon set's files and the default window icon decoded from it.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "icon_file.h"
#include "shell/assets/default_window_icon.h"

namespace velmora::icons {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode matters because a PNG signature contains line-end bytes that text mode may
// translate. A file that cannot be opened is recorded as a failure and gives empty contents, so
// callers check sizes before they index.
Bytes read_icon_file(const std::string& name) {
  std::ifstream in(std::string(VELMORA_ICONS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads n bytes, at most 4, with the least significant first. For the bytes 10 01 (hex) and n = 2
// the loop takes 01, then 10, giving 0x0110 = 272. The caller has to make sure that at + n lies
// inside b.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
  std::uint32_t value = 0;
  // Testing before decrementing lets the unsigned index reach 0 and stop there instead of wrapping
  // round.
  for (std::size_t i = n; i-- > 0;) value = (value << 8) | b[at + i];
  return value;
}

// PNG and icns numbers are stored most significant byte first. Each shifted byte is widened to 32
// bits unsigned beforehand; as a plain int, a first byte of 0x80 or more would be shifted into the
// sign bit.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The zeros and the empty optional remain when the matching chunk is absent, so expect_icon_png
// then fails on the comparison.
struct PngFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  int interlace = 0;
  std::optional<std::array<std::uint32_t, 2>> pixels_per_metre;
};

// Walks the chunks of a PNG file, checking the signature and chunk bounds.
PngFacts png_facts(std::span<const std::uint8_t> png) {
  constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngFacts facts;
  EXPECT_TRUE(png.size() >= 8 && std::equal(kSignature.begin(), kSignature.end(), png.begin()));
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, which makes 12
  // bytes besides the body. The walk starts after the 8-byte signature and ends when fewer than 12
  // bytes are left.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    EXPECT_LE(at + 12 + length, png.size()) << type;
    // The bounds check above does not stop the function, so the body is cut to what the file still
    // holds to keep subspan within range.
    const auto body = png.subspan(at + 8, std::min<std::size_t>(length, png.size() - at - 8));
    if (type == "IHDR") {
      // IHDR holds width at 0, height at 4, then single bytes: depth at 8, colour type at 9 and
      // interlace at 12. Bytes 10 and 11, compression and filter method, are skipped. IHDR is the
      // first chunk of a PNG, so this assignment does not discard a resolution read earlier.
      facts = {be32(body, 0), be32(body, 4), body[8], body[9], body[12], std::nullopt};
    } else if (type == "pHYs") {
      EXPECT_EQ(body[8], 1) << "pHYs unit is not the metre";
      facts.pixels_per_metre = {be32(body, 0), be32(body, 4)};
    }
    at += 12 + length;
  }
  return facts;
}

void expect_icon_png(std::span<const std::uint8_t> png, std::uint32_t side) {
  const PngFacts facts = png_facts(png);
  EXPECT_EQ(facts.width, side);
  EXPECT_EQ(facts.height, side);
  EXPECT_EQ(facts.bit_depth, 8);
  // Colour type 6 is RGB with alpha, so at 8 bits a pixel takes 4 bytes. The decoding test relies
  // on this when it compares rows without any conversion.
  EXPECT_EQ(facts.colour_type, 6);
  EXPECT_EQ(facts.interlace, 0);
  // 2835 pixels per metre is 72 per inch: 72 / 0.0254 is 2834.6, rounded up.
  EXPECT_EQ(facts.pixels_per_metre, (std::array<std::uint32_t, 2>{2835, 2835}));
}

// One directory entry with its fields widened to 32 bits. The width and height stay as the raw
// bytes, so a side of 256 appears here as 0.
struct IcoEntry {
  std::uint32_t width_byte, height_byte, colours, reserved, planes, bits, size, offset;
};

std::vector<IcoEntry> ico_entries(std::span<const std::uint8_t> ico) {
  std::vector<IcoEntry> entries;
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);
  const std::uint32_t count = le(ico, 4, 2);
  for (std::size_t i = 0; i < count; ++i) {
    // The header takes 6 bytes and each entry 16, so the second entry starts at byte 22.
    const std::size_t at = 6 + 16 * i;
    entries.push_back({ico[at], ico[at + 1], ico[at + 2], ico[at + 3], le(ico, at + 4, 2),
                       le(ico, at + 6, 2), le(ico, at + 8, 4), le(ico, at + 12, 4)});
  }
  return entries;
}

TEST(IconSet, IcoHoldsSixPngImagesFrom16To256) {
  const Bytes ico = read_icon_file("icon.ico");
  const auto entries = ico_entries(ico);
  const std::array<std::uint32_t, 6> sides{16, 32, 48, 64, 128, 256};
  // Has to be fatal, because the loop indexes entries by the positions in sides.
  ASSERT_EQ(entries.size(), sides.size());
  for (std::size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const IcoEntry& e = entries[i];
    EXPECT_EQ(e.width_byte, sides[i] % 256);  // 256 is written as 0
    EXPECT_EQ(e.height_byte, sides[i] % 256);
    EXPECT_EQ(e.colours, 0u);
    EXPECT_EQ(e.reserved, 0u);
    EXPECT_EQ(e.planes, 1u);
    EXPECT_EQ(e.bits, 32u);
    // The offset is widened before the addition so that the sum cannot wrap in 32 bits and look
    // small. It is fatal because subspan needs a range that lies inside the file.
    ASSERT_LE(std::size_t{e.offset} + e.size, ico.size());
    expect_icon_png(std::span(ico).subspan(e.offset, e.size), sides[i]);
  }
}

TEST(IconSet, PngFilesHaveTheirSizes) {
  expect_icon_png(read_icon_file("32x32.png"), 32);
  expect_icon_png(read_icon_file("128x128.png"), 128);
  expect_icon_png(read_icon_file("128x128@2x.png"), 256);
}

TEST(IconSet, IcnsHeaderGivesTheFileLength) {
  const Bytes icns = read_icon_file("icon.icns");
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  // The length field counts the whole file, including the 8 header bytes it is part of.
  EXPECT_EQ(be32(icns, 4), icns.size());
}

// Decodes with libpng's row interface and no transformations: for 8-bit
// RGBA the rows are the pixels as stored.
Bytes decode_rows(std::span<const std::uint8_t> png) {
  // The position shared with the read callback. libpng keeps a pointer to it, so it has to live
  // until the image has been read.
  struct Reader {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
  } reader{png};
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  // libpng takes a plain function pointer, so the lambda captures nothing and gets the reader back
  // through png_get_io_ptr.
  png_set_read_fn(read, &reader, [](png_structp p, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    // The position never passes the end, so the subtraction cannot wrap. png_error does not
    // return, which keeps the copy below from running past the data.
    if (r->data.size() - r->at < n) png_error(p, "truncated");
    std::copy_n(r->data.begin() + static_cast<std::ptrdiff_t>(r->at), n, out);
    r->at += n;
  });
  png_read_info(read, info);
  const std::size_t rows = png_get_image_height(read, info);
  const std::size_t stride = png_get_rowbytes(read, info);
  Bytes pixels(rows * stride);
  std::vector<png_bytep> pointers;
  // The row pointers lead into pixels, which already has its full size; resizing it after this
  // would leave them dangling.
  for (std::size_t y = 0; y < rows; ++y) pointers.push_back(pixels.data() + y * stride);
  png_read_image(read, pointers.data());
  png_destroy_read_struct(&read, &info, nullptr);
  return pixels;
}

TEST(DefaultWindowIcon, IsTheFirstImageOfTheIcoDecoded) {
  const Bytes ico = read_icon_file("icon.ico");
  const auto entries = ico_entries(ico);
  ASSERT_FALSE(entries.empty());
  const Bytes decoded = decode_rows(std::span(ico).subspan(entries[0].offset, entries[0].size));
  EXPECT_EQ(decoded, Bytes(kDefaultWindowIcon.begin(), kDefaultWindowIcon.end()));

  const platform::RgbaImageView view = default_window_icon();
  EXPECT_EQ(view.width, 16u);
  EXPECT_EQ(view.height, 16u);
  // Compares addresses, not contents: the view has to refer to the embedded array itself. The size
  // below is 16 * 16 pixels * 4 bytes = 1024.
  EXPECT_EQ(view.pixels.data(), kDefaultWindowIcon.data());
  EXPECT_EQ(view.pixels.size(), 1024u);
}

TEST(DefaultWindowIcon, CornersAreTransparent) {
  // Pixels are numbered row by row, 16 to a row: 0 and 15 end the first row, 240 = 15 * 16 and 255
  // end the last. Alpha is the fourth byte of a pixel, so pixel 255 is checked at byte 1023.
  for (const std::size_t pixel : {0u, 15u, 240u, 255u}) {
    EXPECT_EQ(kDefaultWindowIcon[4 * pixel + 3], 0) << "pixel " << pixel;
  }
}

// An .ico file from directory entries: the header, then one 16-byte entry
// per image, then the images in order.
struct IcoImage {
  Bytes image;
  std::uint8_t side = 16;  // the entry's width and height bytes
  // When set, written instead of the image's true offset or size.
  std::optional<std::uint32_t> offset;
  std::optional<std::uint32_t> size;
};

// The side is not taken from the image, so a test can list a 32 x 32 picture as 16 x 16.
IcoImage entry(Bytes image, std::uint8_t side = 16) {
  IcoImage out;
  out.image = std::move(image);
  out.side = side;
  return out;
}

IcoImage with_offset(IcoImage image, std::uint32_t offset) {
  image.offset = offset;
  return image;
}

IcoImage with_size(IcoImage image, std::uint32_t size) {
  image.size = size;
  return image;
}

// The inverse of le(): 272 written with n = 2 gives the bytes 10 01 (hex).
void put_le(Bytes& out, std::uint32_t value, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes ico_file(const std::vector<IcoImage>& images, std::uint16_t type = 1) {
  Bytes out;
  put_le(out, 0, 2);
  put_le(out, type, 2);
  put_le(out, static_cast<std::uint32_t>(images.size()), 2);
  // Image data starts right after the directory: with two images, at 6 + 16 * 2 = 38.
  auto at = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const IcoImage& i : images) {
    out.insert(out.end(), {i.side, i.side, 0, 0});
    put_le(out, 1, 2);   // planes
    put_le(out, 32, 2);  // bits per pixel
    put_le(out, i.size.value_or(static_cast<std::uint32_t>(i.image.size())), 4);
    put_le(out, i.offset.value_or(at), 4);
    // Moves on by the true size even when the entry states another one, so a false size in one
    // entry leaves the offsets of the later entries correct.
    at += static_cast<std::uint32_t>(i.image.size());
  }
  for (const IcoImage& i : images) out.insert(out.end(), i.image.begin(), i.image.end());
  return out;
}

Bytes first_image_of_the_icon_set() {
  const Bytes ico = read_icon_file("icon.ico");
  const auto entries = ico_entries(ico);
  EXPECT_FALSE(entries.empty());
  if (entries.empty()) return {};
  const auto begin = ico.begin() + entries[0].offset;
  return Bytes(begin, begin + entries[0].size);
}

TEST(DecodeDefaultWindowIcon, TakesTheFirstImageWhenItIs16By16) {
  const Bytes png16 = first_image_of_the_icon_set();
  const Bytes png32 = read_icon_file("32x32.png");
  // The 32 x 32 image in second place shows that further images are allowed and do not influence
  // the result.
  auto decoded = decode_default_window_icon(ico_file({entry(png16), entry(png32, 32)}));
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width, 16u);
  EXPECT_EQ(decoded->height, 16u);
  EXPECT_EQ(decoded->pixels, Bytes(kDefaultWindowIcon.begin(), kDefaultWindowIcon.end()));
}

TEST(DecodeDefaultWindowIcon, RefusesWhatIsNotAUsableIconFile) {
  const Bytes png16 = first_image_of_the_icon_set();
  const Bytes png32 = read_icon_file("32x32.png");
  const auto size16 = static_cast<std::uint32_t>(png16.size());
  // Half of the file keeps the PNG header readable, so the failure comes from decoding the pixels
  // and not from reading the header.
  const Bytes truncated_png(png16.begin(), png16.begin() + static_cast<std::ptrdiff_t>(size16 / 2));
  // A header that counts two entries, followed by one entry and no image.
  Bytes two_entries_one_written = ico_file({entry(png16)});
  // Cuts the file to 22 bytes and raises the low byte of the count to 2, while a directory of two
  // entries needs 6 + 32 = 38.
  two_entries_one_written.resize(6 + 16);
  two_entries_one_written[4] = 2;

  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  const Case cases[] = {
      {"empty file", {}, "icon file is shorter than its header"},
      {"short header", {0, 0, 1}, "icon file is shorter than its header"},
      {"cursor file", ico_file({entry(png16)}, 2),
       "not an icon file: the header is not reserved 0, type 1"},
      {"reserved word set",
       [&] {
         Bytes file = ico_file({entry(png16)});
         file[0] = 1;
         return file;
       }(),
       "not an icon file: the header is not reserved 0, type 1"},
      {"directory cut short", two_entries_one_written, "icon directory of 2 entries is truncated"},
      {"no image", ico_file({}), "the icon file holds no image"},
      {"image starts past the end", ico_file({with_offset(entry(png16), 1u << 20)}),
       "icon image 1 lies outside the file"},
      {"image runs past the end", ico_file({with_size(entry(png16), size16 + 1)}),
       "icon image 1 lies outside the file"},
      // offset + size wraps around in 32 bits and would land inside the file.
      {"offset and size wrap around",
       ico_file({with_size(with_offset(entry(png16), 0xFFFFFFF0u), 0x20u)}),
       "icon image 1 lies outside the file"},
      {"second image outside", ico_file({entry(png16), with_size(entry(png32), 0x7FFFFFFFu)}),
       "icon image 2 lies outside the file"},
      {"first image 32 x 32", ico_file({entry(png32, 32), entry(png16)}),
       "the first image is 32x32, not 16x16"},
      // The directory's size bytes are not trusted: the PNG's own size counts.
      {"32 x 32 image listed as 16 x 16", ico_file({entry(png32), entry(png16)}),
       "the first image is 32x32, not 16x16"},
      {"first image not a PNG", ico_file({entry(Bytes(64, 0x42))}),
       "first image: cannot read the PNG header"},
      {"first image cut short", ico_file({entry(truncated_png)}),
       "first image: cannot decode the PNG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_default_window_icon(c.file);
    ASSERT_FALSE(decoded);
    // Compares just the start of the message, so that detail may follow the expected text; the
    // full message is printed on a mismatch.
    EXPECT_EQ(decoded.error().message.substr(0, c.message.size()), c.message)
        << decoded.error().message;
  }
}

}  // namespace
}  // namespace velmora::icons
