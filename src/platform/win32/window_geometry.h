// Where a top-level window goes and how large it is, in physical pixels:
// plain arithmetic on what the system reports, kept apart from the calls
// that fetch those values so that it can be checked anywhere.
#pragma once

namespace velmora::platform::win32 {

struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// How far the frame reaches beyond the client area on each side, as the
// system computes it for a style and DPI.
struct FrameInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A display's scale factor from its DPI; 96 DPI is 100 %.
double scale_for_dpi(unsigned dpi);

// Logical pixels times the scale, rounded to whole pixels.
int to_physical(double logical, double scale);

// The outer size of a window whose client area is `client`.
PixelSize outer_size(PixelSize client, const FrameInsets& frame);

// A window of `outer` size centred on `work_area`. A window larger than the
// work area keeps its top-left corner inside it, so that its title bar can
// still be reached.
PixelRect centred_in(const PixelRect& work_area, PixelSize outer);

// One outer extent (width or height) of a window whose client extent is
// `logical` pixels, for the size limits the user drags against; `frame` is
// what the frame adds on that axis.
int outer_extent(double logical, double scale, int frame);

}  // namespace velmora::platform::win32
