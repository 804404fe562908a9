// Builds the application context from the constants compiled into the
// program and the embedded asset table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "context/app_url.h"
#include "context/application_context.h"
#include "context/identity.h"
#include "shell/assets/embedded_asset_table.h"
#include "support/expected.h"

namespace velmora::context {

// The texts the builder parses. The program passes the compiled-in values;
// tests pass texts that fail to parse.
struct ContextInputs {
  std::string_view app_url = kAppUrl;
  std::string_view version = kVersionText;
};

struct ContextError {
  // The builder's three failure points, in the order they are reached.
  enum class Step : std::uint8_t { kWindowAddress, kDevelopmentServerAddress, kPackageVersion };
  Step step;
  std::string message;  // names the failing step, the text and the parse error
};

// Builds the context; fails only when one of the two parses of the address
// or the parse of the version fails, and then returns no context.
Expected<ApplicationContext, ContextError> build_context(assets::EmbeddedAssetTable table,
                                                         const ContextInputs& inputs = {});

}  // namespace velmora::context
