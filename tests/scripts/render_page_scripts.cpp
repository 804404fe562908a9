// Writes the scripts one document of the client receives, rendered by the
// client's own code with the modules the client registers, so that the
// script tests run exactly what pages get:
//   render_page_scripts <output.json> <linux|windows> <scheme-localhost|http-localhost>
// The output is {"invokeKey": key, "scripts": [script, ...], "worldScripts":
// [script, ...]}, in injection order (the second list for the shell's own
// script world, where the engine has one), with a fresh key made as the
// client makes its own.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "opener/opener_module.h"
#include "shell/bridge/page_scripts.h"
#include "support/z85/z85.h"

namespace {

using velmora::Expected;
using velmora::make_error;
using velmora::bridge::TargetOs;
using velmora::platform::CustomSchemeForm;

Expected<std::string> fresh_key() {
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(source());
  return velmora::z85::encode(bytes);
}

Expected<nlohmann::json> render(TargetOs os, CustomSchemeForm form) {
  auto key = fresh_key();
  if (!key) return velmora::Unexpected(key.error());
  auto scripts = velmora::bridge::PageScripts::render(*key, os, form);
  if (!scripts) return velmora::Unexpected(scripts.error());
  std::vector<std::string> modules;
  const auto opener = velmora::opener::make_module(velmora::opener::LinkInterception::kOn);
  if (opener.page_script) modules.push_back(*opener.page_script);
  auto document = scripts->for_webview("main", "main", modules);
  if (!document) return velmora::Unexpected(document.error());
  return nlohmann::json{
      {"invokeKey", *key}, {"scripts", *document}, {"worldScripts", scripts->world_scripts()}};
}

Expected<nlohmann::json> render(std::string_view os, std::string_view form) {
  if (os != "linux" && os != "windows")
    return make_error("unknown operating system " + std::string(os));
  if (form != "scheme-localhost" && form != "http-localhost") {
    return make_error("unknown custom-scheme form " + std::string(form));
  }
  return render(os == "windows" ? TargetOs::kWindows : TargetOs::kLinux,
                form == "http-localhost" ? CustomSchemeForm::kHttpLocalhostHost
                                         : CustomSchemeForm::kSchemeLocalhost);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: render_page_scripts <output.json> <linux|windows> "
                 "<scheme-localhost|http-localhost>\n");
    return 2;
  }
  const auto rendered = render(argv[2], argv[3]);
  if (!rendered) {
    std::fprintf(stderr, "render_page_scripts: %s\n", rendered.error().message.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << rendered->dump(2) << '\n';
  if (!out) {
    std::fprintf(stderr, "render_page_scripts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
