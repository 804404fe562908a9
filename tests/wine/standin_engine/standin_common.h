// What the stand-in engine's two modes share: the log both write, the one
// answer to calls neither implements, and the objects that behave the same
// in both.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "com_objects.h"
#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::standin {

using namespace platform::win32::wv2;  // NOLINT(google-build-using-namespace)

std::string environment_variable(const char* name);

// The mode a log line comes from: the DevTools mode marks its lines and,
// with no log file named, writes them to the standard error.
enum class LogMode { strict, devtools };

// The mode this process runs in: DevTools where VELMORA_STANDIN_DEVTOOLS
// names a browser's endpoint.
LogMode process_mode();

// Appends `entry` as one JSON line to the file VELMORA_STANDIN_LOG names.
void write_log(nlohmann::json entry, LogMode mode);

// A method neither mode implements: logged, and answered E_NOTIMPL.
HRESULT not_implemented(const char* method);

// ---- every method of every interface, answering E_NOTIMPL ------------------

#include "interface_stubs.inc"

// UTF-8 of a text the client passed, empty for none.
std::string text_of(LPCWSTR text);

bool any_of_iids(REFIID iid, std::initializer_list<const IID*> known);

// Each object answers for every version of its interface up to the one it
// implements, since each version extends the one before it.
bool is_settings_version(REFIID iid);     // ICoreWebView2Settings to 9
bool is_environment_version(REFIID iid);  // ICoreWebView2Environment to 10

// Runs `work` from the message loop, as the engine's completions come.
void later(std::function<void()> work);

// The message-only window later() posts to.
HWND later_window();

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// An event's add_ method: keeps `handler` in `slot`, and `value` is the
// registration's token.
template <class Handler>
HRESULT keep_handler(ComPtr<Handler>& slot, Handler* handler, EventRegistrationToken* token,
                     INT64 value) {
  slot = ComPtr<Handler>(handler);
  token->value = value;
  return S_OK;
}

class HeaderIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator_Stub<
                                 ICoreWebView2HttpHeadersCollectionIterator>> {
 public:
  explicit HeaderIterator(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override;
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override;

 private:
  HeaderList headers_;
  std::size_t index_ = 0;
};

class RequestHeaders final
    : public ComObject<ICoreWebView2HttpRequestHeaders_Stub<ICoreWebView2HttpRequestHeaders>> {
 public:
  explicit RequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** out) override {
    return give(make<HeaderIterator>(headers_), out);
  }

 private:
  HeaderList headers_;
};

// Runs `on_complete` at the first Complete.
class Deferral final : public ComObject<ICoreWebView2Deferral_Stub<ICoreWebView2Deferral>> {
 public:
  explicit Deferral(std::function<void()> on_complete) : on_complete_(std::move(on_complete)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (on_complete_) std::exchange(on_complete_, nullptr)();
    return S_OK;
  }

 private:
  std::function<void()> on_complete_;
};

class ContentLoadingArgs final
    : public ComObject<
          ICoreWebView2ContentLoadingEventArgs_Stub<ICoreWebView2ContentLoadingEventArgs>> {
 public:
  explicit ContentLoadingArgs(UINT64 navigation) : navigation_(navigation) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override;

 private:
  UINT64 navigation_;
};

// A frame's creation, for either the web view's event or its parent
// frame's.
class FrameCreatedArgs final
    : public ComObject<
          ICoreWebView2FrameCreatedEventArgs_Stub<ICoreWebView2FrameCreatedEventArgs>> {
 public:
  explicit FrameCreatedArgs(ICoreWebView2Frame* frame) : frame_(frame) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override;

 private:
  ComPtr<ICoreWebView2Frame> frame_;
};

// A response the client made, as each mode reads it back.
class Response final
    : public ComObject<ICoreWebView2WebResourceResponse_Stub<ICoreWebView2WebResourceResponse>> {
 public:
  Response(IStream* content, int status, LPCWSTR reason, LPCWSTR headers)
      : content_(content),
        status_(status),
        reason_(text_of(reason)),
        header_text_(text_of(headers)) {}
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  // The headers as the client wrote them: "Name: value" lines, CRLF apart.
  const std::string& header_text() const { return header_text_; }
  HeaderList headers() const;
  // The value of header `name` (any case), or empty.
  std::string header(const std::string& name) const;
  // The content stream's bytes from its start; empty for none.
  std::string body() const;

 private:
  ComPtr<IStream> content_;
  int status_;
  std::string reason_;
  std::string header_text_;
};

}  // namespace velmora::standin
