#include "standin_common.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/win32/text.h"

namespace velmora::standin {

using nlohmann::json;
using platform::win32::to_utf8;
using platform::win32::to_wide;

// Unset and set to nothing look the same to callers: both give an empty string.
std::string environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

LogMode process_mode() {
  return environment_variable("VELMORA_STANDIN_DEVTOOLS").empty() ? LogMode::strict
                                                                  : LogMode::devtools;
}

void write_log(json entry, LogMode mode) {
  // Opened once, for appending, so entries of earlier runs stay. Changing the variable after the
  // first entry has no effect.
  static std::FILE* file = [] {
    const std::string path = environment_variable("VELMORA_STANDIN_LOG");
    return path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
  }();
  if (mode == LogMode::devtools) entry["mode"] = "devtools";
  // The replace handler matters because dump would otherwise throw on text that is not valid
  // UTF-8.
  const std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  if (file == nullptr) {
    // With no log file, devtools mode still shows its entries on stderr, while strict mode drops
    // them.
    if (mode == LogMode::devtools) std::fputs(line.c_str(), stderr);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), file);
  // Flushed per entry, so that a reader sees it at once and a process that ends abruptly keeps its
  // last calls.
  std::fflush(file);
}

HRESULT not_implemented(const char* method) {
  write_log({{"call", method}, {"implemented", false}}, process_mode());
  return E_NOTIMPL;
}

std::string text_of(LPCWSTR text) { return text == nullptr ? std::string() : to_utf8(text); }

bool any_of_iids(REFIID iid, std::initializer_list<const IID*> known) {
  for (const IID* one : known) {
    if (IsEqualIID(iid, *one)) return true;
  }
  return false;
}

// An interface id absent from the list gives false, so a further version is recognised only once
// it is added here.
bool is_settings_version(REFIID iid) {
  return any_of_iids(iid, {&ICoreWebView2Settings::kIid, &ICoreWebView2Settings2::kIid,
                           &ICoreWebView2Settings3::kIid, &ICoreWebView2Settings4::kIid,
                           &ICoreWebView2Settings5::kIid, &ICoreWebView2Settings6::kIid,
                           &ICoreWebView2Settings7::kIid, &ICoreWebView2Settings8::kIid,
                           &ICoreWebView2Settings9::kIid});
}

bool is_environment_version(REFIID iid) {
  return any_of_iids(iid, {&ICoreWebView2Environment::kIid, &ICoreWebView2Environment2::kIid,
                           &ICoreWebView2Environment3::kIid, &ICoreWebView2Environment4::kIid,
                           &ICoreWebView2Environment5::kIid, &ICoreWebView2Environment6::kIid,
                           &ICoreWebView2Environment7::kIid, &ICoreWebView2Environment8::kIid,
                           &ICoreWebView2Environment9::kIid, &ICoreWebView2Environment10::kIid});
}

namespace {

constexpr UINT kRunLater = WM_APP + 1;

LRESULT CALLBACK later_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunLater) return DefWindowProcW(window, message, wparam, lparam);
  // Takes back ownership of the function that later() allocated, and frees it after the call.
  std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
  (*work)();
  return 0;
}

std::string lower(std::string text) {
  // The cast is needed because tolower is undefined for negative values, which a plain char above
  // 0x7f may have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Created on first use, and its messages are dispatched by the thread that made that first call.
// That thread must pump messages, or posted work never runs.
HWND later_window() {
  static HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = later_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VelmoraStandInLater";
    RegisterClassW(&window_class);
    return CreateWindowW(window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

// Returns before the work is done, whichever thread calls it. The work must not hold references to
// the caller's locals.
void later(std::function<void()> work) {
  PostMessageW(later_window(), kRunLater, 0,
               reinterpret_cast<LPARAM>(new std::function<void()>(std::move(work))));
}

HRESULT STDMETHODCALLTYPE HeaderIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) {
  // An index equal to the size means past the end. The out pointers are then left untouched.
  if (index_ >= headers_.size()) return E_FAIL;
  *name = co_task_copy(to_wide(headers_[index_].first));
  *value = co_task_copy(to_wide(headers_[index_].second));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HeaderIterator::get_HasCurrentHeader(BOOL* has) {
  *has = index_ < headers_.size();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HeaderIterator::MoveNext(BOOL* has) {
  // Stops at the end, so further calls keep answering FALSE.
  if (index_ < headers_.size()) ++index_;
  *has = index_ < headers_.size();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ContentLoadingArgs::get_IsErrorPage(BOOL* value) {
  *value = FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ContentLoadingArgs::get_NavigationId(UINT64* value) {
  *value = navigation_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FrameCreatedArgs::get_Frame(ICoreWebView2Frame** frame) {
  return give(frame_, frame);
}

// Parses "A: 1\r\nB:2" into A with "1" and B with "2". Repeated names are kept in order, and a
// line without a colon is skipped.
HeaderList Response::headers() const {
  HeaderList headers;
  std::size_t start = 0;
  while (start < header_text_.size()) {
    std::size_t end = header_text_.find("\r\n", start);
    if (end == std::string::npos) end = header_text_.size();
    const std::string line = header_text_.substr(start, end - start);
    if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      // For a value of spaces alone the search gives npos, and the erase then empties it.
      value.erase(0, value.find_first_not_of(' '));
      headers.emplace_back(line.substr(0, colon), value);
    }
    start = end + 2;
  }
  return headers;
}

// Names match in any letter case and the first match wins. A missing header and an empty one both
// give an empty string.
std::string Response::header(const std::string& name) const {
  for (const auto& [given, value] : headers()) {
    if (lower(given) == lower(name)) return value;
  }
  return {};
}

std::string Response::body() const {
  std::string bytes;
  if (!content_) return bytes;
  LARGE_INTEGER start{};
  // Rewinds first, since an earlier read leaves the stream at its end and a second call would find
  // nothing.
  content_->Seek(start, STREAM_SEEK_SET, nullptr);
  char chunk[4096];
  ULONG read = 0;
  while (SUCCEEDED(content_->Read(chunk, sizeof chunk, &read)) && read > 0) {
    bytes.append(chunk, read);
  }
  return bytes;
}

}  // namespace velmora::standin
