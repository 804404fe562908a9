/*
 * Keeps the signatures as constant tables and answers a lookup by passing one table to
 * match_pattern_table, where the first matching row wins. Two matchers go on to the checks of
 * media_signatures.h when no row fits. Literals that contain a zero byte need the sv suffix:
 * without it the WebP pattern and mask would both end after "RIFF", and any RIFF file would pass
 * as WebP. Some literals are split because a hex escape swallows following hex digits, as in
 * "\x00" before "AIFF". The returned views refer to string literals and so stay valid for the
 * whole run.
 */
#include "support/mimesniff/type_patterns.h"

#include <array>

#include "support/mimesniff/media_signatures.h"

namespace velmora::mimesniff {
namespace {

using namespace std::string_view_literals;

// Rows with this terminator need a space or ">" right after the pattern. "<B" thus takes "<b>" but
// not "<body>", which is left to the "<BODY" row, and input that ends with the pattern does not
// match.
constexpr auto kTT = Terminator::kTagTerminatingByte;
// Leading whitespace is skipped before the comparison. A byte order mark is not whitespace, so
// HTML behind EF BB BF misses these rows and ends up as "text/plain".
constexpr auto kWS = Ignored::kWhitespace;
// The pattern is compared from byte 0. A signature further in is reached with leading 0x00 mask
// bytes, whose pattern bytes must be 0x00 too, because the masked input is compared with the
// pattern as written.
constexpr auto kNone = Ignored::kNone;

// https://mimesniff.spec.whatwg.org/#matching-an-image-type-pattern
constexpr std::array kImageRows{
    PatternRow{"\x00\x00\x01\x00"sv, "\xFF\xFF\xFF\xFF"sv, kNone, "image/x-icon"},
    PatternRow{"\x00\x00\x02\x00"sv, "\xFF\xFF\xFF\xFF"sv, kNone, "image/x-icon"},
    PatternRow{"BM", "\xFF\xFF", kNone, "image/bmp"},
    PatternRow{"GIF87a", "\xFF\xFF\xFF\xFF\xFF\xFF", kNone, "image/gif"},
    PatternRow{"GIF89a", "\xFF\xFF\xFF\xFF\xFF\xFF", kNone, "image/gif"},
    PatternRow{"RIFF\x00\x00\x00\x00WEBPVP"sv,
               "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv, kNone, "image/webp"},
    PatternRow{"\x89PNG\r\n\x1A\n", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", kNone, "image/png"},
    PatternRow{"\xFF\xD8\xFF", "\xFF\xFF\xFF", kNone, "image/jpeg"},
};

// https://mimesniff.spec.whatwg.org/#matching-an-audio-or-video-type-pattern
constexpr std::array kAudioOrVideoRows{
    PatternRow{"FORM\x00\x00\x00\x00"
               "AIFF"sv,
               "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, kNone, "audio/aiff"},
    PatternRow{"ID3", "\xFF\xFF\xFF", kNone, "audio/mpeg"},
    PatternRow{"OggS\x00"sv, "\xFF\xFF\xFF\xFF\xFF"sv, kNone, "application/ogg"},
    PatternRow{"MThd\x00\x00\x00\x06"sv, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, kNone, "audio/midi"},
    PatternRow{"RIFF\x00\x00\x00\x00"
               "AVI "sv,
               "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, kNone, "video/avi"},
    PatternRow{"RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv,
               kNone, "audio/wave"},
};

// https://mimesniff.spec.whatwg.org/#matching-a-font-type-pattern
constexpr std::array kFontRows{
    PatternRow{"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
               "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00LP"sv,
               "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
               "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF"sv,
               kNone, "application/vnd.ms-fontobject"},
    PatternRow{"\x00\x01\x00\x00"sv, "\xFF\xFF\xFF\xFF"sv, kNone, "font/ttf"},
    PatternRow{"OTTO", "\xFF\xFF\xFF\xFF", kNone, "font/otf"},
    PatternRow{"ttcf", "\xFF\xFF\xFF\xFF", kNone, "font/collection"},
    PatternRow{"wOFF", "\xFF\xFF\xFF\xFF", kNone, "font/woff"},
    PatternRow{"wOF2", "\xFF\xFF\xFF\xFF", kNone, "font/woff2"},
};

// https://mimesniff.spec.whatwg.org/#matching-an-archive-type-pattern
constexpr std::array kArchiveRows{
    PatternRow{"\x1F\x8B\x08", "\xFF\xFF\xFF", kNone, "application/x-gzip"},
    PatternRow{"PK\x03\x04", "\xFF\xFF\xFF\xFF", kNone, "application/zip"},
    PatternRow{"Rar!\x1A\x07\x00"sv, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, kNone,
               "application/x-rar-compressed"},
};

// https://mimesniff.spec.whatwg.org/#identifying-a-resource-with-an-unknown-mime-type
// (the table for a set sniff-scriptable flag). Letters are written in upper
// case under a 0xDF mask, so that they match either case.
constexpr std::array kScriptableRows{
    PatternRow{"<!DOCTYPE HTML", "\xFF\xFF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xFF\xDF\xDF\xDF\xDF", kWS,
               "text/html", kTT},
    PatternRow{"<HTML", "\xFF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<HEAD", "\xFF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<SCRIPT", "\xFF\xDF\xDF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<IFRAME", "\xFF\xDF\xDF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<H1", "\xFF\xDF\xFF", kWS, "text/html", kTT},
    PatternRow{"<DIV", "\xFF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<FONT", "\xFF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<TABLE", "\xFF\xDF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<A", "\xFF\xDF", kWS, "text/html", kTT},
    PatternRow{"<STYLE", "\xFF\xDF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<TITLE", "\xFF\xDF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<B", "\xFF\xDF", kWS, "text/html", kTT},
    PatternRow{"<BODY", "\xFF\xDF\xDF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<BR", "\xFF\xDF\xDF", kWS, "text/html", kTT},
    PatternRow{"<P", "\xFF\xDF", kWS, "text/html", kTT},
    PatternRow{"<!--", "\xFF\xFF\xFF\xFF", kWS, "text/html", kTT},
    PatternRow{"<?xml", "\xFF\xFF\xFF\xFF\xFF", kWS, "text/xml"},
    PatternRow{"%PDF-", "\xFF\xFF\xFF\xFF\xFF", kNone, "application/pdf"},
};

// The table that follows it in the same rules, used whatever the flag.
constexpr std::array kDocumentOrTextRows{
    PatternRow{"%!PS-Adobe-", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", kNone,
               "application/postscript"},
    PatternRow{"\xFE\xFF\x00\x00"sv, "\xFF\xFF\x00\x00"sv, kNone, "text/plain"},
    PatternRow{"\xFF\xFE\x00\x00"sv, "\xFF\xFF\x00\x00"sv, kNone, "text/plain"},
    PatternRow{"\xEF\xBB\xBF\x00"sv, "\xFF\xFF\xFF\x00"sv, kNone, "text/plain"},
};

// Our own rows. None gives a type that the standard's tables give already.
constexpr std::array kExtraRows{
    PatternRow{"\x7F"
               "ELF",
               "\xFF\xFF\xFF\xFF", kNone, "application/x-executable"},
    PatternRow{"\xCF\xFA\xED\xFE", "\xFF\xFF\xFF\xFF", kNone, "application/x-mach-binary"},
    PatternRow{"\xCE\xFA\xED\xFE", "\xFF\xFF\xFF\xFF", kNone, "application/x-mach-binary"},
    PatternRow{"\x00"
               "asm"sv,
               "\xFF\xFF\xFF\xFF"sv, kNone, "application/wasm"},
    PatternRow{"7z\xBC\xAF\x27\x1C", "\xFF\xFF\xFF\xFF\xFF\xFF", kNone,
               "application/x-7z-compressed"},
    PatternRow{"BZh", "\xFF\xFF\xFF", kNone, "application/x-bzip2"},
    PatternRow{"\xFD"
               "7zXZ\x00"sv,
               "\xFF\xFF\xFF\xFF\xFF\xFF"sv, kNone, "application/x-xz"},
    PatternRow{"\x28\xB5\x2F\xFD", "\xFF\xFF\xFF\xFF", kNone, "application/zstd"},
    PatternRow{"II*\x00"sv, "\xFF\xFF\xFF\xFF"sv, kNone, "image/tiff"},
    PatternRow{"MM\x00*"sv, "\xFF\xFF\xFF\xFF"sv, kNone, "image/tiff"},
    PatternRow{"\x00\x00\x00\x00"
               "ftypavif"sv,
               "\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, kNone, "image/avif"},
    PatternRow{"fLaC", "\xFF\xFF\xFF\xFF", kNone, "audio/flac"},
    PatternRow{"{\\rtf", "\xFF\xFF\xFF\xFF\xFF", kNone, "application/rtf"},
};

}  // namespace

// RIFF is a shared container, so the WebP row skips the four size bytes and also tests "WEBPVP" at
// offset 8; WAVE and AVI files fall through to the audio and video table. "BM" is only two bytes
// long, so in sniff_signature any content that starts with it is settled here.
std::optional<std::string_view> match_image_type_pattern(Bytes input) {
  return match_pattern_table(input, kImageRows);
}

// The "ID3" row settles tagged MP3 files, which leaves the last check to files that begin with a
// bare frame. That check needs a second header where the first frame ends: FF FB 90 means 128000 *
// 144 / 44100 = 417 bytes, so the next header must start at byte 417. The longest frame, 320000 *
// 144 / 32000 = 1440 bytes plus one of padding, and the 4-byte header after it just fit into the
// 1445 bytes that sniff_signature passes on.
std::optional<std::string_view> match_audio_or_video_type_pattern(Bytes input) {
  // 1. The rows of the table, in order.
  if (auto type = match_pattern_table(input, kAudioOrVideoRows)) return type;
  // 2. If input matches the signature for MP4, return "video/mp4".
  if (matches_mp4_signature(input)) return "video/mp4";
  // 3. If input matches the signature for WebM, return "video/webm".
  if (matches_webm_signature(input)) return "video/webm";
  // 4. If input matches the signature for MP3 without ID3, return "audio/mpeg".
  if (matches_mp3_without_id3_signature(input)) return "audio/mpeg";
  // 5. Return undefined.
  return std::nullopt;
}

// The first row looks only at "LP" in bytes 34 and 35, so it needs at least 36 bytes of input; the
// others decide on the first four.
std::optional<std::string_view> match_font_type_pattern(Bytes input) {
  return match_pattern_table(input, kFontRows);
}

// Formats built on ZIP, such as JAR files, share its "PK" header and are reported as plain
// "application/zip".
std::optional<std::string_view> match_archive_type_pattern(Bytes input) {
  return match_pattern_table(input, kArchiveRows);
}

// For "\n<!doctype html>" the newline is skipped, 0xDF turns the letters into upper case and ">"
// serves as the terminator. Characters other than letters need a 0xFF mask: "1" (0x31) under 0xDF
// would become 0x11 and "<H1" could never match. "<?xml" is compared exactly, so "<?XML" is not
// recognized.
std::optional<std::string_view> match_scriptable_type_pattern(Bytes input) {
  return match_pattern_table(input, kScriptableRows);
}

// The byte order mark rows are padded to four bytes with ignored ones: FF FE 41 00 masks to FF FE
// 00 00 and matches, while a file that holds nothing but the mark is too short.
std::optional<std::string_view> match_document_or_text_type_pattern(Bytes input) {
  return match_pattern_table(input, kDocumentOrTextRows);
}

// Runs last in sniff_signature, so a row here cannot override an earlier table. The AVIF row skips
// the box size and tests the major brand only; a file that also lists an "mp4" brand may already
// have been taken as video.
std::optional<std::string_view> match_extra_type_pattern(Bytes input) {
  if (auto type = match_pattern_table(input, kExtraRows)) return type;
  // "MZ" alone would be a weak sign, so the check follows the offset stored at 0x3C. With an
  // offset of 0x80 the input must reach at least byte 131, which means the header has to lie
  // within the bytes passed in.
  if (matches_portable_executable_signature(input)) {
    return "application/vnd.microsoft.portable-executable";
  }
  return std::nullopt;
}

}  // namespace velmora::mimesniff
