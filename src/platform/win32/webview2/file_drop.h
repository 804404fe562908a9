// The drop target that takes file drags over the web view's windows away
// from the engine and reports them as the core's drag events. Only lists
// of files in the system's file-drop format are taken; other drags are
// refused and not reported.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velmora::platform::win32::wv2 {

// Ends through Release, which deletes the final class itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileDropTarget final : public IDropTarget {
 public:
  // Positions are reported relative to `window`'s client area.
  FileDropTarget(HWND window, std::function<void(const DragEvent&)> on_drag);
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

 private:
  ~FileDropTarget() = default;
  void report(DragEventKind kind, std::vector<std::string> paths, POINTL point);

  std::atomic<ULONG> references_{1};
  HWND window_;
  std::function<void(const DragEvent&)> on_drag_;
  bool taking_ = false;  // the drag in progress carries files
};
#pragma GCC diagnostic pop

// The file paths of a data object in the file-drop format; none when it
// has no such format.
std::vector<std::string> dropped_files(IDataObject* data);

}  // namespace velmora::platform::win32::wv2
