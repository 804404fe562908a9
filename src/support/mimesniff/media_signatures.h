// Signatures that a byte pattern cannot express: the three algorithmic
// audio and video signatures of the WHATWG MIME Sniffing Standard and our
// check for Windows executables.
#pragma once

#include "support/mimesniff/pattern_matching.h"

namespace velmora::mimesniff {

// https://mimesniff.spec.whatwg.org/#signature-for-mp4
bool matches_mp4_signature(Bytes sequence);

// https://mimesniff.spec.whatwg.org/#signature-for-webm
bool matches_webm_signature(Bytes sequence);

// https://mimesniff.spec.whatwg.org/#signature-for-mp3-without-id3
bool matches_mp3_without_id3_signature(Bytes sequence);

// "MZ", then the "PE\0\0" header at the offset that the DOS header names.
bool matches_portable_executable_signature(Bytes sequence);

}  // namespace velmora::mimesniff
