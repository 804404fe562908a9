/*
 * Reads and writes the WebSocket protocol over one blocking loopback TCP connection, and fetches
 * single HTTP answers the same way. Control runs downwards: an address is parsed to an endpoint,
 * the connection opens, the HTTP head is exchanged, and from then on the stream carries frames.
 * The receive methods share one buffer, because a read from the socket can bring more than was
 * asked for. A message must therefore be taken out in stream order, by one reader at a time.
 */
#include "web_socket.h"

#include <windows.h>
#include <wincrypt.h>
#include <ws2tcpip.h>

#include <array>
#include <random>

namespace velmora::standin::devtools {

// Splits at the last colon and accepts just the two loopback spellings and a decimal port from 1
// to 65535. "localhost:9222" gives host "localhost" and port 9222, while "localhost", "localhost:"
// and "localhost:92x" give nullopt.
std::optional<Endpoint> parse_endpoint(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  Endpoint endpoint{text.substr(0, colon), 0};
  // Loopback only: the stand-in never reaches out of the machine.
  if (endpoint.host != "127.0.0.1" && endpoint.host != "localhost") return std::nullopt;
  int port = 0;
  for (char c : text.substr(colon + 1)) {
    // The bound is tested at each digit, so the value is at most 655359 before it is refused and
    // an int cannot overflow however long the text is.
    if (c < '0' || c > '9' || (port = port * 10 + (c - '0')) > 65535) return std::nullopt;
  }
  // Also catches an empty port, for which the loop never ran.
  if (port == 0) return std::nullopt;
  endpoint.port = static_cast<std::uint16_t>(port);
  return endpoint;
}

Connection::~Connection() { close(); }

bool Connection::open(const Endpoint& endpoint, std::string& failure) {
  // The static runs WSAStartup once for the process, on the first open. Its result is kept, so a
  // failed start fails later opens as well.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) {
    failure = "Winsock did not start";
    return false;
  }
  socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) {
    failure = "no socket: error " + std::to_string(WSAGetLastError());
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    failure = "cannot connect to 127.0.0.1:" + std::to_string(endpoint.port) + ": error " +
              std::to_string(WSAGetLastError());
    close();
    return false;
  }
  // Without this, small frames such as short protocol commands could be held back while earlier
  // data waits to be acknowledged.
  const BOOL no_delay = TRUE;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
             sizeof no_delay);
  return true;
}

bool Connection::send_all(const std::string& bytes) {
  std::size_t sent = 0;
  // send may take only part of the bytes, so the loop goes on from the first one not yet taken.
  while (sent < bytes.size()) {
    const int result =
        ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (result <= 0) return false;
    sent += static_cast<std::size_t>(result);
  }
  return true;
}

// Takes bytes from the front of the buffer and reads the socket only while too few are there. A
// count of 0 succeeds at once with an empty result, which an answer without a body and an empty
// frame rely on.
bool Connection::receive(std::size_t count, std::string& into) {
  std::array<char, 65536> chunk{};
  while (buffered_.size() < count) {
    const int result = ::recv(socket_, chunk.data(), static_cast<int>(chunk.size()), 0);
    if (result <= 0) return false;
    buffered_.append(chunk.data(), static_cast<std::size_t>(result));
  }
  into.assign(buffered_, 0, count);
  buffered_.erase(0, count);
  return true;
}

bool Connection::receive_head(std::string& head) {
  std::array<char, 4096> chunk{};
  for (;;) {
    // Whatever arrived behind the empty line stays buffered. It is the start of the HTTP body, or
    // the first WebSocket frames, and the next receive begins with it.
    if (const std::size_t end = buffered_.find("\r\n\r\n"); end != std::string::npos) {
      head.assign(buffered_, 0, end + 4);
      buffered_.erase(0, end + 4);
      return true;
    }
    const int result = ::recv(socket_, chunk.data(), static_cast<int>(chunk.size()), 0);
    if (result <= 0) return false;
    buffered_.append(chunk.data(), static_cast<std::size_t>(result));
  }
}

void Connection::limit_receive(DWORD limit_ms) {
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms),
             sizeof limit_ms);
}

void Connection::close() {
  if (socket_ != INVALID_SOCKET) {
    ::shutdown(socket_, SD_BOTH);
    ::closesocket(socket_);
    // Marks the connection closed, so that a second close, such as the destructor's after a failed
    // open, does not touch a handle the system may have given out again.
    socket_ = INVALID_SOCKET;
  }
  buffered_.clear();
}

namespace {

// A live browser answers its endpoint's GET at once.
constexpr DWORD kHttpAnswerLimitMs = 10000;

// Finds the header whatever its letter case, and gives 0 when there is none.
std::size_t content_length(const std::string& head) {
  std::string lowered;
  for (char c : head) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::size_t at = lowered.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // Lowering keeps each character's position, so the offset holds in the original head too. 17 is
  // the length of the searched text, line break and colon included, and strtoul skips the space
  // before the digits.
  return static_cast<std::size_t>(std::strtoul(head.c_str() + at + 17, nullptr, 10));
}

std::string random_bytes(std::size_t count) {
  static std::mt19937 generator{std::random_device{}()};
  std::string out(count, '\0');
  for (char& c : out) c = static_cast<char>(generator() & 0xff);
  return out;
}

}  // namespace

std::string base64(const std::string& bytes) {
  if (bytes.empty()) return {};
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  const auto size = static_cast<DWORD>(bytes.size());
  constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD length = 0;
  // The first call only asks for the size, which counts the terminating zero. The second call sets
  // length to the characters written without it, hence the resize afterwards.
  if (!CryptBinaryToStringA(data, size, kFlags, nullptr, &length)) return {};
  std::string out(length, '\0');
  if (!CryptBinaryToStringA(data, size, kFlags, out.data(), &length)) return {};
  out.resize(length);
  return out;
}

std::string from_base64(const std::string& text) {
  const auto size = static_cast<DWORD>(text.size());
  DWORD length = 0;
  if (text.empty() || !CryptStringToBinaryA(text.data(), size, CRYPT_STRING_BASE64, nullptr,
                                            &length, nullptr, nullptr)) {
    return {};
  }
  std::string out(length, '\0');
  if (!CryptStringToBinaryA(text.data(), size, CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(out.data()), &length, nullptr, nullptr)) {
    return {};
  }
  out.resize(length);
  return out;
}

std::optional<std::string> http_get(const Endpoint& endpoint, const std::string& path,
                                    std::string& failure) {
  Connection connection;
  if (!connection.open(endpoint, failure)) return std::nullopt;
  // A browser that went away may leave its port taking connections that no
  // one answers: the caller waits on the UI thread, so not for ever.
  connection.limit_receive(kHttpAnswerLimitMs);
  // One request per connection. The end of the body is found by Content-Length, not by waiting for
  // the peer to close.
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + endpoint.host + ":" +
                              std::to_string(endpoint.port) + "\r\nConnection: close\r\n\r\n";
  std::string head;
  std::string body;
  if (!connection.send_all(request) || !connection.receive_head(head) ||
      !connection.receive(content_length(head), body)) {
    failure = "no answer to GET " + path;
    return std::nullopt;
  }
  if (head.rfind("HTTP/1.1 200", 0) != 0) {
    failure = "GET " + path + " answered " + head.substr(0, head.find('\r'));
    return std::nullopt;
  }
  return body;
}

bool WebSocket::open(const std::string& url, std::string& failure) {
  constexpr std::string_view kScheme = "ws://";
  if (url.rfind(kScheme, 0) != 0) {
    failure = "not a ws:// address: " + url;
    return false;
  }
  const std::size_t slash = url.find('/', kScheme.size());
  const std::string authority = url.substr(kScheme.size(), slash - kScheme.size());
  const auto endpoint = parse_endpoint(authority);
  if (!endpoint) {
    failure = "not a loopback endpoint: " + authority;
    return false;
  }
  if (!connection_.open(*endpoint, failure)) return false;
  const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + authority +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: " +
                              base64(random_bytes(16)) + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  std::string head;
  if (!connection_.send_all(request) || !connection_.receive_head(head)) {
    failure = "no answer to the WebSocket upgrade of " + url;
    return false;
  }
  // The accept key is not checked: the peer is a local browser the test
  // started, and a wrong peer fails at the first protocol message anyway.
  if (head.rfind("HTTP/1.1 101", 0) != 0) {
    failure = "the upgrade of " + url + " was answered " + head.substr(0, head.find('\r'));
    return false;
  }
  return true;
}

// Builds one complete frame: final bit and opcode, length, mask, masked payload. The high bit of
// the length byte says that a mask follows, which the protocol demands of a client.
bool WebSocket::send_frame(std::uint8_t opcode, const std::string& payload) {
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);
  const std::size_t size = payload.size();
  if (size < 126) {
    frame += static_cast<char>(0x80 | size);
  } else if (size <= 0xffff) {
    // The marker 126 announces a two-byte length, high byte first: 300 bytes are written as 126,
    // 0x01, 0x2C.
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xff);
  }
  const std::string mask = random_bytes(4);
  frame += mask;
  const std::size_t start = frame.size();
  frame += payload;
  for (std::size_t i = 0; i < size; ++i) frame[start + i] ^= mask[i % 4];
  // Held over the whole send, because send_all may need several calls and two frames with mixed
  // bytes would ruin the stream for the peer.
  const std::lock_guard lock(sending_);
  return connection_.send_all(frame);
}

bool WebSocket::send_text(const std::string& text) { return send_frame(0x1, text); }

std::optional<std::string> WebSocket::receive_text() {
  // Lives outside the loop so that it gathers fragments, and so that a ping between two fragments
  // does not lose the first.
  std::string message;
  for (;;) {
    std::string head;
    if (!connection_.receive(2, head)) return std::nullopt;
    const bool final = (head[0] & 0x80) != 0;
    const std::uint8_t opcode = head[0] & 0x0f;
    std::uint64_t size = head[1] & 0x7f;
    const bool masked = (head[1] & 0x80) != 0;
    std::string extra;
    if (size == 126 || size == 127) {
      if (!connection_.receive(size == 126 ? 2 : 8, extra)) return std::nullopt;
      size = 0;
      // Goes through unsigned char because a byte from 0x80 up would otherwise be sign-extended
      // and set the upper bits of size. Bytes 0x01 and 0x2C give 300.
      for (char c : extra) size = (size << 8) | static_cast<unsigned char>(c);
    }
    std::string mask;
    if (masked && !connection_.receive(4, mask)) return std::nullopt;
    std::string payload;
    if (!connection_.receive(static_cast<std::size_t>(size), payload)) return std::nullopt;
    if (masked) {
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= mask[i % 4];
    }
    if (opcode == 0x8) {
      // Echoes the two-byte status code, or nothing if the peer sent none. Fragments gathered so
      // far are dropped.
      send_frame(0x8, payload.substr(0, 2));
      return std::nullopt;
    }
    if (opcode == 0x9) {
      // A pong must carry the ping's payload back unchanged.
      send_frame(0xA, payload);
      continue;
    }
    if (opcode == 0xA) continue;
    message += payload;
    if (final) return message;
  }
}

void WebSocket::close() { connection_.close(); }

}  // namespace velmora::standin::devtools
