// The process entry: everything happens in the run routine. Command-line
// arguments are ignored.
#include "lib/run.h"
#ifdef VELMORA_ENGINE_ANSWER_BOUND_SECONDS
#include "platform/platform.h"
#endif

int main() {
#ifdef VELMORA_ENGINE_ANSWER_BOUND_SECONDS
  // A test build, which gives up on a silent engine sooner.
  velmora::platform::set_engine_answer_bound(
      std::chrono::seconds(VELMORA_ENGINE_ANSWER_BOUND_SECONDS));
#endif
  velmora::run();
  return velmora::kNormalExitCode;
}
