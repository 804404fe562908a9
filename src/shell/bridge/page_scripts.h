// The scripts the page bridge injects into every document, in order:
//   0 the web-view layer's `ipc` object
//   1 shell presence and the bridge object
//   2 the invoke transport (rendered once per run, with the invoke key)
//   3 metadata: the window and web-view labels
//   4 the core members
//   5 module scripts: the program's modules in registration order, then the
//     shell's own path, event and window modules
// and, where the engine offers the shell a script world of its own
// (WebKitGTK), the script that holds the invoke key there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/expected.h"

namespace velmora::bridge {

// The operating system the scripts are rendered for. It picks the
// web-view layer and the path punctuation.
enum class TargetOs : std::uint8_t { kLinux, kWindows };

class PageScripts {
 public:
  // Renders the per-run scripts; `scheme_form` is the engine's form of
  // custom-scheme addresses, which the transport and convertFileSrc use.
  // Fails only when a script file lost one of its placeholders.
  static Expected<PageScripts> render(std::string_view invoke_key, TargetOs os,
                                      platform::CustomSchemeForm scheme_form);

  // Every script of one web view, in injection order. `module_scripts` are
  // the page scripts of the program's modules, in registration order.
  Expected<std::vector<std::string>> for_webview(std::string_view window_label,
                                                 std::string_view webview_label,
                                                 std::span<const std::string> module_scripts) const;

  // The scripts of the shell's own script world (names::kScriptWorld), run
  // in every document before the page's own; none for WebView2, which has
  // no such world.
  const std::vector<std::string>& world_scripts() const { return world_scripts_; }

 private:
  PageScripts() = default;

  std::string layer_;
  std::string transport_;
  std::string core_;
  std::vector<std::string> shell_module_scripts_;  // path, event, window
  std::vector<std::string> world_scripts_;
};

// Wraps a module's page script in its own function scope.
std::string wrap_module_script(std::string_view script);

}  // namespace velmora::bridge
