// A DevTools protocol client on the thread that makes it: commands go out
// over the WebSocket at once; replies and events are read on a thread of
// their own and handed back through a message-only window, so they run from
// the owner's message loop, as the engine's completions do.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "web_socket.h"

namespace velmora::standin::devtools {

using nlohmann::json;

class CdpClient {
 public:
  // The command's result, or its error object (null on success).
  using Reply = std::function<void(const json& result, const json& error)>;
  using Event = std::function<void(const std::string& method, const json& params,
                                   const std::string& session)>;

  CdpClient();
  CdpClient(const CdpClient&) = delete;
  CdpClient& operator=(const CdpClient&) = delete;
  ~CdpClient();

  // Connects to the browser target of the endpoint "127.0.0.1:port".
  bool connect(const std::string& endpoint, std::string& failure);
  bool connected() const { return connected_; }
  void on_event(Event handler) { on_event_ = std::move(handler); }
  // Told of every failed command that was sent without a reply handler.
  void on_failure(std::function<void(const std::string& method, const json& error)> handler) {
    on_failure_ = std::move(handler);
  }
  // Runs once, from the message loop, when the browser goes away.
  void on_closed(std::function<void()> handler) { on_closed_ = std::move(handler); }

  // Sends a command, in `session` when one is named; the reply comes later.
  void send(const std::string& method, json params, const std::string& session = {},
            Reply reply = {});
  // Sends and waits for the reply, serving window messages meanwhile.
  // Returns the result, or nullopt with `failure` set.
  std::optional<json> call(const std::string& method, json params, const std::string& session,
                           std::string& failure, DWORD limit_ms = 30000);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void dispatch(const std::string& text);
  void read();

  HWND window_ = nullptr;
  WebSocket socket_;
  std::thread reader_;
  bool connected_ = false;
  int next_id_ = 0;
  std::map<int, Reply> waiting_;
  std::map<int, std::string> methods_;
  std::function<void(const std::string&, const json&)> on_failure_;
  Event on_event_;
  std::function<void()> on_closed_;
};

}  // namespace velmora::standin::devtools
