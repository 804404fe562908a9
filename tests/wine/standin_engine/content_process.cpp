// The stand-in engine's content process: as the engine draws its pages in
// a process apart from the program's, this program makes a window of its
// own process inside the host window it is given, with a drop target of
// its own, and serves it until the window goes.
//   EngineContent.exe <host window> <x> <y> <width> <height>
// Drops from outside are taken, as the engine takes them, unless the host
// window carries the property kAllowExternalDropProperty with the value 1,
// which the stand-in sets for put_AllowExternalDrop(FALSE). Its events go
// to the stand-in's log, VELMORA_STANDIN_LOG.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "ole_object.h"

namespace {

using nlohmann::json;

constexpr wchar_t kContentClass[] = L"VelmoraStandInContent";
constexpr wchar_t kAllowExternalDropProperty[] = L"VelmoraStandInAllowExternalDrop";

HWND host = nullptr;

void log(const json& entry) {
  const char* path = std::getenv("VELMORA_STANDIN_LOG");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "ab")) {
    const std::string line = entry.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

bool external_drops_allowed() {
  return reinterpret_cast<INT_PTR>(GetPropW(host, kAllowExternalDropProperty)) != 1;
}

class ContentDropTarget final : public velmora::standin::OleObject<IDropTarget, IID_IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    log({{"event", "content-drop-target"},
         {"call", "DragEnter"},
         {"allowed", external_drops_allowed()}});
    *effect = external_drops_allowed() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = external_drops_allowed() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    if (!external_drops_allowed()) {
      *effect = DROPEFFECT_NONE;
      log({{"event", "content-drop-target"}, {"call", "Drop"}, {"refused", true}});
      return S_OK;
    }
    // The engine would open the file in the page.
    log({{"event", "engine-drop-target"}, {"call", "Drop"}, {"process", "content"}});
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
};

LRESULT CALLBACK content_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      RevokeDragDrop(window);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) return 2;
  host = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(argv[1], nullptr, 10)));
  if (FAILED(OleInitialize(nullptr))) return 3;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = content_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kContentClass;
  RegisterClassW(&window_class);
  HWND window = CreateWindowW(kContentClass, L"stand-in engine content", WS_CHILD | WS_VISIBLE,
                              _wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), host,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    log({{"event", "content-window"}, {"created", false}});
    return 4;
  }
  auto* target = new ContentDropTarget();
  const HRESULT registered = RegisterDragDrop(window, target);
  target->Release();
  log({{"event", "content-window"},
       {"created", true},
       {"process", GetCurrentProcessId()},
       {"drop_target", SUCCEEDED(registered)}});
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  OleUninitialize();
  return 0;
}
