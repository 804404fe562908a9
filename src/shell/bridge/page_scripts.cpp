/*
 * Turns the script files into the text the bridge injects, putting values in through
 * fill_template. PageScripts::render does the per-run work and keeps the results in the object;
 * for_webview then copies them out in injection order and fills in only the labels of one web
 * view. The systems differ in where the key holder ends up: inside the transport for kWindows,
 * otherwise in a script of the shell's own world, which the transport reaches through a relay.
 */
#include "shell/bridge/page_scripts.h"

#include <nlohmann/json.hpp>

#include "shell/bridge/js_literal.h"
#include "shell/bridge/names.h"
#include "shell/bridge/request_limits.h"
#include "shell/bridge/script_template.h"
#include "shell/bridge/scripts.h"
#include "shell/scheme_names.h"

namespace velmora::bridge {
namespace {

// The web-view layer: WebView2 has one unnamed channel; on WebKit the
// message handler lives in the shell's own script world, which the layer
// reaches through events.
Expected<std::string> ipc_layer(TargetOs os) {
  // This layer goes out as it stands, without fill_template, so a placeholder added to it would
  // reach the page unfilled.
  if (os == TargetOs::kWindows) return std::string(scripts::kIpcLayerWebView2);
  return fill_template(scripts::kIpcLayerWebKit,
                       {{"request_event", js_string_literal(names::kWorldRequestEvent)},
                        {"answer_event", js_string_literal(names::kWorldAnswerEvent)},
                        {"document_listener", std::string(scripts::kDocumentListenerWebKit)},
                        {"bridge_object", js_string_literal(names::kBridgeObject)}});
}

// How the scripts name the engine's form of custom-scheme addresses.
std::string_view scheme_form_name(platform::CustomSchemeForm form) {
  return form == platform::CustomSchemeForm::kHttpLocalhostHost ? "http-localhost"
                                                                : "scheme-localhost";
}

// The most bytes the members of a channel message may take: the key's
// holder writes them as '{' + members + ',' + key field + ':' + key + '}',
// and the whole text must stay within the request limit.
std::size_t max_members_bytes(std::string_view invoke_key) {
  // Both strings are measured as dump() writes them, with quotes and escapes: a key of 32 plain
  // letters counts 34 bytes. The four punctuation characters come on top.
  const std::size_t around = std::string_view("{,:}").size() +
                             nlohmann::json(names::kInvokeKeyField).dump().size() +
                             nlohmann::json(invoke_key).dump().size();
  return kMaxRequestBytes - around;
}

}  // namespace

// Makes "(function () { x() })();" of "x()". The closing part follows on the script's last line,
// so a script must not end in a line comment without a newline, which would swallow it.
std::string wrap_module_script(std::string_view script) {
  std::string wrapped = "(function () { ";
  wrapped.append(script).append(" })();");
  return wrapped;
}

Expected<PageScripts> PageScripts::render(std::string_view invoke_key, TargetOs os,
                                          platform::CustomSchemeForm scheme_form) {
  const std::string form_literal = js_string_literal(scheme_form_name(scheme_form));
  const std::string members_limit = std::to_string(max_members_bytes(invoke_key));
  PageScripts rendered;

  auto layer = ipc_layer(os);
  if (!layer) return Unexpected(layer.error());
  rendered.layer_ = *std::move(layer);

  // The holder is the one template given the key itself. It is filled first because its finished
  // text is then set into another script: the transport on Windows, the world script on WebKit.
  auto holder =
      fill_template(scripts::kInvokeKeyHolder,
                    {{"invoke_key", js_string_literal(invoke_key)},
                     {"custom_scheme_form", form_literal},
                     {"channel_fetch_command", js_string_literal(names::kChannelFetchCommand)}});
  if (!holder) return Unexpected(holder.error());

  // Where the engine has no script world of the shell's own (WebView2), the
  // holder lives in the transport's closure and posts through the layer;
  // on WebKitGTK it lives in the shell's world, and the transport reaches it
  // through the relay.
  std::string key_holder;
  if (os == TargetOs::kWindows) {
    // window.ipc is read when this call runs, so the layer has to be in the document already;
    // for_webview puts it first. The function is passed on its own, not bound to window.ipc.
    key_holder = "(" + *holder + ")(window.ipc.postMessage)";
  } else {
    auto relay =
        fill_template(scripts::kInvokeRelayWebKit,
                      {{"request_event", js_string_literal(names::kWorldRequestEvent)},
                       {"reply_event", js_string_literal(names::kWorldReplyEvent)},
                       {"document_listener", std::string(scripts::kDocumentListenerWebKit)},
                       {"custom_scheme_form", form_literal}});
    if (!relay) return Unexpected(relay.error());
    key_holder = *std::move(relay);
    // The event names tie three scripts together: the world shares request_event with the layer
    // and the relay, answer_event with the layer alone and reply_event with the relay alone. A
    // name changed in one script must change in its partners, or their events no longer meet.
    auto world = fill_template(
        scripts::kInvokeWorldWebKit,
        {{"request_event", js_string_literal(names::kWorldRequestEvent)},
         {"answer_event", js_string_literal(names::kWorldAnswerEvent)},
         {"reply_event", js_string_literal(names::kWorldReplyEvent)},
         {"message_handler", js_string_literal(names::kMessageHandler)},
         {"document_listener", std::string(scripts::kDocumentListenerWebKit)},
         {"utf8_fits", std::string(scripts::kUtf8Fits)},
         {"max_request_bytes", std::to_string(kMaxRequestBytes)},
         {"max_members_bytes", members_limit},
         {"scheme_origin",
          js_string_literal(shell::scheme_origin(scheme_form, shell::kIpcScheme, false))},
         {"key_holder", *holder}});
    if (!world) return Unexpected(world.error());
    rendered.world_scripts_.push_back(*std::move(world));
  }

  // key_holder goes in as script text, not as a string literal, and must be complete by now, since
  // fill_template does not search inserted text for placeholders. On WebKit it is the relay, so
  // the key itself stays out of the transport.
  auto transport =
      fill_template(scripts::kInvokeTransport,
                    {{"key_holder", key_holder},
                     {"channel_fetch_command", js_string_literal(names::kChannelFetchCommand)},
                     {"max_members_bytes", members_limit},
                     {"too_large_text", js_string_literal(too_large_text())},
                     {"utf8_fits", std::string(scripts::kUtf8Fits)}});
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
  // Wrapped here once, as nothing in them depends on the web view; for_webview copies them in this
  // order.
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
  // The five are the layer, presence, transport, metadata and core scripts. With two program
  // modules and the shell's three, room is made for 10.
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
