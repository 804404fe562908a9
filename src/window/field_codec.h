// JSON forms of the value types a window definition holds. Each `decode`
// fills its output from a JSON value or says what was wrong with the value;
// each `encode` gives the form `decode` reads back.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "support/expected.h"
#include "support/url/url.h"
#include "window/window_definition.h"

namespace velmora::window::codec {

using nlohmann::json;

// The wire name of one enumerator.
template <typename E>
struct EnumName {
  E value;
  std::string_view name;
};

std::span<const EnumName<Theme>> enum_names(Theme);
std::span<const EnumName<TitleBarStyle>> enum_names(TitleBarStyle);
std::span<const EnumName<WindowEffect>> enum_names(WindowEffect);
std::span<const EnumName<WindowEffectState>> enum_names(WindowEffectState);
std::span<const EnumName<BackgroundThrottling>> enum_names(BackgroundThrottling);
std::span<const EnumName<ScrollBarStyle>> enum_names(ScrollBarStyle);

// "a string", "an array", ... for messages.
std::string describe_type(const json& value);

Status decode(const json& value, bool& out);
Status decode(const json& value, double& out);
Status decode(const json& value, std::string& out);
Status decode(const json& value, std::filesystem::path& out);
Status decode(const json& value, url::Url& out);
Status decode(const json& value, WindowAddress& out);
Status decode(const json& value, PreventOverflow& out);
Status decode(const json& value, LogicalPosition& out);
Status decode(const json& value, RgbaColor& out);
Status decode(const json& value, WindowEffects& out);
Status decode(const json& value, DataStoreIdentifier& out);

json encode(bool value);
json encode(double value);
json encode(const std::string& value);
json encode(const std::filesystem::path& value);
json encode(const url::Url& value);
json encode(const WindowAddress& value);
json encode(const PreventOverflow& value);
json encode(const LogicalPosition& value);
json encode(const RgbaColor& value);
json encode(const WindowEffects& value);
json encode(const DataStoreIdentifier& value);

template <typename E>
requires std::is_enum_v<E> Status decode(const json& value, E& out) {
  if (!value.is_string()) return make_error("expected a string, got " + describe_type(value));
  const auto& text = value.get_ref<const std::string&>();
  std::string allowed;
  for (const auto& entry : enum_names(E{})) {
    if (entry.name == text) {
      out = entry.value;
      return {};
    }
    allowed += allowed.empty() ? "" : ", ";
    allowed += "\"" + std::string(entry.name) + "\"";
  }
  return make_error("unknown value \"" + text + "\", expected one of " + allowed);
}

template <typename E>
requires std::is_enum_v<E> json encode(E value) {
  for (const auto& entry : enum_names(E{})) {
    if (entry.value == value) return std::string(entry.name);
  }
  return nullptr;  // unreachable while every enumerator has a name
}

// JSON null stands for an absent value.
template <typename T>
Status decode(const json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T inner{};
  if (auto status = decode(value, inner); !status) return status;
  out = std::move(inner);
  return {};
}

template <typename T>
json encode(const std::optional<T>& value) {
  return value ? encode(*value) : json(nullptr);
}

}  // namespace velmora::window::codec
