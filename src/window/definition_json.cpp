/*
 * Maps a window definition to and from a JSON object through one table that pairs each wire name
 * with a reader and a writer for one member. Reading walks the keys of the JSON object and looks
 * each up in the table, while writing walks the table itself. The per-type work is left to the
 * codec overloads, chosen at compile time from the member's declared type. A member without a row
 * in the table is neither read nor written.
 */
#include "window/definition_json.h"

#include <string>
#include <string_view>

#include "window/field_codec.h"

namespace velmora::window {
namespace {

using nlohmann::json;

// One key of the definition: its wire name and how it is read and written.
struct WindowKey {
  std::string_view name;
  // Stores the value straight into the member. On failure the returned status carries the reason,
  // without the key name, which the caller adds.
  Status (*read)(const json& value, WindowDefinition& into);
  json (*write)(const WindowDefinition& from);
};

// The member pointer is a template argument, so every member gets its own plain function whose
// address fits the table. `into.*Member` has the member's exact type, and that type selects the
// decode overload.
template <auto Member>
Status read_member(const json& value, WindowDefinition& into) {
  return codec::decode(value, into.*Member);
}

template <auto Member>
json write_member(const WindowDefinition& from) {
  return codec::encode(from.*Member);
}

// Builds both functions from one member pointer, so a row cannot read one member and write
// another.
template <auto Member>
constexpr WindowKey key(std::string_view name) {
  return WindowKey{name, &read_member<Member>, &write_member<Member>};
}

using D = WindowDefinition;

// Names are matched exactly, including case, and must be unique: find_key stops at the first hit,
// so a second row with the same name would never be read, yet on writing it would overwrite the
// first one's value.
constexpr WindowKey kWindowKeys[] = {
    key<&D::label>("label"),
    key<&D::create>("create"),
    key<&D::url>("url"),
    key<&D::user_agent>("userAgent"),
    key<&D::drag_drop_enabled>("dragDropEnabled"),
    key<&D::center>("center"),
    key<&D::x>("x"),
    key<&D::y>("y"),
    key<&D::width>("width"),
    key<&D::height>("height"),
    key<&D::min_width>("minWidth"),
    key<&D::min_height>("minHeight"),
    key<&D::max_width>("maxWidth"),
    key<&D::max_height>("maxHeight"),
    key<&D::prevent_overflow>("preventOverflow"),
    key<&D::resizable>("resizable"),
    key<&D::maximizable>("maximizable"),
    key<&D::minimizable>("minimizable"),
    key<&D::closable>("closable"),
    key<&D::title>("title"),
    key<&D::fullscreen>("fullscreen"),
    key<&D::focus>("focus"),
    key<&D::focusable>("focusable"),
    key<&D::transparent>("transparent"),
    key<&D::maximized>("maximized"),
    key<&D::visible>("visible"),
    key<&D::decorations>("decorations"),
    key<&D::always_on_bottom>("alwaysOnBottom"),
    key<&D::always_on_top>("alwaysOnTop"),
    key<&D::visible_on_all_workspaces>("visibleOnAllWorkspaces"),
    key<&D::content_protected>("contentProtected"),
    key<&D::skip_taskbar>("skipTaskbar"),
    key<&D::window_classname>("windowClassname"),
    key<&D::theme>("theme"),
    key<&D::title_bar_style>("titleBarStyle"),
    key<&D::traffic_light_position>("trafficLightPosition"),
    key<&D::hidden_title>("hiddenTitle"),
    key<&D::accept_first_mouse>("acceptFirstMouse"),
    key<&D::tabbing_identifier>("tabbingIdentifier"),
    key<&D::additional_browser_args>("additionalBrowserArgs"),
    key<&D::shadow>("shadow"),
    key<&D::window_effects>("windowEffects"),
    key<&D::incognito>("incognito"),
    key<&D::parent>("parent"),
    key<&D::proxy_url>("proxyUrl"),
    key<&D::zoom_hotkeys_enabled>("zoomHotkeysEnabled"),
    key<&D::browser_extensions_enabled>("browserExtensionsEnabled"),
    key<&D::use_https_scheme>("useHttpsScheme"),
    key<&D::devtools>("devtools"),
    key<&D::background_color>("backgroundColor"),
    key<&D::background_throttling>("backgroundThrottling"),
    key<&D::javascript_disabled>("javascriptDisabled"),
    key<&D::allow_link_preview>("allowLinkPreview"),
    key<&D::disable_input_accessory_view>("disableInputAccessoryView"),
    key<&D::data_directory>("dataDirectory"),
    key<&D::data_store_identifier>("dataStoreIdentifier"),
    key<&D::scroll_bar_style>("scrollBarStyle"),
};

// The result points into the static table, so it stays valid after the call; null means the name
// is unknown.
const WindowKey* find_key(std::string_view name) {
  for (const auto& entry : kWindowKeys) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace

Expected<WindowDefinition> read_window_definition(const json& object) {
  // Must come before the loop, since items() on an array would yield indexes as names.
  if (!object.is_object()) {
    return make_error("window definition: expected an object, got " + codec::describe_type(object));
  }
  // Starts from the defaults, and only keys present in the object overwrite them. An empty object
  // therefore yields an unchanged default definition.
  WindowDefinition definition;
  for (const auto& [name, value] : object.items()) {
    const WindowKey* entry = find_key(name);
    if (entry == nullptr) return make_error("window definition: unknown key `" + name + "`");
    // The first failing key ends the read, and the partly filled definition is dropped with it, so
    // callers never receive half a result.
    if (auto status = entry->read(value, definition); !status) {
      return make_error("window definition key `" + name + "`: " + status.error().message);
    }
  }
  return definition;
}

json write_window_definition(const WindowDefinition& definition) {
  json object = json::object();
  // Goes over the whole table, so members still at their defaults are written too.
  for (const auto& entry : kWindowKeys) object[std::string(entry.name)] = entry.write(definition);
  return object;
}

}  // namespace velmora::window
