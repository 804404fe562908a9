// The link-opening module: registration name "opener", its three commands,
// and the page click script that routes qualifying link clicks to them.
#pragma once

#include <cstdint>

#include "shell/runtime/module.h"

namespace velmora::opener {

inline constexpr std::string_view kRegistrationName = "opener";

enum class LinkInterception : std::uint8_t { kOff, kOn };

runtime::ModuleRegistration make_module(LinkInterception interception);

}  // namespace velmora::opener
