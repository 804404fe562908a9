// Creates a window and its web view from a window definition: the window
// attributes, the engine environment, and the schemes and scripts every web
// view is equipped with.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/bridge/page_bridge.h"
#include "shell/runtime/module.h"
#include "support/expected.h"
#include "window/window_definition.h"

namespace velmora::context {
struct ApplicationContext;
}

namespace velmora::runtime {

class WindowFactory {
 public:
  WindowFactory(platform::Backend& backend, const context::ApplicationContext& context,
                const std::vector<ModuleRegistration>& modules, bridge::PageBridge& page_bridge);

  Status create(const window::WindowDefinition& definition);

 private:
  Expected<platform::EngineOptions> engine_options(const window::WindowDefinition& definition);
  std::string start_address(const window::WindowDefinition& definition) const;

  platform::Backend& backend_;
  const context::ApplicationContext& context_;
  const std::vector<ModuleRegistration>& modules_;
  bridge::PageBridge& page_bridge_;
};

}  // namespace velmora::runtime
