// Arbitrary file contents against the signature sniffer: no read past the
// bytes, and a type, when there is one, from the tables (never empty).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "support/mimesniff/mimesniff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exactly sized copy, so that over-reads hit the sanitizer.
  auto copy = std::make_unique<std::uint8_t[]>(size);
  if (size != 0) std::memcpy(copy.get(), data, size);
  const auto type = velmora::mimesniff::sniff_signature(std::span(copy.get(), size));
  if (type && type->find('/') == std::string_view::npos) std::abort();
  return 0;
}
