// Owners of Windows handles and system allocations: each releases what it
// holds with the call that belongs to its kind, once.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace velmora::platform::win32 {

template <typename Handle, auto Release>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Release(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;
using UniqueKey = UniqueHandle<HKEY, &RegCloseKey>;

// Memory the system handed out with CoTaskMemAlloc.
template <typename T>
using UniqueCoTaskMemory = UniqueHandle<T*, &CoTaskMemFree>;

}  // namespace velmora::platform::win32
