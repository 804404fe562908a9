// embed_assets FOLDER OUTPUT.cpp
//
// Writes the embedded asset table of the frontend folder FOLDER: every file
// compressed with brotli under its key, in a perfect-hash table.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "brotli_encode.h"
#include "frontend_folder.h"
#include "perfect_hash_builder.h"
#include "table_source.h"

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

  const std::string source = assets::table_source(compressed, *layout, folder);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) return make_error("cannot write " + output);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_assets FOLDER OUTPUT.cpp\n");
    return 2;
  }
  if (auto embedded = embed(argv[1], argv[2]); !embedded) {
    std::fprintf(stderr, "embed_assets: %s\n", embedded.error().message.c_str());
    return 1;
  }
  return 0;
}
