/*
 * Tests content sniffing at two levels: sniff_signature, which maps the first bytes of a resource
 * to a MIME type or to nothing, and the masked byte comparison and MP3 check in the library
 * beneath it. Small builders assemble binary inputs such as MP4 boxes, MP3 frames and executables,
 * and parameterized tests run each table row as a test of its own. Inputs are held as strings with
 * explicit lengths and turned into exactly sized byte vectors just before the call. Many rows come
 * in pairs, a match and a near miss, to mark where a signature ends.
 */
#include "support/mimesniff/mimesniff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/mimesniff/media_signatures.h"

namespace velmora::mimesniff {
namespace {

using namespace std::string_literals;

// An exactly sized copy, so that sanitizers see any read past the end.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Writes the number with its most significant byte first, as the box sizes of ISO media files are
// stored: 20 becomes 00 00 00 14 (hex).
std::string be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
          static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// An ISO base media file starting with an "ftyp" box of the given brands.
std::string ftyp_box(std::string_view major, std::vector<std::string> compatible) {
  // The four zero bytes are the minor version, which stands between the major brand and the
  // compatible ones and is not a brand itself. The s suffix is needed, since a plain literal would
  // end at its first zero.
  std::string body = "ftyp"s + std::string(major) + "\0\0\0\0"s;
  for (const auto& brand : compatible) body += brand;
  // The size field counts its own 4 bytes. For "mp42" with one compatible brand the body is 4 + 4
  // + 4 + 4 = 16 bytes, so the box states 20.
  return be32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

// Two MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes each.
std::string two_mp3_frames() {
  // The frame length is 144 * 128000 / 44100 = 417.96, cut to 417 because the padding bit is not
  // set. The second header therefore starts at byte 417.
  std::string frame = "\xFF\xFB\x90\x00"s;
  frame.resize(417, '\0');
  return frame + frame;
}

// A DOS header whose new-header offset points at 0x40.
std::string portable_executable(std::string_view signature) {
  std::string file = "MZ"s;
  // The offset field sits at 0x3C and is 4 bytes long, so the signature appended after it lands at
  // 0x40, the value that the field holds.
  file.resize(0x3C, '\0');
  file += "\x40\x00\x00\x00"s;
  file += signature;
  return file;
}

struct SniffCase {
  // Becomes part of the generated test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  std::string name;
  // Rows with zero bytes use the s suffix, because a string made from a plain literal would stop
  // at the first zero.
  std::string content;
  std::optional<std::string_view> expected;
};

class SniffSignature : public testing::TestWithParam<SniffCase> {};

TEST_P(SniffSignature, FindsTheSignature) {
  const auto content = bytes_of(GetParam().content);
  EXPECT_EQ(sniff_signature(content), GetParam().expected);
}

// Some literals are split in two because a hex escape takes in every hex digit that follows:
// "\x10AIFF" would read the A as part of the number. The mp3_one_frame row keeps 420 bytes, 417
// for the frame and 3 more, one too few for a second 4-byte header. In mp3_layer_two the second
// byte is FD instead of FB, which changes the layer bits from III to II.
INSTANTIATE_TEST_SUITE_P(
    Table, SniffSignature,
    testing::Values(
        // HTML: leading whitespace skipped, case ignored, a tag-terminating
        // byte required.
        SniffCase{"doctype", "<!DOCTYPE html>\r\n<html></html>", "text/html"},
        SniffCase{"doctype_lower", "<!doctype html>", "text/html"},
        SniffCase{"doctype_space_end", "<!DOCTYPE HTML ", "text/html"},
        SniffCase{"doctype_at_end", "<!DOCTYPE html", std::nullopt},
        SniffCase{"doctype_other_byte", "<!DOCTYPE htmlx>", std::nullopt},
        SniffCase{"leading_whitespace", " \t\n\x0C\r<html>", "text/html"},
        SniffCase{"vertical_tab_not_whitespace", "\x0B<html>", std::nullopt},
        SniffCase{"head", "<HeAd>", "text/html"},
        SniffCase{"script", "<script src=x>", "text/html"},
        SniffCase{"iframe", "<iframe>", "text/html"},
        SniffCase{"h1", "<h1>Title</h1>", "text/html"},
        SniffCase{"h2_is_not_a_signature", "<h2>Title</h2>", std::nullopt},
        SniffCase{"div", "<div class=a>", "text/html"}, SniffCase{"font", "<font>", "text/html"},
        SniffCase{"table", "<table>", "text/html"}, SniffCase{"a", "<a href=x>", "text/html"},
        SniffCase{"abbr_is_not_a", "<abbr>", std::nullopt},
        SniffCase{"style", "<style>", "text/html"}, SniffCase{"title", "<title>", "text/html"},
        SniffCase{"b", "<b>", "text/html"}, SniffCase{"body", "<body>", "text/html"},
        SniffCase{"br", "<br>", "text/html"}, SniffCase{"p", "<p>", "text/html"},
        SniffCase{"comment", "<!-- note -->", "text/html"},
        SniffCase{"comment_needs_terminator", "<!--note-->", std::nullopt},
        SniffCase{"only_whitespace", "   ", std::nullopt}, SniffCase{"empty", "", std::nullopt},
        // XML, PDF, PostScript and byte order marks.
        SniffCase{"xml", "<?xml version=\"1.0\"?>", "text/xml"},
        SniffCase{"xml_after_whitespace", "\n<?xml", "text/xml"},
        SniffCase{"xml_case_matters", "<?XML", std::nullopt},
        SniffCase{"pdf", "%PDF-1.7", "application/pdf"},
        SniffCase{"pdf_no_whitespace_skip", " %PDF-1.7", std::nullopt},
        SniffCase{"postscript", "%!PS-Adobe-3.0", "application/postscript"},
        SniffCase{"utf16be_bom", "\xFE\xFF\x00h"s, "text/plain"},
        SniffCase{"utf16le_bom", "\xFF\xFEh\x00"s, "text/plain"},
        SniffCase{"utf8_bom", "\xEF\xBB\xBFhi", "text/plain"},
        SniffCase{"utf8_bom_too_short", "\xEF\xBB\xBF", std::nullopt},
        // Images.
        SniffCase{"icon", "\x00\x00\x01\x00\x06\x00"s, "image/x-icon"},
        SniffCase{"cursor", "\x00\x00\x02\x00\x01\x00"s, "image/x-icon"},
        SniffCase{"bmp", "BM\x36\x00"s, "image/bmp"}, SniffCase{"gif87", "GIF87a", "image/gif"},
        SniffCase{"gif89", "GIF89a\x01\x00"s, "image/gif"},
        SniffCase{"gif_other_version", "GIF88a", std::nullopt},
        SniffCase{"webp", "RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
        SniffCase{"png", "\x89PNG\r\n\x1A\n\x00\x00"s, "image/png"},
        SniffCase{"png_truncated", "\x89PNG\r\n\x1A", std::nullopt},
        SniffCase{"jpeg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
        // Audio and video.
        SniffCase{"aiff",
                  "FORM\x00\x00\x00\x10"
                  "AIFF"s,
                  "audio/aiff"},
        SniffCase{"id3", "ID3\x04", "audio/mpeg"},
        SniffCase{"ogg", "OggS\x00\x02"s, "application/ogg"},
        SniffCase{"midi", "MThd\x00\x00\x00\x06\x00\x01"s, "audio/midi"},
        SniffCase{"avi",
                  "RIFF\x10\x00\x00\x00"
                  "AVI LIST"s,
                  "video/avi"},
        SniffCase{"wave", "RIFF\x10\x00\x00\x00WAVEfmt "s, "audio/wave"},
        SniffCase{"riff_other", "RIFF\x10\x00\x00\x00XXXX"s, std::nullopt},
        SniffCase{"mp4_major_brand", ftyp_box("mp42", {"isom"}), "video/mp4"},
        SniffCase{"mp4_compatible_brand", ftyp_box("isom", {"iso2", "mp41"}), "video/mp4"},
        SniffCase{"mp4_no_brand", ftyp_box("isom", {"iso2", "avc1"}), std::nullopt},
        SniffCase{"mp4_box_longer_than_input", be32(64) + "ftypmp42"s, std::nullopt},
        SniffCase{"mp4_box_size_not_multiple_of_4", be32(13) + "ftypmp42\0"s, std::nullopt},
        SniffCase{"webm", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm\x42\x87"s,
                  "video/webm"},
        SniffCase{"webm_padded", "\x1A\x45\xDF\xA3\x42\x82\x85\x00webm\x00\x00"s, "video/webm"},
        SniffCase{"matroska", "\x1A\x45\xDF\xA3\x42\x82\x88matroska\x00"s, std::nullopt},
        SniffCase{"ebml_truncated", "\x1A\x45\xDF\xA3\x42"s, std::nullopt},
        SniffCase{"mp3_two_frames", two_mp3_frames(), "audio/mpeg"},
        SniffCase{"mp3_one_frame", two_mp3_frames().substr(0, 420), std::nullopt},
        SniffCase{"mp3_layer_two", "\xFF\xFD\x90\x00"s + std::string(600, '\0'), std::nullopt},
        // Archives.
        SniffCase{"gzip", "\x1F\x8B\x08\x00"s, "application/x-gzip"},
        SniffCase{"zip", "PK\x03\x04\x14\x00"s, "application/zip"},
        SniffCase{"rar4", "Rar!\x1A\x07\x00\xCF"s, "application/x-rar-compressed"},
        // Fonts.
        SniffCase{"eot", std::string(34, '\x01') + "LP\x02\x00"s, "application/vnd.ms-fontobject"},
        SniffCase{"ttf", "\x00\x01\x00\x00\x00\x0A"s, "font/ttf"},
        SniffCase{"otf", "OTTO\x00\x0A"s, "font/otf"},
        SniffCase{"ttc", "ttcf\x00\x01"s, "font/collection"},
        SniffCase{"woff", "wOFF\x00\x01"s, "font/woff"},
        SniffCase{"woff2", "wOF2\x00\x01"s, "font/woff2"},
        // Executables and our other signatures.
        SniffCase{"elf",
                  "\x7F"
                  "ELF\x02\x01"s,
                  "application/x-executable"},
        SniffCase{"mach_o_64", "\xCF\xFA\xED\xFE\x07\x00"s, "application/x-mach-binary"},
        SniffCase{"wasm",
                  "\x00"
                  "asm\x01\x00\x00\x00"s,
                  "application/wasm"},
        SniffCase{"pe", portable_executable("PE\0\0"s),
                  "application/vnd.microsoft.portable-executable"},
        SniffCase{"mz_without_pe", portable_executable("NE\0\0"s), std::nullopt},
        SniffCase{"mz_short", "MZ\x90\x00"s, std::nullopt},
        SniffCase{"seven_zip", "7z\xBC\xAF\x27\x1C\x00\x04"s, "application/x-7z-compressed"},
        SniffCase{"xz",
                  "\xFD"
                  "7zXZ\x00\x00"s,
                  "application/x-xz"},
        SniffCase{"tiff_le", "II*\x00\x08\x00"s, "image/tiff"},
        SniffCase{"avif",
                  "\x00\x00\x00\x1C"
                  "ftypavif\x00\x00\x00\x00"s,
                  "image/avif"},
        SniffCase{"flac", "fLaC\x00\x00"s, "audio/flac"},
        SniffCase{"rtf", "{\\rtf1\\ansi", "application/rtf"},
        // Text without a signature.
        SniffCase{"css", "body { color: red; }", std::nullopt},
        SniffCase{"javascript", "window.location.href='x'", std::nullopt},
        SniffCase{"json", "{\"a\": 1}", std::nullopt}),
    [](const testing::TestParamInfo<SniffCase>& param) { return param.param.name; });

TEST(SniffSignature, LooksOnlyAtTheResourceHeader) {
  // Leading whitespace is skipped for HTML, so the spaces alone would not prevent a match. In the
  // first check the tag starts just past the header and is not seen.
  std::string content(kResourceHeaderSize, ' ');
  EXPECT_EQ(sniff_signature(bytes_of(content + "<html>")), std::nullopt);
  // "<html>" is 6 bytes long, so it now ends exactly at the limit and its closing bracket is the
  // last byte looked at.
  content.resize(kResourceHeaderSize - 6);
  EXPECT_EQ(sniff_signature(bytes_of(content + "<html>")), "text/html");
}

// Each input byte is combined with its mask byte before it is compared with the pattern byte.
// Pattern and mask need the same length; the last row of the table, with two pattern bytes and one
// mask byte, expects a mismatch.
struct PatternCase {
  std::string input;
  std::string pattern;
  std::string mask;
  // Names the bytes that may be skipped at the start of the input before the comparison begins.
  Ignored ignored;
  bool expected;
};

class PatternMatching : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternMatching, ComparesMaskedBytes) {
  const auto& c = GetParam();
  EXPECT_EQ(pattern_matching_algorithm(bytes_of(c.input), c.pattern, c.mask, c.ignored),
            c.expected);
}

// The mask DF clears the bit that separates ASCII cases: 'a' is 61, and 61 & DF = 41, which is
// 'A'. The pattern has to be in upper case for this to work. A mask byte of 00 turns any input
// byte into 0, so the pattern holds 0 there and the x in "axc" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, PatternMatching,
    testing::Values(PatternCase{"abc", "abc", "\xFF\xFF\xFF", Ignored::kNone, true},
                    PatternCase{"ab", "abc", "\xFF\xFF\xFF", Ignored::kNone, false},
                    PatternCase{"aBc", "ABC", "\xDF\xDF\xDF", Ignored::kNone, true},
                    PatternCase{"axc", "a\0c"s, "\xFF\x00\xFF"s, Ignored::kNone, true},
                    PatternCase{"  abc", "abc", "\xFF\xFF\xFF", Ignored::kWhitespace, true},
                    PatternCase{"  abc", "abc", "\xFF\xFF\xFF", Ignored::kNone, false},
                    // Skipped whitespace leaves too few bytes: a mismatch, not a read past the end.
                    PatternCase{"   ab", "abc", "\xFF\xFF\xFF", Ignored::kWhitespace, false},
                    PatternCase{"abc", "ab", "\xFF", Ignored::kNone, false}));

TEST(MediaSignatures, Mp3FrameMustFitBeforeTheNextHeader) {
  std::string frames = two_mp3_frames();
  // Calls the MP3 check directly, without the other signatures that sniff_signature would also
  // try.
  EXPECT_TRUE(matches_mp3_without_id3_signature(bytes_of(frames)));
  frames[417] = '\0';  // the second frame's sync byte
  // The first frame is unchanged and the total length is the same, so the mismatch shows that a
  // valid header is required where the first frame ends.
  EXPECT_FALSE(matches_mp3_without_id3_signature(bytes_of(frames)));
}

}  // namespace
}  // namespace velmora::mimesniff
