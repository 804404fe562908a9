/*
 * Fills the sections of the configuration record from fixed values, the constants of the identity
 * header and two values handed in by the caller: the main window and the development server's
 * address. Both are moved into their section. The application section takes in the security
 * section, while build and bundle stand alone. Nothing here can report a failure.
 */
#include "context/sections.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "context/identity.h"

namespace velmora::context {

SecuritySection make_security_section() {
  SecuritySection security;
  security.csp = std::nullopt;
  security.development_csp = std::nullopt;
  security.freeze_prototype = false;
  security.asset_csp_modification_disabled = false;
  // The scope's type is spelled out to choose the plain list of allowed paths; the list is empty
  // and the protocol is off.
  security.asset_protocol =
      AssetProtocol{.enable = false, .scope = std::vector<std::filesystem::path>{}};
  security.pattern = BrownfieldPattern{};
  security.capabilities = {};
  security.headers = std::nullopt;
  return security;
}

AppSection make_app_section(window::WindowDefinition main_window) {
  AppSection app;
  app.windows.push_back(std::move(main_window));
  app.security = make_security_section();
  app.tray_icon = std::nullopt;
  app.macos_private_api = false;
  app.with_global_api = false;
  app.enable_gtk_app_id = false;
  return app;
}

BuildSection make_build_section(url::Url dev_url) {
  BuildSection build;
  build.dev_url = std::move(dev_url);
  build.frontend_dist = std::filesystem::path(kFrontendFolder);
  build.remove_unused_commands = false;
  return build;
}

BundleSection make_bundle_section() {
  BundleSection bundle;
  bundle.active = true;
  bundle.targets = AllTargets{};
  bundle.create_updater_artifacts = false;
  for (std::string_view icon : kBundleIcons) bundle.icon.emplace_back(icon);
  bundle.use_local_tools_dir = false;
  // Makes the list present but empty, which differs from leaving it unset.
  bundle.external_bin.emplace();
  // The web engine's runtime comes with the installer's download
  // bootstrapper, run silently.
  bundle.windows.engine_install_mode = DownloadBootstrapper{.silent = true};
  bundle.windows.allow_downgrades = true;
  bundle.linux_packages = LinuxBundle{};
  bundle.macos = MacOsBundle{};
  bundle.ios = IosBundle{};
  bundle.android = AndroidBundle{};
  return bundle;
}

}  // namespace velmora::context
