// The Windows build's velmora.exe, read with our own PE reader: the header,
// the imported DLLs and every resource, byte for byte, against the values
// the program must carry. Runs on the build machine; VELMORA_EXE names the
// executable and VELMORA_ICON_ICO the icon set's container.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

#include "pe_reader.h"

namespace velmora::pe {
namespace {

// Gives the whole content of the file that an environment variable names. The checks here record a
// failure without stopping, since gtest's ASSERT macros cannot be used in a function that returns
// a value; an unset variable gives an empty vector.
std::vector<std::uint8_t> read_file(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr) {
    ADD_FAILURE() << variable << " is not set";
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian: the bytes 34 12 read as 0x1234. The range is not checked here, so at + 1 must lie
// inside the span.
std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
// Both halves are widened to 32 bits before the shift. A bare uint16_t would be promoted to int,
// and a high half such as 0xFEEF would reach the sign bit.
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{u16(bytes, at)} | (std::uint32_t{u16(bytes, at + 2)} << 16);
}

// Loads both input files once for the whole suite. The tests share them through the static
// pointers and only read them, so their order does not matter.
class VelmoraExe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    exe_ = new std::vector<std::uint8_t>(read_file("VELMORA_EXE"));
    icon_file_ = new std::vector<std::uint8_t>(read_file("VELMORA_ICON_ICO"));
    auto image = read_image(*exe_);
    if (!image) {
      ADD_FAILURE() << "velmora.exe: " << image.error().message;
      // An empty image takes the place of one that could not be read, so image_ is not null and
      // the tests fail on their own checks instead of dereferencing null.
      image_ = new Image;
    } else {
      image_ = new Image(*std::move(image));
    }
  }
  static void TearDownTestSuite() {
    delete exe_;
    delete icon_file_;
    delete image_;
  }

  // Looks a resource up by its numeric type and name and ignores the language; the first match
  // wins. The result points into image_ and is null when nothing matches, so the tests assert on
  // it before use.
  static const ResourceEntry* resource(std::uint32_t type, std::uint32_t name) {
    for (const auto& entry : image_->resources) {
      if (entry.type == type && entry.name == name) return &entry;
    }
    return nullptr;
  }

  // The images of the icon file, in directory order.
  static std::vector<std::span<const std::uint8_t>> icon_images() {
    // The container has a 6-byte header with the image count at offset 4, then 16-byte entries
    // with the image's size at +8 and its file offset at +12. For i = 1 the entry starts at 22, so
    // the size is read at 30 and the offset at 34. The spans view icon_file_ and own nothing.
    std::span<const std::uint8_t> file(*icon_file_);
    std::vector<std::span<const std::uint8_t>> images;
    for (std::size_t i = 0; i < u16(file, 4); ++i) {
      images.push_back(file.subspan(u32(file, 6 + i * 16 + 12), u32(file, 6 + i * 16 + 8)));
    }
    return images;
  }

  static std::vector<std::uint8_t>* exe_;
  static std::vector<std::uint8_t>* icon_file_;
  static Image* image_;
};

std::vector<std::uint8_t>* VelmoraExe::exe_ = nullptr;
std::vector<std::uint8_t>* VelmoraExe::icon_file_ = nullptr;
Image* VelmoraExe::image_ = nullptr;

TEST_F(VelmoraExe, IsAn64BitGuiProgram) {
  EXPECT_EQ(image_->machine, 0x8664);               // x86-64
  EXPECT_EQ(image_->optional_header_magic, 0x20B);  // PE32+
  EXPECT_EQ(image_->subsystem, 2);                  // Windows GUI
}

TEST_F(VelmoraExe, ImportsOnlyDllsThatWindowsShips) {
  // Neither the C++ runtime, libgcc nor winpthreads may come as a DLL.
  const std::set<std::string> system_dlls = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                             "shell32.dll",  "ole32.dll",  "comctl32.dll",
                                             "advapi32.dll", "bcrypt.dll", "msvcrt.dll"};
  // Without this an empty list would pass the loop below unnoticed.
  ASSERT_FALSE(image_->imported_dlls.empty());
  for (std::string dll : image_->imported_dlls) {
    // Windows matches DLL names without regard to case, so "KERNEL32.dll" must count as
    // "kernel32.dll". The lambda takes unsigned char because std::tolower is undefined for
    // negative values.
    std::transform(dll.begin(), dll.end(), dll.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_TRUE(system_dlls.contains(dll)) << dll << " is not a DLL that Windows ships";
  }
  EXPECT_TRUE(image_->delay_imported_dlls.empty());
}

TEST_F(VelmoraExe, HasExactlyTheFourKindsOfResourcesInLanguage1033) {
  using Key = std::tuple<std::uint32_t, std::uint32_t>;
  // Pairs of type and name: icons are type 3, the icon group 14, the version block 16 and the
  // manifest 24.
  const std::set<Key> expected = {{3, 1}, {3, 2},      {3, 3},  {3, 4}, {3, 5},
                                  {3, 6}, {14, 32512}, {16, 1}, {24, 1}};
  std::set<Key> found;
  for (const auto& entry : image_->resources) {
    // The set would swallow a duplicate, so the insertion itself is checked. As the language is
    // not part of the key, the same resource in a second language is reported here too.
    EXPECT_TRUE(found.insert({entry.type, entry.name}).second)
        << "type " << entry.type << " name " << entry.name << " appears twice";
    EXPECT_EQ(entry.language, 1033u) << "type " << entry.type << " name " << entry.name;
    EXPECT_EQ(entry.code_page, 0u) << "type " << entry.type << " name " << entry.name;
  }
  EXPECT_EQ(found, expected);
}

TEST_F(VelmoraExe, IconsAreTheIconSetsPngImagesUnchanged) {
  const auto images = icon_images();
  // Guards images[id - 1] below: resource IDs count from 1, so RT_ICON 1 is compared with
  // images[0].
  ASSERT_EQ(images.size(), 6u);
  const std::array<std::uint8_t, 8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (std::uint32_t id = 1; id <= 6; ++id) {
    const ResourceEntry* icon = resource(3, id);
    ASSERT_NE(icon, nullptr) << "RT_ICON " << id;
    // With both end iterators given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(icon->data.begin(), icon->data.end(), images[id - 1].begin(),
                           images[id - 1].end()))
        << "RT_ICON " << id << " differs from image " << id << " of the icon file";
    // The next comparison reads eight bytes from the icon whatever its size, so a shorter one has
    // to stop the test first.
    ASSERT_GE(icon->data.size(), png.size());
    EXPECT_TRUE(std::equal(png.begin(), png.end(), icon->data.begin())) << "RT_ICON " << id;
  }
}

TEST_F(VelmoraExe, IconGroupListsTheSixImages) {
  const ResourceEntry* group = resource(14, 32512);
  ASSERT_NE(group, nullptr);
  const auto images = icon_images();
  ASSERT_EQ(images.size(), 6u);
  // Reserved 0, type 1 (icon), 6 entries of 14 bytes.
  std::vector<std::uint8_t> expected = {0, 0, 1, 0, 6, 0};
  // One byte serves as both width and height, as the images are square.
  const std::array<std::uint8_t, 6> sides = {16, 32, 48, 64, 128, 0};  // 256 is written as 0
  for (std::size_t i = 0; i < 6; ++i) {
    // The size goes out in four bytes, lowest first: 0x1234 becomes 34 12 00 00. After it a group
    // entry holds a two-byte resource ID where the icon file has a four-byte offset, which makes
    // it 14 bytes long instead of 16. The IDs i + 1 are those of the RT_ICON resources.
    const auto size = static_cast<std::uint32_t>(images[i].size());
    const std::uint8_t entry[14] = {sides[i],
                                    sides[i],
                                    0,  // colour count
                                    0,  // reserved
                                    1,
                                    0,  // planes
                                    32,
                                    0,  // bits per pixel
                                    static_cast<std::uint8_t>(size),
                                    static_cast<std::uint8_t>(size >> 8),
                                    static_cast<std::uint8_t>(size >> 16),
                                    static_cast<std::uint8_t>(size >> 24),
                                    static_cast<std::uint8_t>(i + 1),
                                    0};  // RT_ICON ID
    expected.insert(expected.end(), std::begin(entry), std::end(entry));
  }
  EXPECT_EQ(group->data, expected);
}

TEST_F(VelmoraExe, ManifestIsTheOneLineCommonControlsDependency) {
  const ResourceEntry* manifest = resource(24, 1);
  ASSERT_NE(manifest, nullptr);
  // The literals join into one line without a line break, and the comparison is exact: the
  // leading, doubled and trailing spaces count, and so would a zero byte at the end.
  const std::string expected =
      " <assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">  "
      "<dependency>  <dependentAssembly>  <assemblyIdentity  type=\"win32\"  "
      "name=\"Microsoft.Windows.Common-Controls\"  version=\"6.0.0.0\"  "
      "processorArchitecture=\"*\"  publicKeyToken=\"6595b64144ccf1df\"  language=\"*\"  />  "
      "</dependentAssembly>  </dependency>  </assembly> ";
  EXPECT_EQ(std::string(manifest->data.begin(), manifest->data.end()), expected);
}

// A node of the version block as the reader finds it.
struct VersionNode {
  std::string key;
  std::uint16_t type = 0;
  // Kept as written in the block: 16-bit units when type is 1, bytes otherwise.
  std::uint16_t value_length = 0;
  std::vector<std::uint8_t> value;
  std::vector<VersionNode> children;
};

// Stops at the first zero unit or at the end. Each unit gives exactly one character, '?' outside
// ASCII, so the result's size is the number of units before the terminator, which the version test
// relies on.
std::string narrow_utf16(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint16_t unit = u16(bytes, i);
    if (unit == 0) break;
    text += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return text;
}

// Reads the node at `at` of `block`; children and values start on 4-byte
// boundaries of the block. Checks every length against the block.
VersionNode read_node(std::span<const std::uint8_t> block, std::size_t at) {
  VersionNode node;
  EXPECT_EQ(at % 4, 0u) << "node not on a 4-byte boundary";
  if (at + 6 > block.size()) {
    ADD_FAILURE() << "node header outside the block";
    return node;
  }
  // A node starts with three 16-bit fields: its length with all its children, the value's length
  // and the type.
  const std::size_t end = at + u16(block, at);
  node.value_length = u16(block, at + 2);
  node.type = u16(block, at + 4);
  EXPECT_LE(end, block.size()) << "node longer than the block";
  std::size_t cursor = at + 6;
  while (cursor + 1 < end && u16(block, cursor) != 0) {
    node.key += static_cast<char>(u16(block, cursor));
    cursor += 2;
  }
  cursor += 2;
  // Rounds up to the next multiple of 4, counted from the start of the block; that is why the
  // recursion passes the whole block and an offset. For the root, the header's 6 bytes and 32 for
  // "VS_VERSION_INFO" with its terminator end at 38, so the value starts at 40.
  cursor = (cursor + 3) / 4 * 4;
  const std::size_t value_size = node.type == 1 ? node.value_length * 2u : node.value_length;
  // The value must fit both the node and the block, as a node's stated end may lie past the block:
  // the check on it above does not stop the read.
  if (cursor + value_size > std::min(end, block.size())) {
    ADD_FAILURE() << node.key << ": value outside the node";
    return node;
  }
  node.value.assign(block.begin() + static_cast<std::ptrdiff_t>(cursor),
                    block.begin() + static_cast<std::ptrdiff_t>(cursor + value_size));
  cursor = (cursor + value_size + 3) / 4 * 4;
  while (cursor < std::min(end, block.size())) {
    node.children.push_back(read_node(block, cursor));
    // A child's length leaves out the padding after it. A child at 92 of length 50 ends at 142,
    // and its sibling starts at 144.
    cursor = (cursor + u16(block, cursor) + 3) / 4 * 4;
  }
  return node;
}

TEST_F(VelmoraExe, VersionBlockCarriesVersion100AndTheSixStrings) {
  const ResourceEntry* version = resource(16, 1);
  ASSERT_NE(version, nullptr);
  const std::span<const std::uint8_t> block(version->data);
  ASSERT_GE(block.size(), 6u);
  EXPECT_EQ(u16(block, 0), block.size()) << "the block's length is the resource's size";
  const VersionNode root = read_node(block, 0);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  EXPECT_EQ(root.type, 0);
  // The 13 fields of four bytes compared below.
  ASSERT_EQ(root.value_length, 52);
  const std::array<std::uint32_t, 13> fixed = {0xFEEF04BD,              // signature
                                               0x00010000,              // structure version
                                               0x00010000, 0x00000000,  // file version 1.0.0.0
                                               0x00010000, 0x00000000,  // product version 1.0.0.0
                                               0x3F,                    // flags mask
                                               0,                       // flags
                                               0x00040004,      // Windows NT, 32-bit Windows API
                                               1,               // application
                                               0,               // subtype
                                               0,          0};  // date
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    EXPECT_EQ(u32(root.value, i * 4), fixed[i]) << "fixed file information, field " << i;
  }
  ASSERT_EQ(root.children.size(), 2u);

  const VersionNode& strings = root.children[0];
  EXPECT_EQ(strings.key, "StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  const VersionNode& table = strings.children[0];
  EXPECT_EQ(table.key, "000004b0");
  // The strings are compared by position, so their order in the table matters as well as their
  // text.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CompanyName", "zorvan"}, {"FileDescription", "Velmora"}, {"FileVersion", "1.0.0"},
      {"LegalCopyright", ""},    {"ProductName", "Velmora"},     {"ProductVersion", "1.0.0"}};
  ASSERT_EQ(table.children.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const VersionNode& string = table.children[i];
    const std::string value = narrow_utf16(string.value);
    EXPECT_EQ(string.key, expected[i].first);
    EXPECT_EQ(string.type, 1) << string.key;
    // "1.0.0" has five characters, so its length must be 6. A zero unit inside the text would cut
    // value short and fail here.
    EXPECT_EQ(string.value_length, value.size() + 1) << string.key << ": units with the terminator";
    // The copyright notice's text is ours to choose; it only must be there.
    if (expected[i].first == "LegalCopyright") {
      EXPECT_FALSE(value.empty());
    } else {
      EXPECT_EQ(value, expected[i].second) << string.key;
    }
  }

  const VersionNode& variables = root.children[1];
  EXPECT_EQ(variables.key, "VarFileInfo");
  ASSERT_EQ(variables.children.size(), 1u);
  const VersionNode& translation = variables.children[0];
  EXPECT_EQ(translation.key, "Translation");
  EXPECT_EQ(translation.type, 0);
  // Two little-endian words, 0x0000 and 0x04B0: the same pair that the string table's key spells
  // as "000004b0".
  EXPECT_EQ(translation.value, (std::vector<std::uint8_t>{0x00, 0x00, 0xB0, 0x04}));
}

}  // namespace
}  // namespace velmora::pe
