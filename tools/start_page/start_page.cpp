/*
 * Fills a page template with a product name and the origin of the web application's address. Each
 * value is escaped for the place where it lands, the name as HTML text and the origin as a script
 * string. A bad address or a placeholder absent from the template ends the rendering with an
 * error, so no half-filled page is returned.
 */
#include "start_page.h"

#include <cstdio>

#include "support/url/url.h"

namespace velmora::start_page {
namespace {

// Replaces every `placeholder` in `text`; fails if there is none.
Status replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  std::size_t at = text.find(placeholder);
  if (at == std::string::npos) {
    return make_error("the template has no placeholder " + std::string(placeholder));
  }
  // The search resumes behind the inserted value, so a value that contains the placeholder is not
  // expanded again and the loop ends.
  for (; at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return {};
}

// A lone CR, a lone LF and a CR LF pair each become one CR LF. The CR of a pair is skipped and its
// LF then writes both.
std::string with_crlf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

Expected<std::string> app_origin(std::string_view app_url) {
  auto parsed = url::parse(app_url);
  if (!parsed) {
    return make_error("the web application's address \"" + std::string(app_url) +
                      "\" is not a URL: " + parsed.error().message);
  }
  std::string origin = parsed->origin();
  // Origins that are opaque, such as that of a data: URL, are serialised as "null".
  if (origin == "null") {
    return make_error("the web application's address \"" + std::string(app_url) +
                      "\" has no origin to forward to");
  }
  return origin;
}

std::string escape_for_script_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>') {
      // "\x3C" keeps "</script" and "<!--" out of the element's text.
      char escape[5];
      // Four characters and the terminating zero fill the array exactly.
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;  // bytes of UTF-8 sequences stand as they are
    }
  }
  return out;
}

// Quotes stay as they are, so the result suits element text but not an attribute value.
std::string escape_for_html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Expected<std::string> render(std::string_view page_template, const PageValues& values) {
  auto origin = app_origin(values.app_url);
  if (!origin) return Unexpected(origin.error());
  std::string page(page_template);
  if (auto done =
          replace_all(page, kProductNamePlaceholder, escape_for_html_text(values.product_name));
      !done) {
    return Unexpected(done.error());
  }
  if (auto done = replace_all(page, kAppOriginPlaceholder, escape_for_script_string(*origin));
      !done) {
    return Unexpected(done.error());
  }
  // Done last, so that line ends from the template and from the product name are converted alike.
  return with_crlf_line_ends(page);
}

}  // namespace velmora::start_page
