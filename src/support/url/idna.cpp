// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false.
// Non-ASCII domains go through ICU's UTS #46 implementation.
#include <unicode/uidna.h>

#include <climits>
#include <string>

#include "support/url/code_points.h"
#include "support/url/failure.h"

namespace velmora::url {
namespace {

// One UTS #46 processor for the process, with the options of "domain parser
// ToASCII" for beStrict false: CheckHyphens, UseSTD3ASCIIRules and
// VerifyDnsLength off; CheckBidi and CheckJoiners on; nontransitional.
// ICU's UIDNA objects are immutable and safe to share between threads.
const UIDNA* uts46_processor() {
  static const UIDNA* const kProcessor = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return kProcessor;
}

// ICU always checks hyphens and DNS lengths; with CheckHyphens and
// VerifyDnsLength false those findings are not errors.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// https://url.spec.whatwg.org/#domain-parser-toascii (Unicode ToASCII)
Expected<std::string, ParseError> unicode_to_ascii(std::string_view domain) {
  const UIDNA* processor = uts46_processor();
  if (processor == nullptr) return detail::failure("IDNA processing is unavailable");
  if (domain.size() > INT32_MAX / 4) return detail::failure("domain is too long for IDNA");

  std::string output(domain.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length = uidna_nameToASCII_UTF8(
        processor, domain.data(), static_cast<std::int32_t>(domain.size()), output.data(),
        static_cast<std::int32_t>(output.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      output.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return detail::failure("IDNA processing failed");
    if ((info.errors & ~kIgnoredErrors) != 0) {
      return detail::failure("domain \"" + std::string(domain) + "\" is not a valid IDNA name");
    }
    output.resize(static_cast<std::size_t>(length));
    return output;
  }
  return detail::failure("IDNA processing failed");
}

}  // namespace

Expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  // 1.-4. Steps for beStrict true and validation errors only.
  // 5. If domain is an ASCII string, result is domain, lowercased.
  // NOTE: ASCII domains are only lowercased, whatever Unicode ToASCII
  // would say, for web compatibility. This is also the fast path: one pass
  // lowercases and looks for non-ASCII and forbidden code points.
  std::string result(domain.size(), '\0');
  bool ascii = true;
  bool forbidden = false;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    ascii = ascii && text::is_ascii(domain[i]);
    forbidden = forbidden || detail::is_forbidden_domain_code_point(domain[i]);
    result[i] = text::to_ascii_lower(domain[i]);
  }
  if (!ascii) {
    // 6. Otherwise, result is domain parser ToASCII of domain; failure is
    // failure.
    auto converted = unicode_to_ascii(domain);
    if (!converted) return converted;
    result = std::move(*converted);
    forbidden = false;
    for (const char c : result) forbidden = forbidden || detail::is_forbidden_domain_code_point(c);
  }
  // 7. If result is the empty string, return failure.
  if (result.empty()) return detail::failure("domain is empty");
  // 8. If result contains a forbidden domain code point, return failure.
  if (forbidden) {
    return detail::failure("domain \"" + std::string(domain) +
                           "\" contains a forbidden code point");
  }
  return result;
}

}  // namespace velmora::url
