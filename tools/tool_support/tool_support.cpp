/*
 * Gives command-line tools whole-file input and output, hex text for byte arrays, and a shared
 * entry routine. Failures travel back as error values naming the path, and run_tool turns them
 * into a stderr line and an exit code. The functions share no state.
 */
#include "tool_support.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velmora::tools {

Expected<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return make_error("cannot open " + file.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return make_error("cannot read " + file.string());
  return bytes;
}

Status write_file(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes buffered text, so the one test below covers a failed open, write or flush. The
  // old content is already gone by then.
  out.close();
  if (!out) return make_error("cannot write " + file.string());
  return {};
}

std::string cpp_byte_lines(std::span<const std::uint8_t> bytes) {
  std::string out;
  // An estimate: 16 bytes reserve 101 characters and use 100, while a lone byte reserves 6, uses
  // 10 and makes the string grow.
  out.reserve(bytes.size() * 6 + bytes.size() / 16 * 5);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += (i % 16 == 0) ? "\n    " : " ";
    // Five characters and the terminating null.
    char item[6];
    std::snprintf(item, sizeof item, "0x%02X,", bytes[i]);
    out += item;
  }
  return out;
}

int run_tool(int argc, char** argv, std::string_view name, std::string_view usage, ToolMain tool) {
  if (argc != 3) {
    // The precision bounds the print because a string_view need not end in a null.
    std::fprintf(stderr, "usage: %.*s\n", static_cast<int>(usage.size()), usage.data());
    return 2;
  }
  if (auto done = tool(argv[1], argv[2]); !done) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(),
                 done.error().message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace velmora::tools
