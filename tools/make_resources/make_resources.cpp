// make_resources --icon ICON.ico --product NAME --version X.Y.Z --company NAME
//                --copyright TEXT --output RESOURCES.res
//
// Writes the executable's resources as a compiled resource file: the icon
// set's images unchanged as RT_ICON 1 to 6, their directory as
// RT_GROUP_ICON 32512, the version block as RT_VERSION 1 and the
// common-controls manifest as RT_MANIFEST 1, all in language 1033.
#include <cstdio>
#include <map>
#include <string>

#include "icon_file.h"
#include "resource_file.h"
#include "tool_support.h"
#include "version_block.h"

namespace {

using namespace velmora;
using resources::Resource;

constexpr std::uint16_t kIconGroupName = 32512;
constexpr std::uint16_t kVersionName = 1;
constexpr std::uint16_t kManifestName = 1;
// The loop in icon_resources numbers the images from 1, so this count is also the highest icon
// name.
constexpr std::size_t kIconCount = 6;

// One line, without declaration or byte-order mark: the only thing it asks
// for is version 6 of the common controls.
constexpr std::string_view kManifest =
    R"( <assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">  <dependency>  )"
    R"(<dependentAssembly>  <assemblyIdentity  type="win32"  name="Microsoft.Windows.Common-Controls"  )"
    R"(version="6.0.0.0"  processorArchitecture="*"  publicKeyToken="6595b64144ccf1df"  language="*"  )"
    R"(/>  </dependentAssembly>  </dependency>  </assembly> )";

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size is tested first because the comparison reads eight bytes from the image. Only the
// signature is looked at; the image is not decoded.
bool is_png(std::span<const std::uint8_t> image) {
  return image.size() >= sizeof(kPngSignature) &&
         std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin());
}

// Reads the text in one pass that runs one step past its end, so that the end closes the last part
// just as a dot closes the others. "1.2.30" gives 1, 2, 30 and 0.
Expected<std::array<std::uint16_t, 4>> four_part_version(const std::string& text) {
  std::array<std::uint16_t, 4> parts{};
  std::size_t part = 0;
  unsigned long value = 0;
  bool digits = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      // No digits means an empty part, as in "1..2" or "1.2.". With three parts already stored, a
      // further one is refused before it is written.
      if (!digits || part == 3) return make_error("version \"" + text + "\" is not X.Y.Z");
      parts[part++] = static_cast<std::uint16_t>(value);
      value = 0;
      digits = false;
    } else if (text[i] >= '0' && text[i] <= '9' && value <= 6553) {
      // The value is at most 6553 before this step, so the result is at most 65539 and cannot
      // overflow. "65536" arrives here as 6553 and 6, and the next line refuses it.
      value = value * 10 + static_cast<unsigned long>(text[i] - '0');
      if (value > 65535) return make_error("version \"" + text + "\" has a part above 65535");
      digits = true;
    } else {
      return make_error("version \"" + text + "\" is not X.Y.Z");
    }
  }
  // Too few parts end up here: "1.2" leaves the loop with two stored.
  if (part != 3) return make_error("version \"" + text + "\" is not X.Y.Z");
  return parts;  // the fourth part stays 0
}

// RT_ICON 1 to 6 and the group that lists them, from the icon file.
Expected<std::vector<Resource>> icon_resources(const std::string& icon_file) {
  // The entries' images are spans into this buffer, so it has to outlive the loop that copies
  // them.
  auto file = tools::read_file(icon_file);
  if (!file) return Unexpected(file.error());
  auto entries = icons::parse_icon_directory(*file);
  if (!entries) return make_error(icon_file + ": " + entries.error().message);
  if (entries->size() != kIconCount) {
    return make_error(icon_file + ": holds " + std::to_string(entries->size()) + " images, not " +
                      std::to_string(kIconCount));
  }
  std::vector<Resource> out;
  // The group is filled in the same loop that creates the icons, so each of its entries carries
  // the name of the icon made in that round.
  Resource group{resources::kTypeGroupIcon, kIconGroupName, resources::kLanguageEnglishUs, {}};
  resources::put_u16(group.data, 0);  // reserved
  resources::put_u16(group.data, 1);  // icons
  resources::put_u16(group.data, static_cast<std::uint16_t>(entries->size()));
  std::uint16_t id = 1;
  for (const auto& entry : *entries) {
    if (!is_png(entry.image)) {
      return make_error(icon_file + ": image " + std::to_string(id) + " is not a PNG file");
    }
    // 256 pixels are written as 0, as in the icon file.
    group.data.push_back(static_cast<std::uint8_t>(entry.width % 256));
    // A height of 256 becomes 0, while 48 stays 48.
    group.data.push_back(static_cast<std::uint8_t>(entry.height % 256));
    group.data.push_back(entry.color_count);
    group.data.push_back(0);  // reserved
    resources::put_u16(group.data, entry.planes);
    resources::put_u16(group.data, entry.bit_count);
    resources::put_u32(group.data, static_cast<std::uint32_t>(entry.image.size()));
    // An .ico directory has a four-byte file offset in this place; the group has the two-byte name
    // of the icon resource. Each entry is therefore 14 bytes long, and the group with its 6-byte
    // header and six entries comes to 90.
    resources::put_u16(group.data, id);
    out.push_back({resources::kTypeIcon, id, resources::kLanguageEnglishUs,
                   std::vector<std::uint8_t>(entry.image.begin(), entry.image.end())});
    ++id;
  }
  // Added only now, because the group is complete once the last image has been listed.
  out.push_back(std::move(group));
  return out;
}

// Needs all six options in the map, since at() throws for a missing one; main checks them
// beforehand. The output is written last, so a bad version or icon file leaves it untouched.
Status make_resources(const std::map<std::string, std::string>& options) {
  auto version = four_part_version(options.at("--version"));
  if (!version) return Unexpected(version.error());
  auto resources = icon_resources(options.at("--icon"));
  if (!resources) return Unexpected(resources.error());

  const std::string& product = options.at("--product");
  const std::string& text_version = options.at("--version");
  resources::VersionInfo info;
  // The numeric fields take the parsed parts and the strings take the text as given: 1.2.3 is
  // stored as 1, 2, 3, 0 and shown as "1.2.3".
  info.version = *version;
  info.strings = {{"CompanyName", options.at("--company")},
                  {"FileDescription", product},
                  {"FileVersion", text_version},
                  {"LegalCopyright", options.at("--copyright")},
                  {"ProductName", product},
                  {"ProductVersion", text_version}};
  resources->push_back({resources::kTypeVersion, kVersionName, resources::kLanguageEnglishUs,
                        resources::version_block(info)});
  // Copied from a string view, so the data ends with the manifest's last character and has no
  // terminating zero.
  resources->push_back({resources::kTypeManifest, kManifestName, resources::kLanguageEnglishUs,
                        std::vector<std::uint8_t>(kManifest.begin(), kManifest.end())});

  // Kept in a variable because the view passed to write_file points into it.
  const auto bytes = resources::res_file(*resources);
  return tools::write_file(
      options.at("--output"),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kUsage =
      "usage: make_resources --icon ICON.ico --product NAME --version X.Y.Z --company NAME "
      "--copyright TEXT --output RESOURCES.res";
  std::map<std::string, std::string> options;
  // Reads the arguments as name and value pairs. A repeated option keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* name :
       {"--icon", "--product", "--version", "--company", "--copyright", "--output"}) {
    // argc also counts the program name, so complete pairs make it odd: six options give 13. An
    // even count means a name without its value.
    if (argc % 2 == 0 || !options.contains(name)) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
      return 2;
    }
  }
  try {
    if (auto made = make_resources(options); !made) {
      std::fprintf(stderr, "make_resources: %s\n", made.error().message.c_str());
      return 1;
    }
  } catch (const std::exception& error) {  // a failed allocation or file-system call
    std::fprintf(stderr, "make_resources: %s\n", error.what());
    return 1;
  }
  return 0;
}
