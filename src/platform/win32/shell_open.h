// Opening an address or a file with the system's handlers.
#pragma once

#include <optional>
#include <string>

#include "support/expected.h"

namespace velmora::platform::win32 {

// Opens `target` with its default handler (default verb, shown normally),
// or passes it to the program `with` as its one argument.
Status shell_open(const std::wstring& target, const std::optional<std::wstring>& with = {});

}  // namespace velmora::platform::win32
