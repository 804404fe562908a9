#include "shell/engine/engine_environment.h"

namespace velmora::engine {
namespace {

// Three paragraphs apart by empty lines, and one line break after them; the
// link stands at the end of the second.
platform::ErrorDialog dialog_with_link(std::string_view first, std::string_view second,
                                       std::string_view link, std::string_view third) {
  const std::string url(link);
  std::string text;
  text.append(first).append("\n\n").append(second).append(url).append("\n\n");
  text.append(third).append("\n");
  return platform::ErrorDialog{
      .title = "Error", .text = std::move(text), .link_placeholder = url, .link_url = url};
}

}  // namespace

platform::ErrorDialog missing_runtime_dialog(EngineRuntime runtime) {
  switch (runtime) {
    case EngineRuntime::kWebView2:
      return dialog_with_link(
          "Could not find the WebView2 Runtime.", "Make sure it is installed or download it from ",
          kRuntimeDownloadUrl,
          "You may have it installed on another user account, but it is not available for "
          "this one.");
    case EngineRuntime::kWebKitGtk:
      // The user's way back is the distribution's package, named in full.
      return dialog_with_link(
          "Could not start the web engine WebKitGTK 4.1: it is missing or incomplete.",
          "Make sure the package " + std::string(kWebKitGtkPackage) +
              " is installed, for example with \"sudo apt install " +
              std::string(kWebKitGtkPackage) + "\", or see ",
          kWebKitGtkPackageUrl,
          "If it is installed, reinstalling it restores missing or damaged files.");
  }
  return dialog_with_link("", "", "", "");
}

}  // namespace velmora::engine
