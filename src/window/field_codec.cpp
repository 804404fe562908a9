/*
 * Translates single window settings between JSON values and their C++ types, with one decode and
 * one encode overload per type. Decoders check the JSON type first, then the contents, and return
 * a Status whose message says what was expected. Compound types are built from the simpler
 * overloads, and errors gain the member name as they pass outward. Encoders cannot report failure
 * and write a form that the matching decoder accepts. The enum name tables are handed out through
 * enum_names.
 */
#include "window/field_codec.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "support/text/ascii.h"
#include "support/text/path_text.h"

namespace velmora::window::codec {
namespace {

// Each enum has one table of wire spellings. These strings are part of the stored format, so
// changing one makes existing definitions unreadable.
constexpr EnumName<Theme> kThemeNames[] = {{Theme::kLight, "light"}, {Theme::kDark, "dark"}};

constexpr EnumName<TitleBarStyle> kTitleBarStyleNames[] = {
    {TitleBarStyle::kVisible, "visible"},
    {TitleBarStyle::kTransparent, "transparent"},
    {TitleBarStyle::kOverlay, "overlay"},
};

constexpr EnumName<WindowEffect> kWindowEffectNames[] = {
    {WindowEffect::kMica, "mica"},
    {WindowEffect::kMicaDark, "micaDark"},
    {WindowEffect::kMicaLight, "micaLight"},
    {WindowEffect::kTabbed, "tabbed"},
    {WindowEffect::kTabbedDark, "tabbedDark"},
    {WindowEffect::kTabbedLight, "tabbedLight"},
    {WindowEffect::kBlur, "blur"},
    {WindowEffect::kAcrylic, "acrylic"},
    {WindowEffect::kAppearanceBased, "appearanceBased"},
    {WindowEffect::kTitlebar, "titlebar"},
    {WindowEffect::kSelection, "selection"},
    {WindowEffect::kMenu, "menu"},
    {WindowEffect::kPopover, "popover"},
    {WindowEffect::kSidebar, "sidebar"},
    {WindowEffect::kHeaderView, "headerView"},
    {WindowEffect::kSheet, "sheet"},
    {WindowEffect::kWindowBackground, "windowBackground"},
    {WindowEffect::kHudWindow, "hudWindow"},
    {WindowEffect::kFullScreenUi, "fullScreenUI"},
    {WindowEffect::kTooltip, "tooltip"},
    {WindowEffect::kContentBackground, "contentBackground"},
    {WindowEffect::kUnderWindowBackground, "underWindowBackground"},
    {WindowEffect::kUnderPageBackground, "underPageBackground"},
};

constexpr EnumName<WindowEffectState> kWindowEffectStateNames[] = {
    {WindowEffectState::kFollowsWindowActiveState, "followsWindowActiveState"},
    {WindowEffectState::kActive, "active"},
    {WindowEffectState::kInactive, "inactive"},
};

constexpr EnumName<BackgroundThrottling> kBackgroundThrottlingNames[] = {
    {BackgroundThrottling::kDisabled, "disabled"},
    {BackgroundThrottling::kSuspend, "suspend"},
    {BackgroundThrottling::kThrottle, "throttle"},
};

constexpr EnumName<ScrollBarStyle> kScrollBarStyleNames[] = {
    {ScrollBarStyle::kDefault, "default"},
    {ScrollBarStyle::kFluentOverlay, "fluentOverlay"},
};

Status expect_object(const json& value) {
  if (value.is_object()) return {};
  return make_error("expected an object, got " + describe_type(value));
}

// Rejects members other than `known`, so that a misspelt name is reported
// instead of silently falling back to a default.
Status only_members(const json& object, std::initializer_list<std::string_view> known) {
  // Callers must have established that the value is an object. The first name not in `known` is
  // reported, and members that are missing altogether are left for decode_member to notice.
  for (const auto& [name, member] : object.items()) {
    bool found = false;
    for (std::string_view candidate : known) found = found || candidate == name;
    if (!found) return make_error("unknown member \"" + name + "\"");
  }
  return {};
}

// Decides only what an absent member means. A member that is present must decode in either case.
enum class Presence : std::uint8_t { kRequired, kOptional };

// Reads one member into `out`; an absent optional member leaves `out` as is.
template <typename T>
Status decode_member(const json& object, std::string_view name, T& out, Presence presence) {
  // A member holding null still counts as present here, so it goes to decode, and the overload for
  // T decides whether null is acceptable.
  const auto it = object.find(name);
  if (it == object.end()) {
    if (presence == Presence::kOptional) return {};
    return make_error("missing member \"" + std::string(name) + "\"");
  }
  // Prefixes the inner message with the member name, so nested failures read from the outside in.
  if (auto status = decode(*it, out); !status) {
    return make_error("member \"" + std::string(name) + "\": " + status.error().message);
  }
  return {};
}

// An integer from 0 to 255.
Status decode_byte(const json& value, std::uint8_t& out) {
  // Floats such as 1.0 are refused even when they are whole. An unsigned value beyond the int64
  // range turns negative in the conversion, for example 18446744073709551615 into -1, and so fails
  // the range check as well.
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= 255) {
      out = static_cast<std::uint8_t>(number);
      return {};
    }
  }
  return make_error("expected an integer from 0 to 255, got " + value.dump());
}

// "#rrggbb" or "#rrggbbaa".
Status decode_hex_color(const std::string& color, RgbaColor& out) {
  const auto fail = [&] {
    return make_error(R"(expected "#rrggbb" or "#rrggbbaa", got ")" + color + "\"");
  };
  // The size is tested first, so color[0] is not read from an empty string. Both accepted lengths
  // are odd, which leaves complete digit pairs after the "#".
  if ((color.size() != 7 && color.size() != 9) || color[0] != '#') return fail();
  // Alpha starts at 255 and keeps that value when the text has only six digits.
  std::uint8_t channels[4] = {0, 0, 0, 255};
  // Pair i sits at offsets 1 + 2i and 2 + 2i. Seven characters give i = 0 to 2 and nine give i = 0
  // to 3, so channels is never overrun. "#ff8000" becomes 255, 128, 0 with alpha 255.
  for (std::size_t i = 0; 1 + 2 * i < color.size(); ++i) {
    const char high = color[1 + 2 * i];
    const char low = color[2 + 2 * i];
    if (!text::is_ascii_hex_digit(high) || !text::is_ascii_hex_digit(low)) return fail();
    channels[i] = static_cast<std::uint8_t>(text::hex_value(high) * 16 + text::hex_value(low));
  }
  out = RgbaColor{channels[0], channels[1], channels[2], channels[3]};
  return {};
}

}  // namespace

// The argument's value is ignored; its type alone picks the table, which lets generic code ask for
// the names of whatever enum it holds. The spans refer to static arrays and do not expire.
std::span<const EnumName<Theme>> enum_names(Theme) { return kThemeNames; }
std::span<const EnumName<TitleBarStyle>> enum_names(TitleBarStyle) { return kTitleBarStyleNames; }
std::span<const EnumName<WindowEffect>> enum_names(WindowEffect) { return kWindowEffectNames; }
std::span<const EnumName<WindowEffectState>> enum_names(WindowEffectState) {
  return kWindowEffectStateNames;
}
std::span<const EnumName<BackgroundThrottling>> enum_names(BackgroundThrottling) {
  return kBackgroundThrottlingNames;
}
std::span<const EnumName<ScrollBarStyle>> enum_names(ScrollBarStyle) {
  return kScrollBarStyleNames;
}

// Gives the words used after "got" in error messages. Integers, unsigned values and floats all
// read as "a number", so a message about a wrong kind of number has to show the value itself, as
// decode_byte does with dump().
std::string describe_type(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::binary:
    case json::value_t::discarded:
      break;
  }
  return "an unsupported value";
}

// No coercion takes place: 0, 1 and "true" are errors.
Status decode(const json& value, bool& out) {
  if (!value.is_boolean()) return make_error("expected a boolean, got " + describe_type(value));
  out = value.get<bool>();
  return {};
}

// Integers are accepted as well, so 800 and 800.0 decode alike.
Status decode(const json& value, double& out) {
  if (!value.is_number()) return make_error("expected a number, got " + describe_type(value));
  out = value.get<double>();
  return {};
}

Status decode(const json& value, std::string& out) {
  if (!value.is_string()) return make_error("expected a string, got " + describe_type(value));
  out = value.get<std::string>();
  return {};
}

// Goes through the string overload, so a wrong type gives the same message as for plain text; the
// UTF-8 text is then converted to the platform's path form.
Status decode(const json& value, std::filesystem::path& out) {
  std::string text;
  if (auto status = decode(value, text); !status) return status;
  out = text::path_from_utf8(text);
  return {};
}

// Unlike the WindowAddress overload, text that does not parse is an error here, and the message
// quotes it along with the parser's reason.
Status decode(const json& value, url::Url& out) {
  std::string text;
  if (auto status = decode(value, text); !status) return status;
  auto parsed = url::parse(text);
  if (!parsed) return make_error("\"" + text + "\" is not a URL: " + parsed.error().message);
  out = std::move(parsed).value();
  return {};
}

// A text that parses as an absolute URL is external; anything else is a
// path below the app-local origin.
Status decode(const json& value, WindowAddress& out) {
  // Every string is accepted, and only a non-string value fails. "index.html" has no scheme, does
  // not parse as a URL and so becomes an AppLocalPath holding the text unchanged.
  std::string text;
  if (auto status = decode(value, text); !status) return status;
  if (auto parsed = url::parse(text)) {
    out = std::move(parsed).value();
  } else {
    out = AppLocalPath{std::move(text)};
  }
  return {};
}

// Takes either a plain flag or an object with both margins. An object with only a width is an
// error, not a margin with a default height.
Status decode(const json& value, PreventOverflow& out) {
  if (value.is_boolean()) {
    out = value.get<bool>();
    return {};
  }
  if (!value.is_object()) {
    return make_error("expected a boolean or an object, got " + describe_type(value));
  }
  if (auto status = only_members(value, {"width", "height"}); !status) return status;
  // Filled on the side and assigned at the end, so a failing member leaves `out` as it was.
  OverflowMargin margin;
  if (auto status = decode_member(value, "width", margin.width, Presence::kRequired); !status) {
    return status;
  }
  if (auto status = decode_member(value, "height", margin.height, Presence::kRequired); !status) {
    return status;
  }
  out = margin;
  return {};
}

// Members are stored directly in `out`, so x may already have changed when y fails; `out` is
// meaningful only on success.
Status decode(const json& value, LogicalPosition& out) {
  if (auto status = expect_object(value); !status) return status;
  if (auto status = only_members(value, {"x", "y"}); !status) return status;
  if (auto status = decode_member(value, "x", out.x, Presence::kRequired); !status) return status;
  return decode_member(value, "y", out.y, Presence::kRequired);
}

// Both notations end in the same four channels. Three elements leave alpha at 255, so [255, 128,
// 0] and "#ff8000" decode to the same color.
Status decode(const json& value, RgbaColor& out) {
  if (value.is_string()) return decode_hex_color(value.get<std::string>(), out);
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
    return make_error(R"(expected "#rrggbb", "#rrggbbaa" or an array of 3 or 4 bytes, got )" +
                      value.dump());
  }
  std::uint8_t channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (auto status = decode_byte(value[i], channels[i]); !status) return status;
  }
  out = RgbaColor{channels[0], channels[1], channels[2], channels[3]};
  return {};
}

// All four members are optional, so an empty object is valid. Absent ones take the defaults of a
// fresh WindowEffects, not whatever `out` held before.
Status decode(const json& value, WindowEffects& out) {
  if (auto status = expect_object(value); !status) return status;
  if (auto status = only_members(value, {"effects", "state", "radius", "color"}); !status) {
    return status;
  }
  WindowEffects effects;
  if (const auto it = value.find("effects"); it != value.end()) {
    if (!it->is_array()) {
      return make_error("member \"effects\": expected an array, got " + describe_type(*it));
    }
    // Order and duplicates are kept as given. One unknown effect name fails the whole value; it is
    // not skipped.
    for (const auto& item : *it) {
      WindowEffect effect{};
      if (auto status = decode(item, effect); !status) {
        return make_error("member \"effects\": " + status.error().message);
      }
      effects.effects.push_back(effect);
    }
  }
  if (auto status = decode_member(value, "state", effects.state, Presence::kOptional); !status) {
    return status;
  }
  if (auto status = decode_member(value, "radius", effects.radius, Presence::kOptional); !status) {
    return status;
  }
  if (auto status = decode_member(value, "color", effects.color, Presence::kOptional); !status) {
    return status;
  }
  out = std::move(effects);
  return {};
}

Status decode(const json& value, DataStoreIdentifier& out) {
  // Type and length must be settled before the loop: indexing a non-array throws, and reading a
  // const JSON array past its end is undefined.
  if (!value.is_array() || value.size() != out.size()) {
    return make_error("expected an array of 16 bytes, got " + value.dump());
  }
  DataStoreIdentifier identifier{};
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    if (auto status = decode_byte(value[i], identifier[i]); !status) return status;
  }
  out = identifier;
  return {};
}

json encode(bool value) { return value; }
json encode(double value) { return value; }
json encode(const std::string& value) { return value; }
json encode(const std::filesystem::path& value) { return text::path_to_utf8(value); }
// href() is the serialized URL, so the written text may differ in spelling from the one that was
// read.
json encode(const url::Url& value) { return value.href(); }

// Both alternatives become plain strings with no marker telling them apart. On reading, the
// decoder makes the choice again by trying to parse the text as a URL.
json encode(const WindowAddress& value) {
  if (const auto* external = std::get_if<url::Url>(&value)) return encode(*external);
  return std::get<AppLocalPath>(value).path;
}

json encode(const PreventOverflow& value) {
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  const auto& margin = std::get<OverflowMargin>(value);
  // The library turns a braced list into an object when every element is a pair starting with a
  // string. Adding an element of another shape would silently produce an array.
  return json{{"width", margin.width}, {"height", margin.height}};
}

json encode(const LogicalPosition& value) { return json{{"x", value.x}, {"y", value.y}}; }

// Writes four numbers whichever notation was read: "#ff8000" comes back as [255, 128, 0, 255].
json encode(const RgbaColor& value) {
  return json::array({value.red, value.green, value.blue, value.alpha});
}

json encode(const WindowEffects& value) {
  // Starts as an explicit array because a default json is null. With no effects it would stay
  // null, which the decoder refuses for "effects".
  json effects = json::array();
  for (WindowEffect effect : value.effects) effects.push_back(encode(effect));
  return json{{"effects", std::move(effects)},
              {"state", encode(value.state)},
              {"radius", encode(value.radius)},
              {"color", encode(value.color)}};
}

json encode(const DataStoreIdentifier& value) {
  json bytes = json::array();
  for (std::uint8_t byte : value) bytes.push_back(byte);
  return bytes;
}

}  // namespace velmora::window::codec
