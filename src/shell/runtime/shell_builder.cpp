/*
 * Gathers the backend, the invoke key, the modules and the hook in one state object, then turns
 * them into a running program. The start initializes the backend, builds the page bridge, adds the
 * modules' commands to it and hands control to the backend's loop. The ready handler then creates
 * the configured windows, sets up the assets and calls the hook, in that order. Both the ready
 * handler and the close handler work on one list of open windows, which is how a window closed
 * during start-up is told apart from one that failed.
 */
#include "shell/runtime/shell_builder.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "context/application_context.h"
#include "shell/engine/engine_environment.h"
#include "shell/runtime/freed_memory_release.h"
#include "shell/runtime/open_windows.h"
#include "shell/runtime/window_creation.h"
#include "support/z85/z85.h"

namespace velmora::runtime {
namespace {

Status default_setup_hook(App& /*app*/) { return {}; }

// 16 random bytes written as 20 characters of Z85 text.
Expected<std::string> make_invoke_key(platform::OsServices& os) {
  std::array<std::uint8_t, 16> bytes{};
  if (auto filled = os.random_bytes(bytes); !filled) {
    return make_error("cannot make the invoke key: " + filled.error().message);
  }
  // Z85 writes 4 bytes as 5 characters, so the byte count has to stay a multiple of 4.
  auto text = z85::encode(bytes);
  if (!text) return make_error("cannot make the invoke key: " + text.error().message);
  return *std::move(text);
}

}  // namespace

struct ShellBuilder::State {
  std::unique_ptr<platform::Backend> backend;
  std::string invoke_key;
  std::vector<ModuleRegistration> modules;
  SetupHook setup_hook = default_setup_hook;
  bridge::TargetOs page_os = bridge::native_target_os();
};

ShellBuilder::ShellBuilder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The move operations and the destructor are defaulted here, below State, because unique_ptr needs
// the complete type to delete it.
ShellBuilder::ShellBuilder(ShellBuilder&&) noexcept = default;
ShellBuilder& ShellBuilder::operator=(ShellBuilder&&) noexcept = default;
ShellBuilder::~ShellBuilder() = default;

Expected<ShellBuilder> ShellBuilder::create(std::unique_ptr<platform::Backend> backend) {
  // The key is made before `backend` is moved into the state, since the parameter is null
  // afterwards.
  auto key = make_invoke_key(backend->os());
  if (!key) return Unexpected(key.error());
  auto state = std::make_unique<State>();
  state->backend = std::move(backend);
  state->invoke_key = *std::move(key);
  return ShellBuilder(std::move(state));
}

void ShellBuilder::register_module(ModuleRegistration module) {
  state_->modules.push_back(std::move(module));
}

void ShellBuilder::set_setup_hook(SetupHook hook) { state_->setup_hook = hook; }

void ShellBuilder::set_page_os(bridge::TargetOs os) { state_->page_os = os; }

const std::string& ShellBuilder::invoke_key() const { return state_->invoke_key; }

// Uses up the builder, hence the call on an rvalue. A failure before the loop runs is reported as
// kBuild, one that comes out of the loop as kSetup.
Expected<void, StartFailure> ShellBuilder::start(context::ApplicationContext context) && {
  platform::Backend& backend = *state_->backend;
  if (auto initialized = backend.initialize(); !initialized) {
    return Unexpected(StartFailure{StartFailure::Stage::kBuild, initialized.error().message});
  }
  // Known now, told to the user only when a web view is to be created.
  const bool runtime_available = backend.engine_runtime_available();

  App app(backend);
  // The shell owns the access authority from here on, behind the bridge's gate.
  bridge::RunSettings bridge_settings;
  bridge_settings.invoke_key = state_->invoke_key;
  bridge_settings.os = state_->page_os;
  bridge_settings.scheme_form = backend.custom_scheme_form();
  auto freed_memory = std::make_shared<FreedMemoryRelease>(
      [&backend](std::chrono::milliseconds delay, std::function<void()> task) {
        backend.call_later(delay, std::move(task));
      },
      [&backend] { backend.os().release_free_memory(); });
  // The callback shares ownership of the object, which therefore lives on after this function's
  // own pointer is gone, for as long as a copy of the callback does.
  bridge_settings.on_request_handled = [freed_memory](std::size_t bytes) {
    freed_memory->request_handled(bytes);
  };
  // Only the authority is moved out of the context; its configuration and assets are still read
  // below.
  auto page_bridge =
      bridge::PageBridge::create(std::move(bridge_settings), std::move(context.authority));
  if (!page_bridge) {
    return Unexpected(StartFailure{StartFailure::Stage::kBuild, page_bridge.error().message});
  }
  // Initialise the registered modules: their commands join the gate.
  for (const auto& module : state_->modules) {
    // A module without commands is skipped here but still counts: the window factory reads its
    // page script from the same list.
    if (!module.make_commands) continue;
    if (auto added = (*page_bridge)->add_module(module.name, module.make_commands(backend.os()));
        !added) {
      return Unexpected(StartFailure{StartFailure::Stage::kBuild, added.error().message});
    }
  }
  WindowFactory windows(backend, context, state_->modules, **page_bridge);
  SetupHook hook = std::exchange(state_->setup_hook, nullptr);
  // The program's run-event handling never cancels an exit request.
  OpenWindows open_windows([] { return false; });

  platform::LoopHandlers handlers;
  handlers.on_ready = [&]() -> Status {
    // The inner lambda gives its early returns one common exit, where the "Failed to setup app: "
    // prefix is added once.
    auto ready = [&]() -> Status {
      for (const auto& definition : context.config.app.windows) {
        if (!definition.create) continue;
        if (!runtime_available) {
          // The dialog's own failure changes nothing: creation fails either way.
          (void)backend.os().show_error_dialog(
              engine::missing_runtime_dialog(engine::native_engine_runtime()));
          return make_error("runtime error: " + std::string(engine::kMissingRuntimeError));
        }
        // Must come before the creation, because the check after a failed create() reads a missing
        // label as a close by the user.
        open_windows.opened(definition.label);
        if (auto created = windows.create(definition); !created) {
          // Closed by the user while its web view was starting: no failure.
          if (!open_windows.is_open(definition.label)) continue;
          // Uses forget() and not closed(), so a failed creation of the only window does not mark
          // the loop as ending.
          open_windows.forget(definition.label);
          return created;
        }
      }
      // Every window closed while starting: the loop ends normally.
      if (open_windows.ending()) return {};
      // Runs after the window loop and before the hook, so the hook finds the windows created and
      // the assets set up.
      if (auto assets = context.assets->setup(app); !assets) return assets;
      if (hook == nullptr) return {};
      // The hook is swapped for null before the call, so it runs at most once even if the ready
      // handler is entered again.
      return std::exchange(hook, nullptr)(app);
    }();
    if (!ready) return make_error("Failed to setup app: " + ready.error().message);
    return {};
  };
  handlers.on_window_closed = [&open_windows](std::string_view label) {
    return open_windows.closed(label);
  };

  // The handlers hold references to locals of this function, so they may be called only until it
  // returns.
  if (auto ran = backend.run(std::move(handlers)); !ran) {
    return Unexpected(StartFailure{StartFailure::Stage::kSetup, ran.error().message});
  }
  return {};
}

}  // namespace velmora::runtime
