/*
 * Turns a DPI into a scale, logical client sizes into physical pixels, and adds the frame last.
 */
#include "platform/win32/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace velmora::platform::win32 {

// A DPI of 0 falls back to 1.0, so sizes don't collapse to zero.
double scale_for_dpi(unsigned dpi) { return dpi == 0 ? 1.0 : dpi / 96.0; }

int to_physical(double logical, double scale) {
  return static_cast<int>(std::lround(logical * scale));
}

PixelSize outer_size(PixelSize client, const FrameInsets& frame) {
  return {client.width + frame.left + frame.right, client.height + frame.top + frame.bottom};
}

PixelRect centred_in(const PixelRect& work_area, PixelSize outer) {
  // 1200 wide in a 1000 area gives -100, raised to 0.
  const int left = work_area.left + std::max(0, (work_area.width() - outer.width) / 2);
  const int top = work_area.top + std::max(0, (work_area.height() - outer.height) / 2);
  return {left, top, left + outer.width, top + outer.height};
}

// The frame is already physical, so it stays unscaled: 400 at 1.5 plus 16 is 616.
int outer_extent(double logical, double scale, int frame) {
  return to_physical(logical, scale) + frame;
}

}  // namespace velmora::platform::win32
