// https://url.spec.whatwg.org/#url-serializing and the getters of the URL
// class (https://url.spec.whatwg.org/#url-class). Components are stored
// serialised, so these only add the punctuation.
#include <string>

#include "support/url/url.h"

namespace velmora::url {
namespace {

// https://url.spec.whatwg.org/#url-path-serializer
void append_path(std::string& output, const Url& url) {
  // 1. If url has an opaque path, return url's path.
  if (url.has_opaque_path) {
    if (!url.path.empty()) output.append(url.path.front());
    return;
  }
  // 2.-3. For each segment of url's path, append "/" and segment.
  for (const std::string& segment : url.path) {
    output.push_back('/');
    output.append(segment);
  }
}

}  // namespace

bool Url::is_special() const { return is_special_scheme(scheme); }

bool Url::includes_credentials() const { return !username.empty() || !password.empty(); }

std::string Url::href() const { return serialize(); }

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::serialize(bool exclude_fragment) const {
  // 1. Let output be url's scheme and ":" concatenated.
  std::string output = scheme;
  output.push_back(':');
  // 2. If url's host is non-null, append "//", then the credentials
  // ("username[:password]@") if url includes credentials, the host, and
  // ":port" if url's port is non-null.
  if (host) {
    output.append("//");
    if (includes_credentials()) {
      output.append(username);
      if (!password.empty()) {
        output.push_back(':');
        output.append(password);
      }
      output.push_back('@');
    }
    output.append(*host);
    if (port) {
      output.push_back(':');
      output.append(std::to_string(*port));
    }
  }
  // 3. If url's host is null, url has no opaque path, and its path has more
  // than one segment of which the first is empty, append "/.": this keeps
  // "web+demo:/.//not-a-host/" from reparsing with a host.
  if (!host && !has_opaque_path && path.size() > 1 && path[0].empty()) output.append("/.");
  // 4. Append the result of URL path serializing url.
  append_path(output, *this);
  // 5. If url's query is non-null, append "?" and the query.
  if (query) {
    output.push_back('?');
    output.append(*query);
  }
  // 6. If exclude fragment is false and url's fragment is non-null, append
  // "#" and the fragment.
  if (!exclude_fragment && fragment) {
    output.push_back('#');
    output.append(*fragment);
  }
  return output;
}

// https://url.spec.whatwg.org/#concept-url-origin, serialised
// (https://html.spec.whatwg.org/#ascii-serialisation-of-an-origin).
std::string Url::origin() const {
  if (scheme == "blob") {
    // The origin of the URL in the path, for http(s) only.
    std::string path_text;
    append_path(path_text, *this);
    auto path_url = parse(path_text);
    if (path_url && (path_url->scheme == "http" || path_url->scheme == "https")) {
      return path_url->origin();
    }
    return "null";
  }
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss") {
    return scheme + "://" + host_with_port();
  }
  // "file" and every other scheme: an opaque origin.
  return "null";
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_with_port() const {
  if (!host) return "";
  if (!port) return *host;
  return *host + ":" + std::to_string(*port);
}

std::string Url::hostname() const { return host.value_or(""); }

std::string Url::port_text() const { return port ? std::to_string(*port) : ""; }

std::string Url::pathname() const {
  std::string output;
  append_path(output, *this);
  return output;
}

std::string Url::search() const {
  if (!query || query->empty()) return "";
  return "?" + *query;
}

std::string Url::hash() const {
  if (!fragment || fragment->empty()) return "";
  return "#" + *fragment;
}

}  // namespace velmora::url
