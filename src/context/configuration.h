// The configuration record: the program's identity and its app, build,
// bundle and plugins sections.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "context/app_section.h"
#include "context/build_section.h"
#include "context/bundle_section.h"

namespace velmora::context {

// Module name to that module's settings, ordered by name.
using PluginsSection = std::map<std::string, nlohmann::json>;

struct Configuration {
  std::optional<std::string> schema;
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  std::string identifier;  // reverse-domain form
  AppSection app;
  BuildSection build;
  BundleSection bundle;
  PluginsSection plugins;
  friend bool operator==(const Configuration&, const Configuration&) = default;
};

}  // namespace velmora::context
