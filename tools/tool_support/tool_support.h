// What the build-time tools share: whole-file input and output, C++ text
// for constant bytes, and the command-line frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"

namespace velmora::tools {

Expected<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file);

// Replaces the file's content with `text`.
Status write_file(const std::filesystem::path& file, std::string_view text);

// The bytes as "0x1F," items, 16 to a line, each line starting with a line
// break and four spaces: the body of a braced initialiser.
std::string cpp_byte_lines(std::span<const std::uint8_t> bytes);

// Runs a tool that takes one input and one output path: prints the usage
// line for any other argument count and "<name>: <error>" on failure, and
// answers the exit code (0, 1 on failure, 2 on bad usage).
using ToolMain = Status (*)(const std::string& input, const std::string& output);
int run_tool(int argc, char** argv, std::string_view name, std::string_view usage, ToolMain tool);

}  // namespace velmora::tools
