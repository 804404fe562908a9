/*
 * Fills in a web view's attributes so that its page can reach the host by two routes, the IPC
 * scheme and posted messages. Checks and script rendering come first, so a failure returns before
 * the attributes are changed. The handlers then capture one shared record holding the invoke key,
 * labels, gate and web view lookup.
 */
#include "shell/bridge/equip.h"

#include <cstdio>
#include <memory>

#include "shell/bridge/ipc_scheme.h"
#include "shell/bridge/message_channel.h"
#include "shell/bridge/names.h"
#include "shell/scheme_names.h"

namespace velmora::bridge {
namespace {

void write_stderr_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

Status equip(platform::WebViewAttributes& webview, BridgeConfig config) {
  if (config.scripts == nullptr) return make_error("the page bridge has no rendered scripts");
  if (config.gate == nullptr) return make_error("the page bridge has no request gate");

  // The labels are read here, before they are moved into the host record below; rendering after
  // that move would see moved-from strings.
  auto scripts =
      config.scripts->for_webview(config.window_label, config.webview_label, config.module_scripts);
  if (!scripts) return Unexpected(scripts.error());
  for (std::string& script : *scripts) webview.document_start_scripts.push_back(std::move(script));

  // Both handlers share one host record; they live as long as the web view.
  auto host = std::make_shared<const BridgeHost>(
      BridgeHost{std::move(config.invoke_key), std::move(config.window_label),
                 std::move(config.webview_label), config.gate, std::move(config.find_webview),
                 config.diagnostic ? std::move(config.diagnostic) : write_stderr_line});

  // Each lambda holds its own shared_ptr copy, so the record outlives this call.
  webview.schemes.push_back(
      {std::string(shell::kIpcScheme),
       [host](const platform::SchemeRequest& request) { return handle_ipc_scheme(*host, request); },
       shell::kSchemeSecurity});
  webview.message_handler = std::string(names::kMessageHandler);
  webview.on_message = [host](const platform::PostedMessage& message) {
    handle_channel_message(*host, message);
  };
  return {};
}

}  // namespace velmora::bridge
