/*
 * Turns window messages into calls: a posted kReady reaches on_message_, and WM_TIMER runs the
 * task kept in timers_ under the timer's id. The window must be created before post or call_later,
 * since both need its handle.
 */
#include "platform/win32/loop_window.h"

#include "platform/win32/text.h"

namespace velmora::platform::win32 {

Status LoopWindow::create() {
  return BaseWindow::create(L"VelmoraLoop", 0, 0, L"", Placement{}, HWND_MESSAGE);
}

Status LoopWindow::post(LoopMessage message) {
  if (!PostMessageW(hwnd(), static_cast<UINT>(message), 0, 0)) {
    return make_error("cannot post to the event loop: " + system_error_text(GetLastError()));
  }
  return {};
}

Status LoopWindow::call_later(UINT milliseconds, std::function<void()> task) {
  const UINT_PTR id = next_timer_++;
  if (SetTimer(hwnd(), id, milliseconds, nullptr) == 0) {
    return make_error("cannot set a timer: " + system_error_text(GetLastError()));
  }
  timers_.emplace(id, std::move(task));
  return {};
}

LRESULT LoopWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == static_cast<UINT>(LoopMessage::kReady)) {
    on_message_(LoopMessage::kReady);
    return 0;
  }
  if (message == WM_TIMER) {
    // One shot: the timer goes before its task runs.
    KillTimer(hwnd(), wparam);
    // KillTimer leaves a WM_TIMER that is already queued, so an id without a task is ignored.
    if (auto found = timers_.find(wparam); found != timers_.end()) {
      // Moved out and erased first, so the task may itself use call_later and change timers_.
      std::function<void()> task = std::move(found->second);
      timers_.erase(found);
      task();
    }
    return 0;
  }
  return BaseWindow::handle_message(message, wparam, lparam);
}

}  // namespace velmora::platform::win32
