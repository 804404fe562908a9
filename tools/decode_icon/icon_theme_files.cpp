// icon_theme_files ICON.ico FOLDER NAME
//
// Writes every image of the icon set's container, unchanged, into a
// freedesktop icon-theme tree: FOLDER/<W>x<H>/apps/NAME.png, one file per
// size the container holds. Each image must be a PNG whose own header
// gives the size that the directory lists, so that no size is mislabelled.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "icon_file.h"
#include "tool_support.h"

namespace {

using namespace velmora;

std::string size_name(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

Status write_theme_files(const std::string& icon, const std::filesystem::path& folder,
                         const std::string& name) {
  auto file = tools::read_file(icon);
  if (!file) return Unexpected(file.error());
  auto entries = icons::parse_icon_directory(*file);
  if (!entries) return make_error(icon + ": " + entries.error().message);
  if (entries->empty()) return make_error(icon + ": the icon file holds no image");
  std::set<std::string> written;
  for (const auto& entry : *entries) {
    const std::string size = size_name(entry.width, entry.height);
    auto image = icons::decode_png_rgba(entry.image);
    // Each message names the icon file first.
    std::string message = icon;
    if (!image)
      return make_error(
          message.append(": ").append(size).append(" image: ").append(image.error().message));
    if (image->width != entry.width || image->height != entry.height) {
      return make_error(message.append(": the directory lists ")
                            .append(size)
                            .append(" for an image of ")
                            .append(size_name(image->width, image->height)));
    }
    if (!written.insert(size).second)
      return make_error(message.append(": two images of ").append(size));
    const auto apps = folder / size / "apps";
    std::error_code error;
    std::filesystem::create_directories(apps, error);
    if (error) return make_error("cannot create " + apps.string() + ": " + error.message());
    const std::string_view bytes(reinterpret_cast<const char*>(entry.image.data()),
                                 entry.image.size());
    if (auto done = tools::write_file(apps / (name + ".png"), bytes); !done) return done;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icon_theme_files ICON.ico FOLDER NAME\n");
    return 2;
  }
  try {
    if (auto done = write_theme_files(argv[1], argv[2], argv[3]); !done) {
      std::fprintf(stderr, "icon_theme_files: %s\n", done.error().message.c_str());
      return 1;
    }
  } catch (const std::exception& error) {  // a failed allocation or file-system call
    std::fprintf(stderr, "icon_theme_files: %s\n", error.what());
    return 1;
  }
  return 0;
}
