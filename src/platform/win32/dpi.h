// Display scaling: the process's DPI awareness and the DPI of monitors and
// windows. Each call uses the newest system function there is and falls
// back to the older one on systems without it.
#pragma once

#include <windows.h>

#include "platform/win32/window_geometry.h"

namespace velmora::platform::win32 {

// Declares the process DPI aware, before it makes any window: per-monitor
// version 2, else per-monitor, else system aware. The manifest declares no
// awareness, so this is the one place that does.
void declare_dpi_awareness();

unsigned monitor_dpi(HMONITOR monitor);
unsigned window_dpi(HWND window);

// The frame around the client area of a window with these styles at `dpi`.
FrameInsets frame_insets(DWORD style, DWORD extended_style, unsigned dpi);

}  // namespace velmora::platform::win32
