/*
 * Chooses a MIME type for an asset from its bytes and its path. The signature sniffer is asked
 * first, and the extension table answers where the sniffer has nothing definite.
 */
#include "shell/assets/content_type.h"

#include <array>

#include "support/mimesniff/mimesniff.h"

namespace velmora::assets {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Compared byte for byte and without the dot, so "JS" matches nothing and gets the default type.
constexpr std::array kExtensionTypes{
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},
    ExtensionType{"styl", "text/css"},
    ExtensionType{"html", "text/html"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"csv", "text/csv"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"bin", "application/octet-stream"},
    ExtensionType{"rtf", "application/rtf"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"txt", "text/plain"},
};

constexpr std::string_view kDefaultType = "text/html";

}  // namespace

std::string_view content_type_from_extension(std::string_view path) {
  // The whole path is searched, not just its last segment: "/v1.2/readme" gives the extension
  // "2/readme", which falls to the default.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return kDefaultType;
  const std::string_view extension = path.substr(dot + 1);
  for (const auto& entry : kExtensionTypes) {
    if (entry.extension == extension) return entry.type;
  }
  return kDefaultType;
}

std::string_view content_type(std::string_view path, std::span<const std::uint8_t> content) {
  // Tested ahead of the sniffer, so no signature found in the SVG's text can replace
  // image/svg+xml.
  if (path.ends_with(".svg")) return content_type_from_extension(path);
  const auto sniffed = mimesniff::sniff_signature(content);
  // "text/plain" is too coarse to keep: a stylesheet would lose the text/css its extension gives.
  if (sniffed && *sniffed != "text/plain") return *sniffed;
  return content_type_from_extension(path);
}

}  // namespace velmora::assets
