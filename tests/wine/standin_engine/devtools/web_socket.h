// A WebSocket client over Winsock, as much as the DevTools endpoint needs:
// the opening handshake, masked text frames out, text frames (fragmented
// or not) in, pings answered, the closing frame. Written here rather than
// taken from a library because the stand-in is a test-only Windows DLL
// built without one, and loopback DevTools traffic needs no more.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::standin::devtools {

// "host:port" of a loopback endpoint, parsed; nullopt when it is none.
struct Endpoint {
  std::string host;
  std::uint16_t port = 0;
};
std::optional<Endpoint> parse_endpoint(const std::string& text);

// Base64 both ways, through the system's own coder; empty on failure.
std::string base64(const std::string& bytes);
std::string from_base64(const std::string& text);

// One blocking TCP connection; the failure text names what failed.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();
  bool open(const Endpoint& endpoint, std::string& failure);
  bool send_all(const std::string& bytes);
  // Exactly `count` bytes, or false when the peer closed.
  bool receive(std::size_t count, std::string& into);
  // Up to and including the first empty line ("\r\n\r\n").
  bool receive_head(std::string& head);
  // Each receive fails after waiting `limit_ms` for the peer.
  void limit_receive(DWORD limit_ms);
  void close();

 private:
  SOCKET socket_ = INVALID_SOCKET;
  std::string buffered_;
};

// The body of a plain HTTP/1.1 GET on the endpoint (for /json/version).
std::optional<std::string> http_get(const Endpoint& endpoint, const std::string& path,
                                    std::string& failure);

class WebSocket {
 public:
  // Connects and upgrades to `url` ("ws://host:port/path").
  bool open(const std::string& url, std::string& failure);
  bool send_text(const std::string& text);
  // The next whole text message; nullopt when the connection ended.
  std::optional<std::string> receive_text();
  void close();

 private:
  bool send_frame(std::uint8_t opcode, const std::string& payload);
  Connection connection_;
  // The reader answers pings while the owner sends.
  std::mutex sending_;
};

}  // namespace velmora::standin::devtools
