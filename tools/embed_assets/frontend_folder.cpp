/*
 * Walks a folder tree, loads its regular files whole and sorts them by key, so that the result
 * does not depend on the order in which the file system lists them.
 */
#include "frontend_folder.h"

#include <algorithm>
#include <system_error>

#include "tool_support.h"

namespace velmora::assets {
namespace fs = std::filesystem;

Expected<std::vector<FolderFile>> read_frontend_folder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return make_error("frontend folder " + folder.string() + " is not a directory");
  }
  std::vector<FolderFile> files;
  fs::recursive_directory_iterator it(folder, error);
  if (error) return make_error("cannot list " + folder.string() + ": " + error.message());
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return make_error("cannot list " + folder.string() + ": " + error.message());
    if (!it->is_regular_file(error)) continue;
    auto bytes = tools::read_file(it->path());
    if (!bytes) return Unexpected(bytes.error());
    // Below folder web, web/js/app.js gets the key /js/app.js.
    files.push_back(
        {"/" + it->path().lexically_relative(folder).generic_string(), *std::move(bytes)});
  }
  // A failed increment makes the iterator equal to the end, so the loop stops without running its
  // own check.
  if (error) return make_error("cannot list " + folder.string() + ": " + error.message());
  std::sort(files.begin(), files.end(),
            [](const FolderFile& a, const FolderFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace velmora::assets
