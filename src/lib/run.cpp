#include "lib/run.h"

#include <cstdio>
#include <cstdlib>

#include "context/context_builder.h"
#include "opener/opener_module.h"
#include "platform/os/thread.h"
#include "shell/runtime/shell_builder.h"

namespace velmora {
namespace {

// Says that the thread generates the application context, in the 15
// characters the system keeps of a thread's name.
constexpr std::string_view kContextThreadName = "gen-app-context";
static_assert(kContextThreadName.size() <= 15, "the system would cut the thread's name");
constexpr std::string_view kRunFailed = "error while running the application: ";

void write_report(std::string_view report) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(report.size()), report.data());
  std::fflush(stderr);
}

// Runs the builder on its own thread and hands back its outcome. A failed
// build ends the process at once, without unwinding.
Expected<context::ApplicationContext> build_context_on_thread(const ContextBuilder& build) {
  std::optional<Expected<context::ApplicationContext, context::ContextError>> outcome;
  auto ran = platform::run_on_thread_and_join(kContextThreadName, kContextThreadStackSize,
                                              [&] { outcome.emplace(build()); });
  if (!ran) return make_error("unable to create thread with 8MiB stack: " + ran.error().message);
  if (!outcome->has_value()) {
    write_report(outcome->error().message);
    write_report("the generated application context failed during creation");
    std::_Exit(kFatalExitCode);
  }
  return *std::move(*outcome);
}

}  // namespace

void fatal_stop(std::string_view report) {
  write_report(report);
  // The fatal stop ends the process from the thread that met the failure.
  std::exit(kFatalExitCode);  // NOLINT(concurrency-mt-unsafe)
}

Status setup_main_window(runtime::App& app) {
  platform::Window* window = app.get_webview_window(kMainWindowLabel);
  if (window == nullptr) {
    return make_error("no web-view window labelled \"" + std::string(kMainWindowLabel) + "\"");
  }
  if (auto titled = window->set_title(context::kProductName); !titled) {
    return make_error("cannot set the main window's title: " + titled.error().message);
  }
  return {};
}

std::optional<std::string> run_with(std::unique_ptr<platform::Backend> backend,
                                    const ContextBuilder& build_context, bridge::TargetOs page_os) {
  auto builder = runtime::ShellBuilder::create(std::move(backend));
  // The builder's defaults are part of building the application.
  if (!builder) return std::string(kRunFailed) + builder.error().message;
  builder->register_module(opener::make_module(opener::LinkInterception::kOn));
  builder->set_setup_hook(setup_main_window);
  builder->set_page_os(page_os);

  auto context = build_context_on_thread(build_context);
  if (!context) return context.error().message;

  auto started = std::move(*builder).start(*std::move(context));
  if (!started) {
    const auto& failure = started.error();
    if (failure.stage == runtime::StartFailure::Stage::kBuild) {
      return std::string(kRunFailed) + failure.message;
    }
    return failure.message;  // already "Failed to setup app: ..."
  }
  return std::nullopt;
}

}  // namespace velmora
