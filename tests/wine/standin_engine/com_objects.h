// Making the stand-in engine's reference-counted objects and handing them
// out through [out] parameters.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/win32/webview2/com.h"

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

}  // namespace velmora::standin
