/*
 * Numbers each command, parks its reply handler under that number and pairs it with the answer
 * read later from the WebSocket. Text goes from read() by a posted message to procedure() and on
 * to dispatch(), which tells a reply from an event by its id. The reader thread touches only the
 * socket and the window handle; the maps, connected_ and the handlers stay on the thread that made
 * the window and so need no lock. Nothing is delivered unless that thread pumps messages, which
 * call() does itself while it waits.
 */
#include "cdp_client.h"

#include <utility>

namespace velmora::standin::devtools {
namespace {

// Its lparam owns a heap string, or is null at the end of the connection.
constexpr UINT kArrived = WM_APP + 41;
constexpr wchar_t kClass[] = L"VelmoraStandInDevTools";

}  // namespace

CdpClient::CdpClient() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &CdpClient::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClass;
  RegisterClassW(&window_class);
  window_ = CreateWindowW(kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CdpClient::~CdpClient() {
  // The order matters. With the slot cleared, a late kArrived frees its text and goes no further;
  // the join relies on the closed socket to end a blocked receive; the window goes last because
  // the reader posts to it until then.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  socket_.close();
  if (reader_.joinable()) reader_.join();
  DestroyWindow(window_);
}

bool CdpClient::connect(const std::string& endpoint, std::string& failure) {
  const auto parsed = parse_endpoint(endpoint);
  if (!parsed) {
    failure = "the DevTools endpoint \"" + endpoint + "\" is no loopback host:port";
    return false;
  }
  // Connecting again after the browser went away: the old reader has
  // ended with its connection.
  if (reader_.joinable()) {
    socket_.close();
    reader_.join();
  }
  const auto version = http_get(*parsed, "/json/version", failure);
  if (!version) return false;
  // With false as the third argument, bad JSON gives a discarded value instead of an exception.
  const json described = json::parse(*version, nullptr, false);
  if (described.is_discarded() || !described.contains("webSocketDebuggerUrl")) {
    failure = "the endpoint's /json/version names no webSocketDebuggerUrl";
    return false;
  }
  if (!socket_.open(described["webSocketDebuggerUrl"].get<std::string>(), failure)) return false;
  connected_ = true;
  reader_ = std::thread([this] { read(); });
  return true;
}

void CdpClient::read() {
  // Each message travels to the owner's thread; a null one says the end.
  for (;;) {
    auto text = socket_.receive_text();
    auto* carried = text ? new std::string(std::move(*text)) : nullptr;
    // A successful post hands the string to procedure(); after a failed one it is still owned
    // here.
    if (!PostMessageW(window_, kArrived, 0, reinterpret_cast<LPARAM>(carried))) delete carried;
    if (!text) return;
  }
}

LRESULT CALLBACK CdpClient::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kArrived) return DefWindowProcW(window, message, wparam, lparam);
  // Taken over before any return, so the text is freed even when the client is gone.
  std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lparam));
  auto* self = reinterpret_cast<CdpClient*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return 0;
  if (!text) {
    self->connected_ = false;
    // The map is emptied first, so a handler that sends again cannot change what is being walked.
    // As connected_ is already false, such a send is answered with an error at once.
    for (auto& [id, reply] : std::exchange(self->waiting_, {})) {
      if (reply) reply(nullptr, json{{"message", "the browser closed the connection"}});
    }
    if (self->on_closed_) std::exchange(self->on_closed_, nullptr)();
    return 0;
  }
  self->dispatch(*text);
  return 0;
}

void CdpClient::dispatch(const std::string& text) {
  const json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return;
  if (message.contains("id")) {
    const auto found = waiting_.find(message["id"].get<int>());
    if (found == waiting_.end()) return;
    // Moved out and erased before it runs, because a reply may send more commands and change both
    // maps.
    Reply reply = std::move(found->second);
    waiting_.erase(found);
    const std::string method = std::move(methods_[message["id"].get<int>()]);
    methods_.erase(message["id"].get<int>());
    const json error = message.value("error", json());
    if (reply) {
      reply(message.value("result", json::object()), error);
    } else if (!error.is_null() && on_failure_) {
      on_failure_(method, error);
    }
    return;
  }
  if (on_event_) {
    on_event_(message.value("method", ""), message.value("params", json::object()),
              message.value("sessionId", ""));
  }
}

void CdpClient::send(const std::string& method, json params, const std::string& session,
                     Reply reply) {
  const int id = ++next_id_;
  json message{{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  if (!connected_ || !socket_.send_text(message.dump())) {
    if (reply) reply(nullptr, json{{"message", "not connected to the browser"}});
    return;
  }
  // Storing after the send is not too late: the answer is dispatched by this same thread's message
  // loop. An empty handler is stored too, so that dispatch() finds the id and can report a failure
  // by its method name.
  waiting_[id] = std::move(reply);
  methods_[id] = method;
}

std::optional<json> CdpClient::call(const std::string& method, json params,
                                    const std::string& session, std::string& failure,
                                    DWORD limit_ms) {
  struct Outcome {
    bool done = false;
    json result;
    json error;
  };
  // Shared with the handler, since a reply may come after the deadline, when this call has
  // returned.
  auto outcome = std::make_shared<Outcome>();
  send(method, std::move(params), session, [outcome](const json& result, const json& error) {
    *outcome = {true, result, error};
  });
  const ULONGLONG deadline = GetTickCount64() + limit_ms;
  // A send that failed has already set done, so the loop is skipped.
  while (!outcome->done) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      failure = method + " had no reply within " + std::to_string(limit_ms) + " ms";
      return std::nullopt;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    MSG message;
    // Events and replies to other commands run from here as well, so a caller must expect its
    // handlers to be entered during the call.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (!outcome->error.is_null()) {
    failure = method + " failed: " + outcome->error.value("message", outcome->error.dump());
    return std::nullopt;
  }
  return outcome->result;
}

}  // namespace velmora::standin::devtools
