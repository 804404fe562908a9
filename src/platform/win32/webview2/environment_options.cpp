/*
 * Keeps four environment settings in a COM object and hands them out through getter and setter
 * pairs. The text getters share give_text, which copies a member into memory the caller then owns.
 * The text setters share keep_text, which overwrites the member.
 */
#include "platform/win32/webview2/environment_options.h"

namespace velmora::platform::win32::wv2 {
namespace {

// A getter's answer: a fresh copy the engine frees, or null for an unset
// (empty) text.
HRESULT give_text(const std::wstring& text, LPWSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  if (text.empty()) return S_OK;
  *value = co_task_copy(text);
  // The empty case has already returned, so a null copy here is reported as a failed allocation.
  return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Null is stored as empty text, which give_text later answers as null, so putting null returns a
// setting to unset. The text is copied, so the caller's buffer need not outlive the call.
HRESULT keep_text(LPCWSTR given, std::wstring& kept) {
  kept = given != nullptr ? given : L"";
  return S_OK;
}

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> EnvironmentOptions::make(std::wstring browser_arguments,
                                                                 std::wstring language) {
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  *options.put() = new EnvironmentOptions(std::move(browser_arguments), std::move(language));
  return options;
}

EnvironmentOptions::EnvironmentOptions(std::wstring browser_arguments, std::wstring language)
    : browser_arguments_(std::move(browser_arguments)), language_(std::move(language)) {}

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return give_text(browser_arguments_, value);
}
HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  return keep_text(value, browser_arguments_);
}
HRESULT EnvironmentOptions::get_Language(LPWSTR* value) { return give_text(language_, value); }
HRESULT EnvironmentOptions::put_Language(LPCWSTR value) { return keep_text(value, language_); }
HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  return give_text(target_version_, value);
}
HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  return keep_text(value, target_version_);
}
HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  if (allow == nullptr) return E_POINTER;
  *allow = single_sign_on_;
  return S_OK;
}
HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  single_sign_on_ = allow;
  return S_OK;
}

}  // namespace velmora::platform::win32::wv2
