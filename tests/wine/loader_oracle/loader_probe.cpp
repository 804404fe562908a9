// One case of the loader comparison, in one process: sets the registry as
// the case says, then asks the reference loader library (loaded from the
// path given, never linked) and then the program's own loader the same
// questions, and writes both answers as one JSON object.
//   loader_probe.exe <reference loader DLL> <case.json>
// The case: {"registry": [[root, key, value name, text or number], ...],
// "user_data_folder", "browser_arguments", "language", "marks": the file the
// stand-in engine logs to, where each loader's turn is marked, "output": the
// file the answers are written to}. Roots:
// HKLM32 and HKLM64 (the machine's 32- and 64-bit views) and HKCU.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/win32/runtime_detection.h"
#include "platform/win32/text.h"
#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/environment_options.h"
#include "platform/win32/webview2/environment_start.h"

namespace {

using nlohmann::json;
using velmora::platform::win32::to_utf8;
using velmora::platform::win32::to_wide;
namespace win32 = velmora::platform::win32;
namespace wv2 = velmora::platform::win32::wv2;

using GetVersionString = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using CreateWithOptions =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, wv2::ICoreWebView2EnvironmentOptions*,
                             wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// How long a completion handler is waited for.
constexpr DWORD kHandlerWaitMs = 10000;

std::string hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

struct Root {
  HKEY key;
  REGSAM view;
};

Root root_named(const std::string& name) {
  if (name == "HKLM32") return {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
  if (name == "HKLM64") return {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
  return {HKEY_CURRENT_USER, 0};
}

void delete_tree(Root root, const wchar_t* parent, const wchar_t* child) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root.key, parent, 0, KEY_ALL_ACCESS | root.view, &opened) == ERROR_SUCCESS) {
    RegDeleteTreeW(opened, child);
    RegDeleteKeyExW(opened, child, root.view, 0);
    RegCloseKey(opened);
  }
}

// Every key either loader reads is removed, in every view, before a case.
void clear_registry() {
  for (const char* name : {"HKLM32", "HKLM64", "HKCU"}) {
    const Root root = root_named(name);
    delete_tree(root, L"Software\\Microsoft", L"EdgeUpdate");
    delete_tree(root, L"Software\\Policies\\Microsoft", L"Edge");
    delete_tree(root, L"Software\\Policies\\Microsoft", L"EmbeddedBrowserWebView");
  }
}

bool set_value(const json& entry) {
  const Root root = root_named(entry.at(0).get<std::string>());
  HKEY created = nullptr;
  if (RegCreateKeyExW(root.key, to_wide(entry.at(1).get<std::string>()).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | root.view, nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring name = to_wide(entry.at(2).get<std::string>());
  LSTATUS status = ERROR_SUCCESS;
  if (entry.at(3).is_number()) {
    const DWORD number = entry.at(3).get<DWORD>();
    status = RegSetValueExW(created, name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&number), sizeof(number));
  } else {
    const std::wstring text = to_wide(entry.at(3).get<std::string>());
    status = RegSetValueExW(created, name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(created);
  return status == ERROR_SUCCESS;
}

void mark(const std::string& marks, const std::string& turn) {
  if (marks.empty()) return;
  std::ofstream(marks, std::ios::app) << json{{"turn", turn}}.dump() << "\n";
}

// What a completion handler was given, once it was called.
struct Completion {
  bool called = false;
  HRESULT code = E_PENDING;
  bool environment = false;
};

wv2::ComPtr<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler_for(
    Completion& completion) {
  return wv2::make_handler<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                           wv2::ICoreWebView2Environment*>(
      [&completion](HRESULT code, wv2::ICoreWebView2Environment* environment) {
        completion.called = true;
        completion.code = code;
        completion.environment = environment != nullptr;
        return S_OK;
      });
}

void wait_for(const Completion& completion) {
  const ULONGLONG end = GetTickCount64() + kHandlerWaitMs;
  while (!completion.called && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

json completion_json(HRESULT started, const Completion& completion) {
  return {{"create", hex(started)},
          {"handler_called", completion.called},
          {"handler_code", completion.called ? json(hex(completion.code)) : json(nullptr)},
          {"environment", completion.environment}};
}

json reference_loader(const std::wstring& path, const json& input) {
  HMODULE loader = LoadLibraryW(path.c_str());
  if (loader == nullptr) return {{"error", "cannot load the reference loader"}};
  auto version_of = reinterpret_cast<GetVersionString>(reinterpret_cast<void*>(
      GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  auto create = reinterpret_cast<CreateWithOptions>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (version_of == nullptr || create == nullptr) return {{"error", "missing exports"}};
  json result;
  LPWSTR version = nullptr;
  result["version_code"] = hex(version_of(nullptr, &version));
  result["version"] = version == nullptr ? json(nullptr) : json(to_utf8(version));
  if (version != nullptr) CoTaskMemFree(version);
  // The options object and the folder the program would give.
  auto options = wv2::EnvironmentOptions::make(to_wide(input.value("browser_arguments", "")),
                                               to_wide(input.value("language", "")));
  const std::wstring user_data = to_wide(input.value("user_data_folder", ""));
  Completion completion;
  auto handler = handler_for(completion);
  const HRESULT started = create(nullptr, user_data.c_str(), options.get(), handler.get());
  if (SUCCEEDED(started)) wait_for(completion);
  result.update(completion_json(started, completion));
  return result;
}

json own_loader(const json& input) {
  json result;
  const win32::Win32LoaderSystem system;
  // The program's start-up check: without a runtime it shows the
  // missing-runtime dialog.
  result["installed"] = win32::engine_runtime_installed();
  const auto runtime = win32::find_engine_runtime(system, win32::read_overrides(system));
  result["library"] = runtime ? json(runtime->engine_library) : json(nullptr);
  result["runtime_type"] = runtime ? json(runtime->runtime_type) : json(nullptr);
  auto engine = win32::load_engine();
  if (!engine) {
    result["load_error"] = engine.error().message;
    return result;
  }
  velmora::platform::EngineOptions options;
  options.profile_folder = to_wide(input.value("user_data_folder", ""));
  options.browser_arguments = input.value("browser_arguments", "");
  options.language = input.value("language", "");
  Completion completion;
  auto handler = handler_for(completion);
  const HRESULT started = wv2::start_environment(*engine, options, handler.get());
  if (SUCCEEDED(started)) wait_for(completion);
  result.update(completion_json(started, completion));
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: loader_probe.exe <reference loader DLL> <case.json>\n", stderr);
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  const json input =
      json::parse(std::string(std::istreambuf_iterator<char>(file), {}), nullptr, false);
  if (input.is_discarded()) {
    std::fputs("the case is not JSON\n", stderr);
    return 2;
  }
  clear_registry();
  for (const json& entry : input.value("registry", json::array())) {
    if (!set_value(entry)) {
      std::fprintf(stderr, "cannot set %s\n", entry.dump().c_str());
      return 2;
    }
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const std::string marks = input.value("marks", "");
  json output;
  mark(marks, "reference");
  output["reference"] = reference_loader(argv[1], input);
  mark(marks, "own");
  output["own"] = own_loader(input);
  std::ofstream(to_wide(input.value("output", "")).c_str(), std::ios::binary) << output.dump();
  // The stand-in engine's objects may still hold the apartment; the
  // process ends here.
  ExitProcess(0);
}
