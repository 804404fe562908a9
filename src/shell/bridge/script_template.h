// Fills the placeholders of an injected script. A placeholder is the
// identifier __TEMPLATE_<name>__, which keeps the unfilled .js file valid
// script text; each is replaced by a script literal.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support/expected.h"

namespace velmora::bridge {

struct TemplateValue {
  std::string_view name;  // the <name> of __TEMPLATE_<name>__
  std::string literal;    // script text put in its place
};

// Fails when a named placeholder does not occur, or when a placeholder is
// left unfilled.
Expected<std::string> fill_template(std::string_view script,
                                    std::initializer_list<TemplateValue> values);

}  // namespace velmora::bridge
