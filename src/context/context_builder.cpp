#include "context/context_builder.h"

#include <memory>
#include <optional>
#include <utility>

#include "context/sections.h"
#include "permissions/catalogue.h"
#include "shell/assets/default_window_icon.h"
#include "shell/assets/embedded_asset_provider.h"
#include "window/main_window.h"

namespace velmora::context {
namespace {

Expected<url::Url, ContextError> parse_address(std::string_view text, ContextError::Step step,
                                               std::string_view what) {
  auto parsed = url::parse(text);
  if (!parsed) {
    return Unexpected(ContextError{step, std::string(what) + " \"" + std::string(text) +
                                             "\" is not a URL: " + parsed.error().message});
  }
  return std::move(parsed).value();
}

Expected<semver::Version, ContextError> parse_version(std::string_view text) {
  auto parsed = semver::parse(text);
  if (!parsed) {
    return Unexpected(ContextError{ContextError::Step::kPackageVersion,
                                   "the package version \"" + std::string(text) +
                                       "\" is not a semantic version: " + parsed.error().message});
  }
  return std::move(parsed).value();
}

// The catalogue of every module's permissions and a grant set that grants
// nothing: pages may run no host command.
acl::AccessAuthority make_access_authority() {
  return acl::AccessAuthority(permissions::build_catalogue(), acl::GrantSet{});
}

}  // namespace

Expected<ApplicationContext, ContextError> build_context(assets::EmbeddedAssetTable table,
                                                         const ContextInputs& inputs) {
  // 1. The identity of the configuration record.
  std::string product_name(kProductName);
  std::string version_text(inputs.version);
  std::string identifier(kIdentifier);

  // 2. The main window, on the web application's address (first parse).
  auto window_address = parse_address(inputs.app_url, ContextError::Step::kWindowAddress,
                                      "the main window's address");
  if (!window_address) return Unexpected(std::move(window_address).error());
  window::WindowDefinition main_window =
      window::main_window_definition(std::move(window_address).value(), product_name);

  // 3. The app section.
  AppSection app = make_app_section(std::move(main_window));

  // 4. The development server address (second parse of the same text).
  auto dev_url = parse_address(inputs.app_url, ContextError::Step::kDevelopmentServerAddress,
                               "the development server address");
  if (!dev_url) return Unexpected(std::move(dev_url).error());

  // 5. The build section.
  BuildSection build = make_build_section(std::move(dev_url).value());

  // 6. The bundle section.
  BundleSection bundle = make_bundle_section();

  // 7. The configuration record.
  Configuration config{
      .schema = std::nullopt,
      .product_name = std::move(product_name),
      .main_binary_name = std::nullopt,
      .version = std::move(version_text),
      .identifier = std::move(identifier),
      .app = std::move(app),
      .build = std::move(build),
      .bundle = std::move(bundle),
      .plugins = {},
  };

  // 8. The asset table, owned from here on and read through its provider.
  std::unique_ptr<assets::AssetProvider> assets =
      std::make_unique<assets::EmbeddedAssetProvider>(table);

  // 9. The package information; the version text is parsed and dropped.
  auto version = parse_version(std::string(inputs.version));
  if (!version) return Unexpected(std::move(version).error());
  PackageInfo package_info{
      .name = std::string(kProductName),
      .version = std::move(version).value(),
      .authors = kAuthors,
      .description = kDescription,
      .package_name = kPackageName,
  };

  // 10. The access authority.
  acl::AccessAuthority authority = make_access_authority();

  // 11. The context.
  return ApplicationContext{
      .config = std::move(config),
      .assets = std::move(assets),
      .default_window_icon = icons::default_window_icon(),
      .app_icon = std::nullopt,
      .package_info = std::move(package_info),
      .authority = std::move(authority),
      .global_api_scripts = std::nullopt,
      .pattern = PagePattern::kBrownfield,
  };
}

}  // namespace velmora::context
