// The program's own start-up, on a backend whose engine is a browser driven
// by a test: the real context (catalogue, empty grant set, window
// definition, embedded start page), the link-opening module, the page
// bridge and the asset server, with the scripts rendered for Windows pages.
//   velmora_chromium_host <port> <app-data-folder>
// It serves until the driver closes the window or its standard input.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "lib/run.h"
#include "loopback_backend.h"
#include "shell/assets/embedded_assets.h"

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  const std::string_view port_text = argc == 3 ? argv[1] : "";
  const auto parsed = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (argc != 3 || parsed.ec != std::errc() || parsed.ptr != port_text.data() + port_text.size()) {
    std::fprintf(stderr, "usage: velmora_chromium_host <port> <app-data-folder>\n");
    return 2;
  }
  auto backend = std::make_unique<velmora::chromium_host::LoopbackBackend>(port, argv[2]);
  const auto failure = velmora::run_with(
      std::move(backend),
      [] { return velmora::context::build_context(velmora::assets::embedded_asset_table()); },
      velmora::bridge::TargetOs::kWindows);
  if (failure) velmora::fatal_stop(*failure);
  return velmora::kNormalExitCode;
}
