/*
 * Reads file paths out of a drag's data object and turns the OLE drop callbacks into drag events.
 * DragEnter takes the drag if dropped_files finds a path and records that in taking_. DragOver,
 * DragLeave and Drop act on that flag without deciding again, and the last two clear it.
 */
#include "platform/win32/webview2/file_drop.h"

#include <shellapi.h>

#include "platform/win32/text.h"

namespace velmora::platform::win32::wv2 {
namespace {

// Global memory is the one medium asked for, which is why dropped_files can read medium.hGlobal.
FORMATETC file_drop_format() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

}  // namespace

std::vector<std::string> dropped_files(IDataObject* data) {
  std::vector<std::string> paths;
  FORMATETC format = file_drop_format();
  STGMEDIUM medium{};
  if (data == nullptr || FAILED(data->GetData(&format, &medium))) return paths;
  if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
      // The length query leaves out the terminator, so one character is added for it and resize
      // cuts it off again: C:\a.txt reports 8, gets a buffer of 9 and ends at 8.
      std::wstring path(DragQueryFileW(drop, index, nullptr, 0) + 1, L'\0');
      path.resize(DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size())));
      paths.push_back(to_utf8(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  // Runs even when the lock failed, because a successful GetData leaves the medium for the caller
  // to free.
  ReleaseStgMedium(&medium);
  return paths;
}

FileDropTarget::FileDropTarget(HWND window, std::function<void(const DragEvent&)> on_drag)
    : window_(window), on_drag_(std::move(on_drag)) {}

HRESULT FileDropTarget::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG FileDropTarget::AddRef() { return ++references_; }

ULONG FileDropTarget::Release() {
  // The count is kept in a local because the member is gone after the delete.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD /*keys*/, POINTL point, DWORD* effect) {
  auto paths = dropped_files(data);
  taking_ = !paths.empty();
  if (effect != nullptr) *effect = taking_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (taking_) report(DragEventKind::kEnter, std::move(paths), point);
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD /*keys*/, POINTL point, DWORD* effect) {
  if (effect != nullptr) *effect = taking_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  if (taking_) report(DragEventKind::kOver, {}, point);
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  // OLE passes no point on leaving, so the position in this event says nothing about the pointer.
  if (taking_) report(DragEventKind::kLeave, {}, POINTL{0, 0});
  taking_ = false;
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD /*keys*/, POINTL point, DWORD* effect) {
  if (effect != nullptr) *effect = taking_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  // DragEnter moved its paths into its own event, so they are read again here.
  if (taking_) report(DragEventKind::kDrop, dropped_files(data), point);
  taking_ = false;
  return S_OK;
}

void FileDropTarget::report(DragEventKind kind, std::vector<std::string> paths, POINTL point) {
  // OLE gives screen coordinates: with the client area's corner at (100, 50), the point (130, 90)
  // is reported as (30, 40).
  POINT client{point.x, point.y};
  ScreenToClient(window_, &client);
  if (on_drag_)
    on_drag_(DragEvent{kind, std::move(paths), static_cast<double>(client.x),
                       static_cast<double>(client.y)});
}

}  // namespace velmora::platform::win32::wv2
