/*
 * Reads one HTTP request from bytes that may arrive in pieces and writes the bytes of one
 * response. `RequestReader::feed` gathers input until the blank line, has `parse_head` split the
 * head once, then waits for the announced body length. The parsed head stays in the reader between
 * calls, so later calls need to check only the size.
 */
#include "http_exchange.h"

#include <charconv>

#include "support/text/ascii.h"

namespace velmora::chromium_host {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// `head` ends with the line end of its last line, without the blank line. For "GET /
// HTTP/1.1\r\nHost: a\r\n" the loop reads "Host: a", then finds an empty rest at offset 25 and
// stops.
Expected<HttpRequest> parse_head(std::string_view head) {
  HttpRequest request;
  std::size_t line_end = head.find(kLineEnd);
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t first_space = request_line.find(' ');
  // The target is what lies between the first and the last space, so "GET /a b HTTP/1.1" gives "/a
  // b". A line with a single space has both at the same place and is refused.
  const std::size_t last_space = request_line.rfind(' ');
  if (first_space == std::string_view::npos || last_space == first_space) {
    return make_error("malformed request line");
  }
  if (request_line.substr(last_space + 1).substr(0, 5) != "HTTP/") {
    return make_error("not an HTTP request");
  }
  request.method = std::string(request_line.substr(0, first_space));
  request.target = std::string(request_line.substr(first_space + 1, last_space - first_space - 1));

  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + kLineEnd.size();
    line_end = head.find(kLineEnd, start);
    const std::string_view line = head.substr(start, line_end - start);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return make_error("malformed header line");
    request.headers.push_back(
        {std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1)))});
  }
  return request;
}

std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

// The first match wins when a name is repeated. The view points into `headers` and lasts no longer
// than that entry.
std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const platform::Header& entry : headers) {
    if (text::ascii_case_insensitive_match(entry.name, name)) return entry.value;
  }
  return std::nullopt;
}

// A reader is for one request: the buffer is not emptied when the request is returned, and bytes
// beyond the announced body are left out of it.
Expected<std::optional<HttpRequest>> RequestReader::feed(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() > kMaxRequestBytes) return make_error("request too large");
  if (!head_) {
    const std::size_t head_end = buffer_.find(kHeadEnd);
    if (head_end == std::string::npos) return std::optional<HttpRequest>();
    auto head = parse_head(std::string_view(buffer_).substr(0, head_end + kLineEnd.size()));
    if (!head) return Unexpected(head.error());
    if (head->header("Transfer-Encoding")) return make_error("chunked bodies are not read");
    if (const auto length = head->header("Content-Length")) {
      const char* end = length->data() + length->size();
      const auto parsed = std::from_chars(length->data(), end, body_length_);
      // The whole value must be digits that fit: "12x" stops before `end`, while an empty or
      // overflowing value sets `ec`. Without the header the length stays 0.
      if (parsed.ec != std::errc() || parsed.ptr != end) return make_error("bad Content-Length");
    }
    head_ = *std::move(head);
    body_start_ = head_end + kHeadEnd.size();
  }
  // `body_start_` lies within the buffer, so the subtraction cannot wrap, whereas adding a huge
  // `body_length_` to it could.
  if (buffer_.size() - body_start_ < body_length_) return std::optional<HttpRequest>();
  HttpRequest request = *std::move(head_);
  const auto body = std::string_view(buffer_).substr(body_start_, body_length_);
  request.body.assign(body.begin(), body.end());
  head_.reset();
  return std::optional<HttpRequest>(std::move(request));
}

std::string format_response(const platform::SchemeResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out.append(reason_phrase(response.status)).append(kLineEnd);
  for (const platform::Header& header : response.headers) {
    out.append(header.name).append(": ").append(header.value).append(kLineEnd);
  }
  out.append("Content-Length: ").append(std::to_string(response.body.size())).append(kLineEnd);
  out.append("Connection: close").append(kLineEnd).append(kLineEnd);
  out.append(response.body.begin(), response.body.end());
  return out;
}

}  // namespace velmora::chromium_host
