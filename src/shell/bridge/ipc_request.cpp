#include "shell/bridge/ipc_request.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "shell/bridge/names.h"
#include "shell/bridge/request_limits.h"
#include "support/mimesniff/mime_type.h"
#include "support/text/ascii.h"

namespace velmora::bridge {
namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

// Header text is visible ASCII, space and tab.
bool is_header_text(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

std::string text_of(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

// A header that must be present and be header text.
Expected<std::string_view> required_text_header(const platform::SchemeRequest& request,
                                                std::string_view name) {
  const std::optional<std::string_view> value = find_header(request, name);
  if (!value) return make_error(text_of({"missing ", name, " header"}));
  if (!is_header_text(*value)) {
    return make_error(text_of({name, " header value must be a string"}));
  }
  return *value;
}

Expected<std::uint32_t> id_header(const platform::SchemeRequest& request, std::string_view name) {
  auto text = required_text_header(request, name);
  if (!text) return Unexpected(text.error());
  std::uint32_t id = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  const auto [end, failure] = std::from_chars(first, last, id);
  if (text->empty() || failure != std::errc() || end != last) {
    return make_error(text_of({name, " header value must be an unsigned 32-bit number"}));
  }
  return id;
}

// The path of a "scheme://authority/path?query" address, without its
// leading "/".
std::string_view path_of(std::string_view uri) {
  std::size_t start = uri.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  const std::size_t slash = uri.find('/', start);
  if (slash == std::string_view::npos) return {};
  std::string_view path = uri.substr(slash + 1);
  return path.substr(0, path.find_first_of("?#"));
}

// The commands "." and ".." arrive as ".;" and "..;": engines remove the
// path segments "." and ".." (in any encoding), and a raw ';' is never part
// of another command's path, where it is always percent-encoded.
std::string_view command_path(std::string_view path) {
  if (path == ".;" || path == "..;") path.remove_suffix(1);
  return path;
}

bool is_known_content_type(std::string_view content_type) {
  return content_type == kOctetStream || content_type == kJson;
}

// At most `max_bytes` of the body, read now if the backend left it unread.
std::vector<std::uint8_t> take_body(platform::SchemeRequest& request, std::size_t max_bytes) {
  if (request.read_body) return request.read_body(max_bytes);
  return std::move(request.body);
}

}  // namespace

std::optional<std::string_view> find_header(const platform::SchemeRequest& request,
                                            std::string_view name) {
  for (const platform::Header& header : request.headers) {
    if (text::ascii_case_insensitive_match(header.name, name)) return header.value;
  }
  return std::nullopt;
}

Expected<IpcHead> parse_ipc_head(platform::SchemeRequest& request) {
  IpcHead head;
  Envelope& envelope = head.request.envelope;
  acl::Request& gated = head.request.request;

  // 1. The command: the path without its "/", percent-decoded.
  gated.command_key = url::percent_decode_to_utf8(command_path(path_of(request.uri)));

  // 2. The content type; absent means raw bytes.
  head.content_type = kOctetStream;
  if (const auto header = find_header(request, "Content-Type")) {
    auto essence = mimesniff::mime_type_essence(*header);
    if (!essence) return make_error("unknown content type");
    head.content_type = *std::move(essence);
  }

  // 3. The invoke key.
  auto key = required_text_header(request, names::kInvokeKeyHeader);
  if (!key) return Unexpected(key.error());
  envelope.invoke_key = std::string(*key);

  // 4. The address of the page.
  const auto origin = find_header(request, "Origin");
  if (!origin) return make_error("missing Origin header");
  if (!is_header_text(*origin)) return make_error("Origin header value must be a string");
  auto page = url::parse(*origin);
  if (!page) return make_error("Origin header is not a valid URL");
  gated.page_url = *std::move(page);

  // 5. The callback ids.
  auto callback = id_header(request, names::kCallbackHeader);
  if (!callback) return Unexpected(callback.error());
  envelope.callback = *callback;
  auto error = id_header(request, names::kErrorHeader);
  if (!error) return Unexpected(error.error());
  envelope.error = *error;

  // 6. A body of a type the host does not read fails before any of it is.
  if (!is_known_content_type(head.content_type)) {
    return make_error(text_of({"content type ", head.content_type, " is not implemented"}));
  }

  gated.headers.reserve(request.headers.size());
  for (platform::Header& header : request.headers) {
    gated.headers.emplace_back(std::move(header.name), std::move(header.value));
  }
  request.headers.clear();
  return head;
}

Expected<std::vector<std::uint8_t>> read_ipc_body(platform::SchemeRequest& request) {
  // One byte past the limit tells a body that is too large.
  std::vector<std::uint8_t> body = take_body(request, kMaxRequestBytes + 1);
  if (body.size() > kMaxRequestBytes) return make_error(too_large_text());
  return body;
}

Expected<acl::RequestBody> parse_ipc_body(std::string_view content_type,
                                          std::vector<std::uint8_t>&& body) {
  if (content_type != kJson) return acl::RequestBody(std::move(body));
  if (body.empty()) return acl::RequestBody(nlohmann::json::object());
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  auto json = parse_bounded_json(text, kMaxBodyDepth);
  if (!json) return Unexpected(json.error());
  return acl::RequestBody(*std::move(json));
}

Expected<PageRequest> parse_ipc_request(platform::SchemeRequest request) {
  auto head = parse_ipc_head(request);
  if (!head) return Unexpected(head.error());
  auto bytes = read_ipc_body(request);
  if (!bytes) return Unexpected(bytes.error());
  auto body = parse_ipc_body(head->content_type, *std::move(bytes));
  if (!body) return Unexpected(body.error());
  head->request.request.body = *std::move(body);
  return std::move(head->request);
}

}  // namespace velmora::bridge
