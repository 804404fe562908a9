#include "shell/bridge/page_bridge.h"

#include "shell/bridge/equip.h"
#include "shell/scheme_names.h"

namespace velmora::bridge {
namespace {

acl::OriginRules origin_rules(platform::CustomSchemeForm form) {
  return {form,
          std::string(shell::kAppLocalScheme),
          {std::string(shell::kAppLocalScheme), std::string(shell::kIpcScheme)}};
}

}  // namespace

TargetOs native_target_os() {
#ifdef _WIN32
  return TargetOs::Windows;
#else
  return TargetOs::Linux;
#endif
}

PageBridge::PageBridge(RunSettings settings, PageScripts scripts, acl::AccessAuthority authority)
    : settings_(std::move(settings)),
      scripts_(std::move(scripts)),
      authority_(std::move(authority)),
      gate_(authority_, modules_, app_commands_, origin_rules(settings_.scheme_form)) {}

Expected<std::unique_ptr<PageBridge>> PageBridge::create(RunSettings settings,
                                                         acl::AccessAuthority authority) {
  auto scripts = PageScripts::render(settings.invoke_key, settings.os, settings.scheme_form);
  if (!scripts) return make_error("cannot render the page bridge: " + scripts.error().message);
  return std::unique_ptr<PageBridge>(
      new PageBridge(std::move(settings), *std::move(scripts), std::move(authority)));
}

Status PageBridge::add_module(std::string registration_name,
                              std::shared_ptr<acl::CommandModule> module) {
  return modules_.add(std::move(registration_name), std::move(module));
}

Status PageBridge::equip(platform::WebViewAttributes& webview, WebViewBinding binding) {
  return bridge::equip(webview, BridgeConfig{&scripts_,
                                             settings_.invoke_key,
                                             std::move(binding.window_label),
                                             std::move(binding.webview_label),
                                             std::move(binding.module_scripts),
                                             &gate_,
                                             std::move(binding.find_webview),
                                             {}});
}

}  // namespace velmora::bridge
