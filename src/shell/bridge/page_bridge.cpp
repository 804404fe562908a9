#include "shell/bridge/page_bridge.h"

#include <algorithm>
#include <cstdio>

#include "shell/bridge/channel_fetch.h"
#include "shell/bridge/ipc_scheme.h"
#include "shell/bridge/message_channel.h"
#include "shell/bridge/names.h"
#include "shell/bridge/request_limits.h"
#include "shell/scheme_names.h"

namespace velmora::bridge {
namespace {

void write_stderr_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

acl::OriginRules origin_rules(platform::CustomSchemeForm form) {
  return {form,
          std::string(shell::kAppLocalScheme),
          {std::string(shell::kAppLocalScheme), std::string(shell::kIpcScheme)}};
}

}  // namespace

TargetOs native_target_os() {
#ifdef _WIN32
  return TargetOs::kWindows;
#else
  return TargetOs::kLinux;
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
  if (!settings.diagnostic) settings.diagnostic = write_stderr_line;
  std::unique_ptr<PageBridge> bridge(
      new PageBridge(std::move(settings), *std::move(scripts), std::move(authority)));
  // The channel-fetch command is the bridge's own, served under the name
  // the gate lets through.
  if (auto added = bridge->add_module(std::string(acl::kChannelModule),
                                      std::make_shared<ChannelFetchModule>());
      !added) {
    return Unexpected(added.error());
  }
  return bridge;
}

Status PageBridge::add_module(std::string registration_name,
                              std::shared_ptr<acl::CommandModule> module) {
  return modules_.add(std::move(registration_name), std::move(module));
}

Status PageBridge::equip(platform::WebViewAttributes& webview, WebViewBinding binding,
                         std::span<const std::string> module_scripts) {
  auto scripts = scripts_.for_webview(binding.window_label, binding.webview_label, module_scripts);
  if (!scripts) return Unexpected(scripts.error());
  for (std::string& script : *scripts) webview.document_start_scripts.push_back(std::move(script));
  // The invoke key's holder, in a world of the shell's own where the
  // engine has one; the message handler is reached from there only.
  if (!scripts_.world_scripts().empty()) {
    webview.script_world = std::string(names::kScriptWorld);
    webview.world_scripts = scripts_.world_scripts();
  }

  // Both handlers share one host record; it lives as long as the web view.
  auto host = std::make_shared<const BridgeHost>(
      BridgeHost{settings_.invoke_key, &gate_, std::move(binding), settings_.diagnostic});

  webview.schemes.push_back(
      {std::string(shell::kIpcScheme),
       [host, handled = settings_.on_request_handled](platform::SchemeRequest request,
                                                      const platform::SchemeResponder& respond) {
         // A body the backend handed over is counted whether or not it was
         // read; one left unread counts as far as it was read.
         const std::size_t carried = request.body.size();
         const std::size_t read = handle_ipc_scheme(*host, std::move(request), respond);
         const std::size_t size = std::max(carried, read);
         if (handled) handled(size);
       },
       shell::kSchemeSecurity,
       // The page scripts reach it over plain http in the http form.
       shell::scheme_origin(settings_.scheme_form, shell::kIpcScheme)});
  // A replaced document takes its unanswered requests with it.
  webview.on_document_change = [dropped = host->dropped]() { dropped->release_all(); };
  webview.message_handler = std::string(names::kMessageHandler);
  webview.max_message_bytes = kMaxRequestBytes;
  webview.on_message = [host,
                        handled = settings_.on_request_handled](platform::PostedMessage message) {
    const std::size_t size = message.text.size();
    handle_channel_message(*host, std::move(message));
    if (handled) handled(size);
  };
  return {};
}

}  // namespace velmora::bridge
