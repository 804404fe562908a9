#include "platform/os/thread.h"

#include <windows.h>

#include <string>

#include "platform/win32/system_library.h"
#include "platform/win32/text.h"

namespace velmora::platform {
namespace {

struct ThreadStart {
  std::function<void()> work;
  std::wstring name;
};

DWORD WINAPI thread_main(void* argument) {
  auto* start = static_cast<ThreadStart*>(argument);
  // Thread names came with Windows 10 1607; older systems run it unnamed.
  using SetThreadDescriptionFunction = HRESULT WINAPI(HANDLE, PCWSTR);
  static auto* const describe =
      win32::system_function<SetThreadDescriptionFunction>(L"kernel32.dll", "SetThreadDescription");
  if (describe != nullptr) describe(GetCurrentThread(), start->name.c_str());
  start->work();
  return 0;
}

}  // namespace

Status run_on_thread_and_join(std::string_view name, std::size_t stack_size,
                              std::function<void()> work) {
  ThreadStart start{std::move(work), win32::to_wide(name)};
  // The size is the stack's reservation, not only its first commit, so the
  // thread can really grow that far.
  HANDLE thread = CreateThread(nullptr, stack_size, thread_main, &start,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return make_error(win32::system_error_text(GetLastError()));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace velmora::platform
