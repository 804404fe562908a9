// The pattern tables of the WHATWG MIME Sniffing Standard
// (https://mimesniff.spec.whatwg.org/#matching-a-mime-type-pattern), each
// answering with the type of the first row that matches, if any.
#pragma once

#include <optional>
#include <string_view>

#include "support/mimesniff/pattern_matching.h"

namespace velmora::mimesniff {

// https://mimesniff.spec.whatwg.org/#matching-an-image-type-pattern
std::optional<std::string_view> match_image_type_pattern(Bytes input);

// https://mimesniff.spec.whatwg.org/#matching-an-audio-or-video-type-pattern
std::optional<std::string_view> match_audio_or_video_type_pattern(Bytes input);

// https://mimesniff.spec.whatwg.org/#matching-a-font-type-pattern
std::optional<std::string_view> match_font_type_pattern(Bytes input);

// https://mimesniff.spec.whatwg.org/#matching-an-archive-type-pattern
std::optional<std::string_view> match_archive_type_pattern(Bytes input);

// The first table of the rules for identifying an unknown MIME type, used
// when the sniff-scriptable flag is set: the HTML signatures, "<?xml" and
// "%PDF-".
// https://mimesniff.spec.whatwg.org/#identifying-a-resource-with-an-unknown-mime-type
std::optional<std::string_view> match_scriptable_type_pattern(Bytes input);

// The second table of those rules: PostScript and the byte order marks
// (which give "text/plain").
std::optional<std::string_view> match_document_or_text_type_pattern(Bytes input);

// Signatures the standard leaves to the user agent, which it allows as long
// as no type of its own tables gains a pattern: executables, more archives,
// images and audio, and rich text.
std::optional<std::string_view> match_extra_type_pattern(Bytes input);

}  // namespace velmora::mimesniff
