#include "shell/bridge/page_scripts.h"

#include "shell/bridge/js_literal.h"
#include "shell/bridge/names.h"
#include "shell/bridge/script_template.h"
#include "shell/bridge/scripts.h"

namespace velmora::bridge {
namespace {

std::string_view ipc_layer(TargetOs os) {
  return os == TargetOs::Windows ? scripts::kIpcLayerWebView2 : scripts::kIpcLayerWebKit;
}

}  // namespace

std::string_view os_name(TargetOs os) { return os == TargetOs::Windows ? "windows" : "linux"; }

std::string wrap_module_script(std::string_view script) {
  std::string wrapped = "(function () { ";
  wrapped.append(script).append(" })();");
  return wrapped;
}

Expected<PageScripts> PageScripts::render(std::string_view invoke_key, TargetOs os) {
  const std::string os_literal = js_string_literal(os_name(os));
  PageScripts rendered;
  rendered.os_ = os;

  auto transport =
      fill_template(scripts::kInvokeTransport,
                    {{"invoke_key", js_string_literal(invoke_key)},
                     {"os_name", os_literal},
                     {"channel_fetch_command", js_string_literal(names::kChannelFetchCommand)}});
  if (!transport) return Unexpected(transport.error());
  rendered.transport_ = *std::move(transport);

  auto core = fill_template(scripts::kCore, {{"os_name", os_literal}});
  if (!core) return Unexpected(core.error());
  rendered.core_ = *std::move(core);

  const bool windows = os == TargetOs::Windows;
  auto path = fill_template(scripts::kPathModule,
                            {{"path_separator", js_string_literal(windows ? "\\" : "/")},
                             {"path_delimiter", js_string_literal(windows ? ";" : ":")}});
  if (!path) return Unexpected(path.error());
  rendered.shell_module_scripts_ = {wrap_module_script(*path),
                                    wrap_module_script(scripts::kEventModule),
                                    wrap_module_script(scripts::kDragRegion)};
  return rendered;
}

Expected<std::vector<std::string>> PageScripts::for_webview(
    std::string_view window_label, std::string_view webview_label,
    std::span<const std::string> module_scripts) const {
  auto metadata =
      fill_template(scripts::kMetadata, {{"window_label", js_string_literal(window_label)},
                                         {"webview_label", js_string_literal(webview_label)}});
  if (!metadata) return Unexpected(metadata.error());

  std::vector<std::string> out;
  out.reserve(5 + module_scripts.size() + shell_module_scripts_.size());
  out.emplace_back(ipc_layer(os_));
  out.emplace_back(scripts::kShellPresence);
  out.push_back(transport_);
  out.push_back(*std::move(metadata));
  out.push_back(core_);
  for (const std::string& script : module_scripts) out.push_back(wrap_module_script(script));
  out.insert(out.end(), shell_module_scripts_.begin(), shell_module_scripts_.end());
  return out;
}

}  // namespace velmora::bridge
