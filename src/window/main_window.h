// The definition of the program's one window.
#pragma once

#include <string>
#include <string_view>

#include "support/url/url.h"
#include "window/window_definition.h"

namespace velmora::window {

inline constexpr std::string_view kMainWindowLabel = "main";

// The main window: label "main", opened on `address`, centred at 1200 x 800
// logical pixels with a minimum of 375 x 600, titled `title`; every other
// key keeps the value it has when absent.
WindowDefinition main_window_definition(url::Url address, std::string title);

}  // namespace velmora::window
