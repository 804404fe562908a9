// Reading window definitions from JSON objects with lower camel case keys,
// and writing them back in the same form.
#pragma once

#include <nlohmann/json.hpp>

#include "support/expected.h"
#include "window/window_definition.h"

namespace velmora::window {

// Reads a window definition; every absent key takes the value a
// default-constructed WindowDefinition has, and JSON null stands for an
// absent optional value. Unknown keys and values of the wrong type are
// errors whose message names the key.
Expected<WindowDefinition> read_window_definition(const nlohmann::json& object);

// Writes every key, absent optional values as null, in the form that
// read_window_definition reads back to an equal definition.
nlohmann::json write_window_definition(const WindowDefinition& definition);

}  // namespace velmora::window
