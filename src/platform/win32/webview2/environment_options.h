// The options object the engine's environment is created with: the
// argument text and the language the core decided. The object answers only
// for the options interface itself; the engine treats every other option
// as unset.
#pragma once

#include <string>

#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::platform::win32::wv2 {

class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  static ComPtr<ICoreWebView2EnvironmentOptions> make(std::wstring browser_arguments,
                                                      std::wstring language);

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

 private:
  EnvironmentOptions(std::wstring browser_arguments, std::wstring language);

  std::wstring browser_arguments_;
  std::wstring language_;
  // The oldest runtime with the interfaces the client declares.
  std::wstring target_version_ = L"86.0.616.0";
  BOOL single_sign_on_ = FALSE;
};

}  // namespace velmora::platform::win32::wv2
