#include <array>
#include <utility>

#include "shell/engine/engine_environment.h"

namespace velmora::engine {
namespace {

// POSIX locale modifiers that have a BCP 47 meaning: a script subtag, which
// goes between language and region, or a variant subtag, which goes last.
// Every other modifier ("euro", "abegede", ...) says nothing BCP 47 can.
enum class Subtag : std::uint8_t { kScript, kVariant };
struct Modifier {
  std::string_view name;
  Subtag kind;
  std::string_view subtag;
};
constexpr std::array<Modifier, 4> kModifiers{{
    {"latin", Subtag::kScript, "Latn"},
    {"cyrillic", Subtag::kScript, "Cyrl"},
    {"devanagari", Subtag::kScript, "Deva"},
    {"valencia", Subtag::kVariant, "valencia"},
}};

const Modifier* find_modifier(std::string_view name) {
  for (const auto& modifier : kModifiers) {
    if (modifier.name == name) return &modifier;
  }
  return nullptr;
}

}  // namespace

std::string language_from_system_locale(std::string_view system_name) {
  // language[_territory][.codeset][@modifier]
  std::string_view modifier;
  if (const auto at = system_name.find('@'); at != std::string_view::npos) {
    modifier = system_name.substr(at + 1);
    system_name = system_name.substr(0, at);
  }
  system_name = system_name.substr(0, system_name.find('.'));
  if (system_name.empty() || system_name == "C" || system_name == "POSIX") return "en-US";

  const auto separator = system_name.find_first_of("_-");
  std::string language(system_name.substr(0, separator));
  std::string region;
  if (separator != std::string_view::npos) region = system_name.substr(separator + 1);
  for (char& c : region) {
    if (c == '_') c = '-';
  }

  std::string name = language;
  const Modifier* known = find_modifier(modifier);
  if (known != nullptr && known->kind == Subtag::kScript) name.append("-").append(known->subtag);
  if (!region.empty()) name.append("-").append(region);
  if (known != nullptr && known->kind == Subtag::kVariant) name.append("-").append(known->subtag);
  return name;
}

}  // namespace velmora::engine
