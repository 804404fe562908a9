/*
 * Stands in for a platform with a real window: HTTP requests on a loopback socket act as the
 * engine's custom-scheme requests, and JSON lines exchanged with the driver carry the rest. One
 * poll loop in `run` does the work. Socket bytes pass through a connection's `RequestReader` to
 * `serve`, which picks a scheme handler; driver commands pass to `obey`, which calls the web
 * view's handlers. Answers return through shared one-shot objects that a handler may hold for
 * later. `initialize` must precede `run`, and a request finds a scheme only once `create_window`
 * has succeeded.
 */
#include "loopback_backend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/text/ascii.h"

namespace velmora::chromium_host {
namespace {

// Call this straight after the failure: it reads `errno`, which a later library call may
// overwrite.
Error system_error(std::string_view what) {
  return Error{std::string(what) + ": " + std::strerror(errno)};
}

// Writes all of `bytes`; a peer that went away loses the rest.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // `MSG_NOSIGNAL` turns a write to a closed peer into an error instead of a SIGPIPE, which
    // would end the process by default. A send may take just part of the bytes, hence the loop.
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The name of the host a request was sent to, without a port, lower case.
std::string host_name(const HttpRequest& request) {
  // "App.localhost:8080" becomes "app.localhost"; a request without a Host header gives an empty
  // name.
  std::string_view host = request.header("Host").value_or("");
  if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  return text::ascii_lowercase(host);
}

// Names become lower-case keys, so the driver can look them up in one spelling; of a repeated
// header the last value remains.
nlohmann::json headers_json(const std::vector<platform::Header>& headers) {
  nlohmann::json out = nlohmann::json::object();
  for (const platform::Header& header : headers) {
    out[text::ascii_lowercase(header.name)] = header.value;
  }
  return out;
}

// The one response to an HTTP request. A reply that is dropped unsent
// closes the connection without a response, which the page sees as a
// failed load, as it does when an engine releases an unanswered request.
// The driver is told what was answered, under the request's number.
class PendingReply {
 public:
  // Takes over `fd`: from here the destructor closes it, and no one else may.
  PendingReply(int fd, std::uint64_t exchange, std::shared_ptr<DriverLink> link)
      : fd_(fd), exchange_(exchange), link_(std::move(link)) {}
  // A copy would close the descriptor a second time, when its number may already belong to another
  // connection.
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (!sent_) link_->send({{"event", "released"}, {"exchange", exchange_}});
    ::close(fd_);
  }

  void send(const platform::SchemeResponse& response) {
    // A second answer is ignored. The flag is set before anything is written, so the destructor
    // reports "released" just for a reply that was never attempted.
    if (sent_) return;
    sent_ = true;
    link_->send({{"event", "response"},
                 {"exchange", exchange_},
                 {"status", response.status},
                 {"headers", headers_json(response.headers)}});
    // The event goes out first, so the driver is told of the answer before the page can receive
    // it. The shutdown then ends the stream at once, even if a handler still holds the reply and
    // so delays the close.
    write_all(fd_, format_response(response));
    ::shutdown(fd_, SHUT_WR);
  }

 private:
  int fd_;
  std::uint64_t exchange_;
  std::shared_ptr<DriverLink> link_;
  bool sent_ = false;
};

// The one answer to a posted message: the script that delivers it, run by
// the driver in the posting frame. Dropped unsent, the driver is told that
// no answer comes.
class PendingAnswer {
 public:
  // `id` is kept as JSON and echoed unchanged, whatever type the driver chose, so it can match the
  // answer to its message.
  PendingAnswer(std::shared_ptr<DriverLink> link, nlohmann::json id)
      : link_(std::move(link)), id_(std::move(id)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() {
    if (!sent_) link_->send({{"event", "unanswered"}, {"id", id_}});
  }

  void send(const platform::MessageAnswer& answer) {
    if (sent_) return;
    sent_ = true;
    link_->send({{"event", "answer"}, {"id", id_}, {"script", answer.script}});
  }

 private:
  std::shared_ptr<DriverLink> link_;
  nlohmann::json id_;
  bool sent_ = false;
};

}  // namespace

// Runs no script itself: scripts go to the driver as events, and the address is the initial one
// until a "document" command sets another.
class LoopbackWebView final : public platform::WebView {
 public:
  LoopbackWebView(platform::WebViewAttributes attributes, std::shared_ptr<DriverLink> link)
      : attributes_(std::move(attributes)), url_(attributes_.url), link_(std::move(link)) {}
  const std::string& label() const override { return attributes_.label; }
  void evaluate_script(std::string_view script) override {
    link_->send({{"event", "evaluate"}, {"script", script}});
  }
  std::string url() const override { return url_; }

  platform::WebViewAttributes& attributes() { return attributes_; }
  void set_url(std::string url) { url_ = std::move(url); }

 private:
  // Must stay declared before `url_`: the constructor moves its parameter into this member and
  // then initialises `url_` from it.
  platform::WebViewAttributes attributes_;
  std::string url_;
  std::shared_ptr<DriverLink> link_;
};

// Owns its web view, and offers it both as the platform interface and as the concrete type that
// the backend needs to reach the attributes.
class LoopbackWindow final : public platform::Window {
 public:
  LoopbackWindow(std::string label, std::unique_ptr<LoopbackWebView> webview,
                 std::shared_ptr<DriverLink> link)
      : label_(std::move(label)), webview_(std::move(webview)), link_(std::move(link)) {}
  const std::string& label() const override { return label_; }
  Status set_title(std::string_view title) override {
    link_->send({{"event", "title"}, {"label", label_}, {"title", title}});
    return {};
  }
  platform::WebView* webview() override { return webview_.get(); }
  LoopbackWebView& loopback_webview() { return *webview_; }

 private:
  std::string label_;
  std::unique_ptr<LoopbackWebView> webview_;
  std::shared_ptr<DriverLink> link_;
};

// The descriptor is not closed on destruction. Whoever drops a connection must close it or pass it
// on first.
struct LoopbackBackend::Connection {
  int fd = -1;
  RequestReader reader;
};

// `getrandom` may deliver fewer bytes than asked for, so the loop continues from `filled`; an
// empty span succeeds without a call.
Status LoopbackOs::random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Unexpected(system_error("getrandom"));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

// Fails with the dialog's title in the message; the three functions below refuse in the same way,
// naming the URL, path or folder.
Status LoopbackOs::show_error_dialog(const platform::ErrorDialog& dialog) {
  return make_error("the test host shows no dialog: " + dialog.title);
}

Status LoopbackOs::open_url(std::string_view url, const std::optional<std::string>&) {
  return make_error("the test host opens nothing: " + std::string(url));
}

Status LoopbackOs::open_path(std::string_view path, const std::optional<std::string>&) {
  return make_error("the test host opens nothing: " + std::string(path));
}

Status LoopbackOs::reveal_items(const std::filesystem::path& folder,
                                const std::vector<std::filesystem::path>&) {
  return make_error("the test host reveals nothing: " + folder.string());
}

LoopbackBackend::LoopbackBackend(std::uint16_t port, std::filesystem::path app_data)
    : os_(std::move(app_data)), port_(port) {}

LoopbackBackend::~LoopbackBackend() {
  // The window's handlers hold replies that close their connections.
  window_.reset();
  // These connections are still reading their request. One that was served has left the list and
  // its reply closes the socket, so no descriptor is closed twice.
  for (const auto& connection : connections_) ::close(connection->fd);
  if (listener_ >= 0) ::close(listener_);
}

Status LoopbackBackend::initialize() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return Unexpected(system_error("socket"));
  // Lets a new run bind the port while connections of an earlier run linger in TIME_WAIT.
  const int reuse = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Unexpected(system_error("cannot listen on 127.0.0.1:" + std::to_string(port_)));
  }
  if (::listen(listener_, 64) != 0) return Unexpected(system_error("listen"));
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  // With port 0 the kernel picks a free one, so the number is read back here; `run` reports it in
  // the "ready" event.
  port_ = ntohs(address.sin_port);
  return {};
}

// The returned pointer stays owned by the backend and is valid until `run` finishes its loop or
// the backend is destroyed.
Expected<platform::Window*> LoopbackBackend::create_window(const platform::WindowAttributes& window,
                                                           platform::WebViewAttributes webview) {
  if (window_) return make_error("the test host shows one window");
  nlohmann::json schemes = nlohmann::json::array();
  for (const platform::CustomScheme& scheme : webview.schemes) schemes.push_back(scheme.name);
  link_->send({{"event", "window"},
               {"label", window.label},
               {"title", window.title},
               {"webview", webview.label},
               {"url", webview.url},
               {"scripts", webview.document_start_scripts},
               {"schemes", std::move(schemes)}});
  // The attributes are moved away here, so the event above, which reads them, has to come first.
  auto view = std::make_unique<LoopbackWebView>(std::move(webview), link_);
  window_ = std::make_unique<LoopbackWindow>(window.label, std::move(view), link_);
  return window_.get();
}

platform::Window* LoopbackBackend::find_window(std::string_view label) {
  return window_ && window_->label() == label ? window_.get() : nullptr;
}

void LoopbackBackend::accept_connection() {
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  // A failed accept is dropped. The listener stays in the poll set, so a client that is still
  // waiting is reported again in the next round.
  if (fd < 0) return;
  auto connection = std::make_unique<Connection>();
  connection->fd = fd;
  connections_.push_back(std::move(connection));
}

// Returns whether the connection stays in the list. On false its socket has already been closed or
// handed to a reply, so the caller just drops the entry.
bool LoopbackBackend::read_connection(Connection& connection) {
  char buffer[16384];
  const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
  if (got < 0 && errno == EINTR) return true;
  // Zero means that the peer closed before its request was complete.
  if (got <= 0) {
    ::close(connection.fd);
    return false;
  }
  auto request = connection.reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  if (!request) {
    link_->send({{"event", "malformed"}, {"message", request.error().message}});
    ::close(connection.fd);
    return false;
  }
  // The result has two layers: the test above was for an error, this one is for a request that
  // still needs bytes.
  if (!*request) return true;
  // One request per connection: from here the reply owns the socket.
  serve(connection.fd, **std::move(request));
  return false;
}

void LoopbackBackend::serve(int fd, HttpRequest request) {
  const std::string host = host_name(request);
  // Numbers start at 1 and tie this request's event to the later "response" or "released" event.
  const std::uint64_t exchange = ++exchanges_;
  link_->send({{"event", "request"},
               {"exchange", exchange},
               {"method", request.method},
               {"host", host},
               {"target", request.target},
               {"headers", headers_json(request.headers)}});
  // Shared because the handler may answer after this function has returned. When the last holder
  // lets go, the destructor closes the socket.
  auto reply = std::make_shared<PendingReply>(fd, exchange, link_);
  // The browser resolves every scheme's host to this server; a scheme
  // serves the requests for its own origin.
  const platform::CustomScheme* scheme = nullptr;
  if (window_) {
    for (const platform::CustomScheme& candidate :
         window_->loopback_webview().attributes().schemes) {
      if (candidate.origin == "http://" + host) scheme = &candidate;
    }
  }
  if (scheme == nullptr) {
    // What the engine does with an address no scheme handler claims is the
    // network's business; here it is a plain miss.
    platform::SchemeResponse missing;
    missing.status = 404;
    missing.headers.push_back({"Content-Type", "text/plain"});
    const std::string text = "no custom scheme serves " + host;
    missing.body.assign(text.begin(), text.end());
    reply->send(missing);
    return;
  }
  platform::SchemeRequest scheme_request;
  scheme_request.method = std::move(request.method);
  scheme_request.uri =
      "http://" + std::string(request.header("Host").value_or("")) + request.target;
  scheme_request.headers = std::move(request.headers);
  scheme_request.body = std::move(request.body);
  scheme->handler(std::move(scheme_request),
                  [reply](platform::SchemeResponse response) { reply->send(response); });
}

// Expects an object, which `take_commands` ensures: other input arrives as the op "invalid" and,
// once a window exists, ends in the "unknown-command" event, as does a missing op.
void LoopbackBackend::obey(const nlohmann::json& command) {
  const std::string op = command.value("op", "");
  if (op == "close") {
    // `read_driver` checks this flag after each command, so commands that follow in the same read
    // are not carried out.
    closing_ = true;
    return;
  }
  // Without a window, commands other than "close" are dropped and no event is sent.
  if (!window_) return;
  LoopbackWebView& webview = window_->loopback_webview();
  if (op == "document") {
    // A new top-level document replaced the one shown.
    webview.set_url(command.value("url", ""));
    // The address is set first, so a handler that asks for `url()` gets the new document's.
    if (webview.attributes().on_document_change) webview.attributes().on_document_change();
    return;
  }
  if (op == "message") {
    // A missing or different value counts as a subframe; the message is top-level just when the
    // driver says "top".
    const bool top_level = command.value("frame", "") == "top";
    auto answer = std::make_shared<PendingAnswer>(link_, command.value("id", nlohmann::json()));
    platform::PostedMessage message;
    message.text = command.value("text", "");
    message.frame =
        top_level ? platform::PostingFrame::kTopLevel : platform::PostingFrame::kSubframe;
    message.source_url = command.value("source", "");
    // The callback keeps the answer alive. If it is discarded uncalled, or no `on_message` handler
    // is set, the last reference goes and the driver receives "unanswered".
    message.respond = [answer](platform::MessageAnswer given) { answer->send(given); };
    if (webview.attributes().on_message) webview.attributes().on_message(std::move(message));
    return;
  }
  link_->send({{"event", "unknown-command"}, {"command", command}});
}

// Returns whether the loop should go on; end of input, a read error and a "close" command each end
// it.
bool LoopbackBackend::read_driver() {
  char buffer[65536];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) return false;  // the driver is gone
  for (const auto& command :
       link_->take_commands(std::string_view(buffer, static_cast<std::size_t>(got)))) {
    obey(command);
    if (closing_) return false;
  }
  return true;
}

int LoopbackBackend::poll_timeout() const {
  if (later_.empty()) return -1;
  auto first = std::min_element(later_.begin(), later_.end(),
                                [](const auto& a, const auto& b) { return a.due < b.due; });
  // Rounding up makes a task due in 0.4 ms wait 1 ms; rounding down to 0 would have the loop spin
  // until it is due. An overdue task gives a negative wait, raised to 0 because `poll` takes a
  // negative timeout as no limit.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(first->due - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::int64_t>(wait.count(), 0));
}

void LoopbackBackend::run_due_tasks() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::function<void()>> due;
  // Due tasks are moved out before any runs, so a task that schedules another does not alter the
  // list during the walk. The new one waits for the next round, even if it is already due.
  std::erase_if(later_, [&](LaterTask& later) {
    if (later.due > now) return false;
    due.push_back(std::move(later.task));
    return true;
  });
  for (auto& task : due) task();
}

Status LoopbackBackend::run(platform::LoopHandlers handlers) {
  // A failure here ends `run` before the "ready" event, so a driver that sees the event knows that
  // start-up succeeded.
  if (auto ready = handlers.on_ready(); !ready) return ready;
  link_->send({{"event", "ready"}, {"port", port_}});

  bool serving = true;
  while (serving) {
    // Entry 0 is the driver, entry 1 the listener, and connection `i` sits at `i + 2`, the offset
    // used when the results are read.
    std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& connection : connections_) watched.push_back({connection->fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), poll_timeout()) < 0) {
      if (errno == EINTR) continue;
      return Unexpected(system_error("poll"));
    }
    run_due_tasks();
    // Connections first: the driver's commands may change what they reach.
    std::vector<std::unique_ptr<Connection>> kept;
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      auto& connection = connections_[i];
      const short events = watched[i + 2].revents;
      // Hang-ups and errors also set `revents`, so `recv` gets to discover them and the connection
      // is removed.
      if (events == 0 || read_connection(*connection)) kept.push_back(std::move(connection));
    }
    connections_ = std::move(kept);
    // Accepting comes after the walk over the connections: a new one added earlier would have no
    // entry in `watched`.
    if (watched[1].revents != 0) accept_connection();
    if (watched[0].revents != 0) serving = read_driver();
  }
  // The user closed the window.
  const std::string label = window_ ? window_->label() : std::string();
  // The label was copied above because it lives in the window. Destroying the window before the
  // callback releases the handlers it holds, and with them replies and answers that nothing else
  // keeps.
  window_.reset();
  if (handlers.on_window_closed(label) != platform::AfterClose::kEndLoop) {
    return make_error("the loop was not ended, but the test host has nothing left to serve");
  }
  return {};
}

}  // namespace velmora::chromium_host
