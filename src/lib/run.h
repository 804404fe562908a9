// The run routine: assembles the shell, builds the application context on
// its own thread and starts the shell with both.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "context/application_context.h"
#include "context/context_builder.h"
#include "platform/platform.h"
#include "shell/bridge/page_bridge.h"
#include "shell/runtime/app.h"

namespace velmora {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::size_t kContextThreadStackSize = std::size_t{8} * 1024 * 1024;
inline constexpr int kNormalExitCode = 0;
inline constexpr int kFatalExitCode = 101;

// Builds the application context; the real one compiles in the client's
// configuration, tests substitute failing ones.
using ContextBuilder =
    std::function<Expected<context::ApplicationContext, context::ContextError>()>;

// Starts the program on the native backend. Returns after the last window
// was closed; every start-up failure ends the process with exit code 101.
void run();

// The same with a given backend and context builder, and the scripts
// rendered for the pages of `page_os`. Returns the report of the fatal stop
// that ended the start, after everything built so far was released, or
// nothing after a normal end.
std::optional<std::string> run_with(std::unique_ptr<platform::Backend> backend,
                                    const ContextBuilder& build_context,
                                    bridge::TargetOs page_os = bridge::native_target_os());

// The set-up hook: looks up the main window and sets its title again.
Status setup_main_window(runtime::App& app);

// Writes the report as one line on the standard error stream and ends the
// process with exit code 101.
[[noreturn]] void fatal_stop(std::string_view report);

}  // namespace velmora
