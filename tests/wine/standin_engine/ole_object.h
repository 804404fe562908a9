// A reference-counted object of one of the system's OLE interfaces, which
// carry no kIid: for the stand-in engine and its content process.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace velmora::standin {

template <class Interface, const IID& kId>
class OleObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kId)) {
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
  virtual ~OleObject() = default;

 private:
  ULONG references_ = 1;
};

}  // namespace velmora::standin
