// Making the stand-in engine's reference-counted objects and handing them
// out through [out] parameters, and the event arguments both of its modes
// raise.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::standin {

template <class T, class... Arguments>
platform::win32::wv2::ComPtr<T> make(Arguments&&... arguments) {
  platform::win32::wv2::ComPtr<T> held;
  *held.put() = new T(std::forward<Arguments>(arguments)...);
  return held;
}

// Hands `object` out through an [out] parameter, with a reference of its own.
template <class T, class Interface>
HRESULT give(const platform::win32::wv2::ComPtr<T>& object, Interface** out) {
  *out = object.get();
  (*out)->AddRef();
  return S_OK;
}

// ProcessFailed's arguments: the failed process's kind, all the first
// version of the interface has.
class ProcessFailedArgs final : public platform::win32::wv2::ComObject<
                                    platform::win32::wv2::ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE
  get_ProcessFailedKind(platform::win32::wv2::COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = static_cast<platform::win32::wv2::COREWEBVIEW2_PROCESS_FAILED_KIND>(kind_);
    return S_OK;
  }

 private:
  int kind_;
};

}  // namespace velmora::standin
