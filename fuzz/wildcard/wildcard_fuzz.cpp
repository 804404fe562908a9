// Differential check: the linear matcher against the quadratic reference.
// Input: pattern, a NUL byte, text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "support/wildcard/wildcard.h"
#include "wildcard_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // the reference is quadratic
  const auto* chars = reinterpret_cast<const char*>(data);
  const std::string_view input(chars, size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  // Exactly sized copies, so that over-reads hit the sanitizer.
  const std::size_t text_size = size - split - 1;
  auto pattern = std::make_unique<char[]>(split);
  auto text = std::make_unique<char[]>(text_size);
  std::memcpy(pattern.get(), chars, split);
  std::memcpy(text.get(), chars + split + 1, text_size);
  const std::string_view p(pattern.get(), split);
  const std::string_view t(text.get(), text_size);
  if (velmora::wildcard::Pattern(p).matches(t) != velmora::wildcard::reference::matches(p, t)) {
    std::abort();
  }
  return 0;
}
