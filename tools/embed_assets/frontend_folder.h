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

}  // namespace velmora::assets
