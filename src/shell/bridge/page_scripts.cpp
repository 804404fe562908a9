#include "shell/bridge/page_scripts.h"

#include "shell/bridge/js_literal.h"
#include "shell/bridge/names.h"
#include "shell/bridge/script_template.h"
#include "shell/bridge/scripts.h"

namespace velmora::bridge {
namespace {

// The web-view layer: WebView2 has one unnamed channel; WebKit pages post to
// the named message handler.
Expected<std::string> ipc_layer(TargetOs os) {
  if (os == TargetOs::kWindows) return std::string(scripts::kIpcLayerWebView2);
  return fill_template(scripts::kIpcLayerWebKit,
                       {{"message_handler", js_string_literal(names::kMessageHandler)},
                        {"bridge_object", js_string_literal(names::kBridgeObject)}});
}

// How the scripts name the engine's form of custom-scheme addresses.
std::string_view scheme_form_name(platform::CustomSchemeForm form) {
  return form == platform::CustomSchemeForm::kHttpLocalhostHost ? "http-localhost"
                                                                : "scheme-localhost";
}

}  // namespace

std::string wrap_module_script(std::string_view script) {
  std::string wrapped = "(function () { ";
  wrapped.append(script).append(" })();");
  return wrapped;
}

Expected<PageScripts> PageScripts::render(std::string_view invoke_key, TargetOs os,
                                          platform::CustomSchemeForm scheme_form) {
  const std::string form_literal = js_string_literal(scheme_form_name(scheme_form));
  PageScripts rendered;

  auto layer = ipc_layer(os);
  if (!layer) return Unexpected(layer.error());
  rendered.layer_ = *std::move(layer);

  auto transport =
      fill_template(scripts::kInvokeTransport,
                    {{"invoke_key", js_string_literal(invoke_key)},
                     {"custom_scheme_form", form_literal},
                     {"channel_fetch_command", js_string_literal(names::kChannelFetchCommand)}});
  if (!transport) return Unexpected(transport.error());
  rendered.transport_ = *std::move(transport);

  auto core = fill_template(scripts::kCore, {{"custom_scheme_form", form_literal}});
  if (!core) return Unexpected(core.error());
  rendered.core_ = *std::move(core);

  const bool windows = os == TargetOs::kWindows;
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
  out.push_back(layer_);
  out.emplace_back(scripts::kShellPresence);
  out.push_back(transport_);
  out.push_back(*std::move(metadata));
  out.push_back(core_);
  for (const std::string& script : module_scripts) out.push_back(wrap_module_script(script));
  out.insert(out.end(), shell_module_scripts_.begin(), shell_module_scripts_.end());
  return out;
}

}  // namespace velmora::bridge
