// The few COM helpers the engine binding needs: an owning interface
// pointer, a reference-counted object of one interface, and a handler
// object whose Invoke calls a function.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace velmora::platform::win32::wv2 {

// Holds one reference to an interface.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // Takes a reference of its own.
  explicit ComPtr(Interface* pointer) : pointer_(pointer) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For [out] parameters: the callee's reference becomes this one.
  Interface** put() {
    reset();
    return &pointer_;
  }
  // The interface `Other` of the same object, or null when it has none.
  template <typename Other>
  ComPtr<Other> query() const {
    ComPtr<Other> other;
    if (pointer_ == nullptr ||
        FAILED(pointer_->QueryInterface(Other::kIid, reinterpret_cast<void**>(other.put())))) {
      return nullptr;
    }
    return other;
  }

 private:
  Interface* pointer_ = nullptr;
};

// A COM object with one interface besides IUnknown; made with `new`, gone
// with its last Release (so the interface's lack of a virtual destructor
// does not matter: its own destructor is virtual).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <typename Interface>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || answers(iid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  // Objects that also answer for the interfaces their interface extends
  // name them here.
  virtual bool answers(REFIID iid) const { return IsEqualIID(iid, Interface::kIid); }

 private:
  std::atomic<ULONG> references_{1};
};
#pragma GCC diagnostic pop

// A handler object: its Invoke(arguments...) calls `function`.
template <typename Interface, typename... Arguments>
class Handler final : public ComObject<Interface> {
 public:
  explicit Handler(std::function<HRESULT(Arguments...)> function)
      : function_(std::move(function)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
    return function_(arguments...);
  }

 private:
  std::function<HRESULT(Arguments...)> function_;
};

// A new handler, held by the returned pointer alone.
template <typename Interface, typename... Arguments, typename Function>
ComPtr<Interface> make_handler(Function function) {
  ComPtr<Interface> held;
  *held.put() = new Handler<Interface, Arguments...>(std::move(function));
  return held;
}

// A text the engine handed over (LPWSTR out-parameter), as UTF-16, freed.
std::wstring take_co_task_text(LPWSTR text);

// A copy of `text` the receiver frees with CoTaskMemFree; null on failure.
LPWSTR co_task_copy(const std::wstring& text);

}  // namespace velmora::platform::win32::wv2
