// The run's page bridge with an empty grant set, and the handlers it equips
// one web view with, called as the backend calls them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "permissions/catalogue.h"
#include "platform/fake/fake_backend.h"
#include "shell/bridge/page_bridge.h"
#include "shell/scheme_names.h"

namespace velmora::bench {

// The message-channel benchmark in bridge_bench.cpp spells this key out inside its JSON text, so a
// change here must be made there too, or that request no longer carries the run's key.
inline constexpr std::string_view kKey = "0123456789abcdefghij";

// The web view getter given to `equip` captures `this`, so the object must stay at the address
// where it was built.
struct BridgeHost {
  BridgeHost() {
    bridge::RunSettings settings;
    settings.invoke_key = std::string(kKey);
    settings.scheme_form = platform::CustomSchemeForm::kSchemeLocalhost;
    settings.diagnostic = [](std::string_view) {};
    page_bridge = bridge::PageBridge::create(
                      std::move(settings), acl::AccessAuthority(permissions::build_catalogue(), {}))
                      .value();
    platform::WebViewAttributes document;
    document.label = "main";
    document.url = "https://localhost:47443/";
    webview = std::make_unique<platform::fake::FakeWebView>(std::move(document));
    (void)page_bridge->equip(
        handlers, {"main", "main", [this]() -> platform::WebView* { return webview.get(); }}, {});
    // Picks the IPC handler out by name once, so that timed rounds call `ipc` without a search.
    for (const auto& scheme : handlers.schemes) {
      if (scheme.name == shell::kIpcScheme) ipc = scheme.handler;
    }
  }

  std::unique_ptr<bridge::PageBridge> page_bridge;
  std::unique_ptr<platform::fake::FakeWebView> webview;
  // Filled by `equip`, apart from the attributes moved into `webview`; benchmarks call its
  // `on_message` directly.
  platform::WebViewAttributes handlers;
  platform::SchemeHandler ipc;
};

}  // namespace velmora::bench
