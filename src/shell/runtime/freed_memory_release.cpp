/*
 * Folds a burst of large requests into one delayed release, using a pending flag shared with the
 * scheduled task.
 */
#include "shell/runtime/freed_memory_release.h"

#include <utility>

namespace velmora::runtime {

FreedMemoryRelease::FreedMemoryRelease(CallLater call_later, std::function<void()> release)
    : call_later_(std::move(call_later)),
      state_(std::make_shared<State>(State{std::move(release)})) {}

void FreedMemoryRelease::request_handled(std::size_t bytes) {
  if (bytes < kLargeRequestBytes || state_->pending) return;
  state_->pending = true;
  // The weak reference makes the task do nothing once this object is gone.
  call_later_(kDelay, [weak = std::weak_ptr<State>(state_)] {
    const auto state = weak.lock();
    if (!state) return;
    // Cleared before the release, so a large request handled from then on schedules another one.
    state->pending = false;
    state->release();
  });
}

}  // namespace velmora::runtime
