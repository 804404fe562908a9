/*
 * Cuts the content to the header size and asks one matcher after another, so an earlier table wins
 * over a later one.
 */
#include "support/mimesniff/mimesniff.h"

#include <algorithm>

#include "support/mimesniff/type_patterns.h"

namespace velmora::mimesniff {

std::optional<std::string_view> sniff_signature(Bytes content) {
  // first() requires a count within the span, hence the minimum: 10 bytes stay 10, 5000 become
  // 1445.
  const Bytes header = content.first(std::min(content.size(), kResourceHeaderSize));
  for (auto* matcher :
       {match_scriptable_type_pattern, match_document_or_text_type_pattern,
        match_image_type_pattern, match_audio_or_video_type_pattern, match_archive_type_pattern,
        match_font_type_pattern, match_extra_type_pattern}) {
    if (auto type = matcher(header)) return type;
  }
  return std::nullopt;
}

}  // namespace velmora::mimesniff
