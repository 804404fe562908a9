// Collects everything the shell is started with, then starts it: the event
// loop, the windows of the configuration, and the set-up hook.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/bridge/page_bridge.h"
#include "shell/runtime/app.h"
#include "shell/runtime/module.h"
#include "support/expected.h"

namespace velmora::context {
struct ApplicationContext;
}

namespace velmora::runtime {

// Called once with the running application when it is ready. It has no
// captured state, by design: everything it needs it finds in the app.
using SetupHook = Status (*)(App& app);

// Why a start did not reach a clean exit.
struct StartFailure {
  enum class Stage : std::uint8_t {
    kBuild,  // the application could not be built
    kSetup,  // the ready event failed: window creation, asset set-up or the hook
  };
  Stage stage;
  std::string message;
};

class ShellBuilder {
 public:
  // The shell's defaults: a fresh invoke key from the system's random
  // source and a set-up hook that does nothing.
  static Expected<ShellBuilder> create(std::unique_ptr<platform::Backend> backend);

  ShellBuilder(ShellBuilder&&) noexcept;
  ShellBuilder& operator=(ShellBuilder&&) noexcept;
  ~ShellBuilder();

  void register_module(ModuleRegistration module);
  // Replaces the current hook; the previous one is released.
  void set_setup_hook(SetupHook hook);
  // The operating system whose pages the scripts are rendered for; by
  // default the one the program was built for. A test host that shows the
  // pages in another system's engine family sets it.
  void set_page_os(bridge::TargetOs os);

  const std::string& invoke_key() const;

  // Builds the application and serves its event loop. Returns after an exit
  // request that was not cancelled (the caller then ends the process with
  // exit code 0), or with the failure that ended the start.
  Expected<void, StartFailure> start(context::ApplicationContext context) &&;

 private:
  struct State;
  explicit ShellBuilder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace velmora::runtime
