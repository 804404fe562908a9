// The essence of a MIME type, following the WHATWG MIME Sniffing Standard's
// "parse a MIME type" (https://mimesniff.spec.whatwg.org/#parse-a-mime-type).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::mimesniff {

// "type/subtype" in ASCII lower case, or nothing when `input` is not a MIME
// type. Parameters are validated no further than the algorithm does, which
// never fails on them.
std::optional<std::string> mime_type_essence(std::string_view input);

}  // namespace velmora::mimesniff
