// The error dialog as a task dialog.
#pragma once

#include "platform/platform.h"

namespace velmora::platform::win32 {

// Shows the dialog without owner, titled as given, with the error icon, one
// OK button and its link live; a click on the link opens it with the
// default handler and leaves the dialog open. Returns when the user closed
// the dialog (OK, Esc or the close button).
Status show_task_dialog(const ErrorDialog& dialog);

}  // namespace velmora::platform::win32
