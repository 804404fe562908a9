// The Win32 backend of the platform layer.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace velmora::platform::win32 {

std::unique_ptr<Backend> make_backend();

}  // namespace velmora::platform::win32
