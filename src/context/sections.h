// The program's values for the sections of the configuration record.
#pragma once

#include "context/app_section.h"
#include "context/build_section.h"
#include "context/bundle_section.h"
#include "support/url/url.h"
#include "window/window_definition.h"

namespace velmora::context {

// No policies, the plain pattern, no capabilities, no extra headers.
SecuritySection make_security_section();

// `main_window` as the only window, the program's security section, no
// tray icon, every flag off.
AppSection make_app_section(window::WindowDefinition main_window);

// The development server at `dev_url` and the frontend folder "../dist".
BuildSection make_build_section(url::Url dev_url);

// Active for all targets, the icon set in its order, an empty list of
// external binaries, and the default records of every platform.
BundleSection make_bundle_section();

}  // namespace velmora::context
