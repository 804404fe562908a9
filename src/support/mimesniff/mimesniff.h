// Content sniffing for files that the shell serves: which well-known file
// signature, if any, the leading bytes of a file carry.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "support/mimesniff/pattern_matching.h"

namespace velmora::mimesniff {

// https://mimesniff.spec.whatwg.org/#reading-the-resource-header: sniffing
// looks at no more than this many leading bytes.
inline constexpr std::size_t kResourceHeaderSize = 1445;

// The type named by the first signature that the file's leading bytes
// match, or nothing. The tables are searched in the order of the rules for
// identifying an unknown MIME type with the sniff-scriptable flag set (HTML,
// XML, PDF; PostScript and the byte order marks, which give "text/plain";
// images; audio and video; archives), then fonts and our own signatures.
// Unlike those rules it does not guess "text/plain" or
// "application/octet-stream" for bytes that match no signature.
std::optional<std::string_view> sniff_signature(Bytes content);

}  // namespace velmora::mimesniff
