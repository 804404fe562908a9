/*
 * Maps each kind of engine process failure to one action for the web view and one line of text
 * about it.
 */
#include <string>

#include "shell/engine/engine_environment.h"

namespace velmora::engine {

platform::ProcessFailureAnswer process_failure_answer(platform::EngineProcessFailure failure,
                                                      std::int32_t engine_kind) {
  using platform::EngineProcessFailure;
  using platform::ProcessFailureAction;
  switch (failure) {
    case EngineProcessFailure::kBrowserExited:
      return {ProcessFailureAction::kMakeWebViewAgain,
              "velmora: the engine's browser process ended; making the web view again"};
    case EngineProcessFailure::kPageExited:
      return {ProcessFailureAction::kReload,
              "velmora: the page's process ended; reloading the page"};
    case EngineProcessFailure::kPageUnresponsive:
      return {ProcessFailureAction::kReload,
              "velmora: the page stopped responding; reloading the page"};
    // Leaves the switch instead of returning, so a value outside the listed cases gets the same
    // answer as this one.
    case EngineProcessFailure::kOther:
      break;
  }
  // The text carries the engine's own number for the failure: an engine_kind of 6 gives "velmora:
  // an engine process ended (kind 6); the engine recovers by itself".
  return {ProcessFailureAction::kNothing, "velmora: an engine process ended (kind " +
                                              std::to_string(engine_kind) +
                                              "); the engine recovers by itself"};
}

}  // namespace velmora::engine
