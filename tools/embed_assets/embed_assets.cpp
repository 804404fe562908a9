// embed_assets FOLDER OUTPUT.cpp
//
// Writes the embedded asset table of the frontend folder FOLDER: every file
// compressed with brotli under its key, in a perfect-hash table.
#include <string>
#include <vector>

#include "brotli_encode.h"
#include "frontend_folder.h"
#include "perfect_hash_builder.h"
#include "table_source.h"
#include "tool_support.h"

namespace {

using namespace velmora;

Status embed(const std::string& folder, const std::string& output) {
  auto files = assets::read_frontend_folder(folder);
  if (!files) return Unexpected(files.error());

  std::vector<assets::CompressedFile> compressed;
  std::vector<std::string> keys;
  for (const auto& file : *files) {
    auto stream = assets::brotli_compress(file.bytes);
    if (!stream) return make_error(file.key + ": " + stream.error().message);
    compressed.push_back({file.key, *std::move(stream)});
    keys.push_back(file.key);
  }
  auto layout = assets::build_perfect_hash(keys);
  if (!layout) return Unexpected(layout.error());

  return tools::write_file(output, assets::table_source(compressed, *layout, folder));
}

}  // namespace

int main(int argc, char** argv) {
  return tools::run_tool(argc, argv, "embed_assets", "embed_assets FOLDER OUTPUT.cpp", embed);
}
