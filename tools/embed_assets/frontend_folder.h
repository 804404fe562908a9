// Reading the frontend folder for the embedded asset table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected.h"

namespace velmora::assets {

struct FolderFile {
  std::string key;  // "/" + the path relative to the folder, "/" between folders
  std::vector<std::uint8_t> bytes;
};

// Every regular file below `folder`, sorted by key.
Expected<std::vector<FolderFile>> read_frontend_folder(const std::filesystem::path& folder);

// The brotli stream of `bytes` at quality 11 with the largest standard window.
Expected<std::vector<std::uint8_t>> brotli_compress(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::assets
