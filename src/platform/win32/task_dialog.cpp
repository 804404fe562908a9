#include "platform/win32/task_dialog.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/win32/shell_open.h"
#include "platform/win32/task_dialog_text.h"
#include "platform/win32/text.h"

namespace velmora::platform::win32 {
namespace {

HRESULT CALLBACK on_dialog_notification(HWND /*dialog*/, UINT notification, WPARAM /*wparam*/,
                                        LPARAM lparam, LONG_PTR /*data*/) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    // The link's HREF; a failure to open it leaves nothing to tell but the
    // dialog itself, which stays.
    (void)shell_open(reinterpret_cast<const wchar_t*>(lparam));
  }
  // S_OK keeps the dialog open; only its buttons close it.
  return S_OK;
}

}  // namespace

Status show_task_dialog(const ErrorDialog& dialog) {
  const std::wstring title = to_wide(dialog.title);
  const std::wstring content = to_wide(task_dialog_content(dialog));
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = nullptr;
  // Esc and the close button cancel it like OK.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  config.pfCallback = on_dialog_notification;
  int button = 0;
  // Needs version 6 of the common controls, which the manifest binds.
  if (const HRESULT shown = TaskDialogIndirect(&config, &button, nullptr, nullptr); FAILED(shown)) {
    return make_error("cannot show the error dialog: " +
                      system_error_text(static_cast<DWORD>(shown)));
  }
  return {};
}

}  // namespace velmora::platform::win32
