// A message-only window that carries the event loop's own messages, so that
// they also arrive while a modal loop (a dialog) runs, which would drop
// messages posted to the thread.
#pragma once

#include <functional>
#include <map>

#include "platform/win32/base_window.h"

namespace velmora::platform::win32 {

enum class LoopMessage : UINT {
  kReady = WM_APP + 1,  // the loop's first event
};

class LoopWindow final : private BaseWindow {
 public:
  explicit LoopWindow(std::function<void(LoopMessage)> on_message)
      : on_message_(std::move(on_message)) {}
  ~LoopWindow() override { destroy_quietly(); }

  Status create();
  Status post(LoopMessage message);
  // Runs `task` once after `milliseconds`, from this window's timer.
  Status call_later(UINT milliseconds, std::function<void()> task);

 private:
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  std::function<void(LoopMessage)> on_message_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_ = 1;
};

}  // namespace velmora::platform::win32
