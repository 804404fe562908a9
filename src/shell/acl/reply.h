// The answer to one page request: a success or an error result of the
// page's pending call. Errors carry a JSON value; successes a JSON value or
// raw bytes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::acl {

enum class ReplyKind : std::uint8_t { kOk, kError };

struct Reply {
  ReplyKind kind = ReplyKind::kOk;
  std::variant<nlohmann::json, std::vector<std::uint8_t>> value;

  static Reply ok(nlohmann::json json) { return {ReplyKind::kOk, std::move(json)}; }
  static Reply ok_bytes(std::vector<std::uint8_t> bytes) {
    return {ReplyKind::kOk, std::move(bytes)};
  }
  // The message travels as a JSON string.
  static Reply error(std::string message) {
    return {ReplyKind::kError, nlohmann::json(std::move(message))};
  }

  friend bool operator==(const Reply&, const Reply&) = default;
};

}  // namespace velmora::acl
