// A small reader of Windows executables (PE32+): the header fields, the
// names of the imported DLLs and the resource directory. Portable C++, so
// that the Windows build's program can be checked on the build machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/expected.h"

namespace velmora::pe {

struct ResourceEntry {
  std::uint32_t type = 0;  // numeric IDs only; named entries are reported as errors
  std::uint32_t name = 0;
  std::uint32_t language = 0;
  std::uint32_t code_page = 0;
  std::vector<std::uint8_t> data;
};

struct Image {
  std::uint16_t machine = 0;
  std::uint16_t optional_header_magic = 0;
  std::uint16_t subsystem = 0;
  std::vector<std::string> imported_dlls;        // import table, in order
  std::vector<std::string> delay_imported_dlls;  // delay-load table, in order
  std::vector<ResourceEntry> resources;          // directory order
};

// Fails with a message naming the part of the file that is malformed.
Expected<Image> read_image(std::span<const std::uint8_t> file);

}  // namespace velmora::pe
