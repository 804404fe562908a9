// Running a piece of work on a thread of its own with a given stack size,
// which the standard library's threads cannot ask for. An operating-system
// service that the run routine needs before any backend exists; each
// operating-system family implements it in a file of its own beside this
// header (thread_posix.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "support/expected.h"

namespace velmora::platform {

// Runs `work` on a new thread named `name` with a stack of `stack_size`
// bytes and waits for it to end. Fails, without running `work`, when the
// system refuses the thread; the error carries the system's description.
Status run_on_thread_and_join(std::string_view name, std::size_t stack_size,
                              std::function<void()> work);

}  // namespace velmora::platform
