// Writing the start page: the frontend folder's one file, which forwards the
// browser to the web application.
#pragma once

#include <string>
#include <string_view>

#include "support/expected.h"

namespace velmora::start_page {

// The web application's origin as the start page names it: the serialised
// origin of the parsed address ("https://App.Example:443/" gives
// "https://app.example"). Fails for text that does not parse as a URL and
// for an address without a tuple origin.
Expected<std::string> app_origin(std::string_view app_url);

// `text` written so that it may stand between single quotes in an inline
// script: no quote or backslash ends the string, no "</script" or "<!--"
// ends the element, and no control character stands as it is.
std::string escape_for_script_string(std::string_view text);

// `text` written as HTML text: "&", "<" and ">" as character references.
std::string escape_for_html_text(std::string_view text);

struct PageValues {
  std::string_view product_name;
  std::string_view app_url;
};

// The placeholders of the page's template.
inline constexpr std::string_view kProductNamePlaceholder = "@VELMORA_PRODUCT_NAME@";
inline constexpr std::string_view kAppOriginPlaceholder = "@VELMORA_APP_ORIGIN@";

// The page from its template: every product-name placeholder becomes the
// escaped name, every origin placeholder the escaped origin, and every line
// ends in CR LF. Fails if the address has no origin or if the template
// lacks either placeholder.
Expected<std::string> render(std::string_view page_template, const PageValues& values);

}  // namespace velmora::start_page
