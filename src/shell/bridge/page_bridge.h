// The page bridge of one run: the scripts rendered once with the invoke
// key, and the request gate with the access authority it consults. The
// shell makes it before the first web view and equips every web view with
// it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/acl/access_authority.h"
#include "shell/acl/command_module.h"
#include "shell/acl/module_registry.h"
#include "shell/acl/request_gate.h"
#include "shell/acl/shared_authority.h"
#include "shell/bridge/bridge_host.h"
#include "shell/bridge/page_scripts.h"
#include "support/expected.h"

namespace velmora::bridge {

// The operating system this program was built for.
TargetOs native_target_os();

struct RunSettings {
  std::string invoke_key;
  TargetOs os = native_target_os();
  platform::CustomSchemeForm scheme_form = platform::CustomSchemeForm::kSchemeLocalhost;
  // Writes one diagnostic line; empty: the process's standard error stream.
  std::function<void(std::string_view)> diagnostic;
  // Told the size of each page request (an IPC scheme request's body, a
  // channel message's text) once it has been handled; empty: nobody is.
  std::function<void(std::size_t)> on_request_handled;
};

class PageBridge {
 public:
  static Expected<std::unique_ptr<PageBridge>> create(RunSettings settings,
                                                      acl::AccessAuthority authority);

  // Appends the bridge's scripts to the web view's document-start scripts,
  // with `module_scripts` (the page scripts of the program's modules, in
  // registration order) in their place; adds the IPC scheme and sets the
  // message channel's handler. Both handlers serve `binding`.
  Status equip(platform::WebViewAttributes& webview, WebViewBinding binding,
               std::span<const std::string> module_scripts);

  acl::SharedAuthority& authority() { return authority_; }

  // Makes a module's commands reachable through the gate under its
  // registration name; fails when the name is taken.
  Status add_module(std::string registration_name, std::shared_ptr<acl::CommandModule> module);

 private:
  PageBridge(RunSettings settings, PageScripts scripts, acl::AccessAuthority authority);

  RunSettings settings_;
  PageScripts scripts_;
  acl::SharedAuthority authority_;
  acl::ModuleRegistry modules_;
  acl::NoAppCommands app_commands_;
  acl::RequestGate gate_;
};

}  // namespace velmora::bridge
