// The error dialog's text in the task dialog's own form: its link written
// in the dialog's link markup, so that the dialog shows it live.
#pragma once

#include <string>

#include "platform/platform.h"

namespace velmora::platform::win32 {

// The first occurrence of the link placeholder becomes
// <A HREF="link_url">placeholder</A>; the rest of the text stays as it is.
std::string task_dialog_content(const ErrorDialog& dialog);

}  // namespace velmora::platform::win32
