// Gives the heap's free memory back to the system after large page requests.
//
// Each page request's body is read into one buffer of its size. After
// bodies of hundreds of KiB the C library keeps the freed buffers for reuse
// (glibc serves large blocks from its heap once it has freed one), so a
// burst of large requests would leave the process tens of MB larger for
// good. A second after a large request the shell asks the system to take
// the free memory back: a burst costs one release a second, not one per
// request, and the last release comes a second after the burst.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace velmora::runtime {

class FreedMemoryRelease {
 public:
  // Below glibc's initial mmap threshold (128 KiB), so that every body that
  // can make the heap keep large blocks counts.
  static constexpr std::size_t kLargeRequestBytes = std::size_t{64} * 1024;
  static constexpr std::chrono::milliseconds kDelay{1000};

  using CallLater = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

  // `call_later` runs a task on the loop later; `release` hands free memory
  // back to the system.
  FreedMemoryRelease(CallLater call_later, std::function<void()> release);

  // Told the size of each page request once it has been handled.
  void request_handled(std::size_t bytes);

 private:
  struct State {
    std::function<void()> release;
    bool pending = false;
  };

  CallLater call_later_;
  // Shared with the scheduled task, which may outlive this object.
  std::shared_ptr<State> state_;
};

}  // namespace velmora::runtime
