// The run routine on the platform the program was built for.
#include "lib/run.h"
#include "shell/assets/embedded_assets.h"

namespace velmora {

void run() {
  auto failure = run_with(platform::make_native_backend(),
                          [] { return context::build_context(assets::embedded_asset_table()); });
  // Everything built is released by now; only the report is left.
  if (failure) fatal_stop(*failure);
}

}  // namespace velmora
