// The Win32 backend's plain translations: window sizes and places for a
// monitor's scale, the icon's bitmaps and the dialog's link markup. Built
// and run everywhere.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/win32/icon_bitmaps.h"
#include "platform/win32/task_dialog_text.h"
#include "platform/win32/window_geometry.h"
#include "shell/engine/engine_environment.h"

namespace velmora::platform::win32 {
namespace {

TEST(WindowGeometry, LogicalPixelsTimesTheMonitorsScale) {
  struct Case {
    unsigned dpi;
    double logical;
    int physical;
  };
  // 96 DPI is a scale of 1, so 800 logical pixels at 144 DPI give 800 x 1.5 = 1200.
  const Case cases[] = {
      {96, 1200, 1200}, {120, 1200, 1500}, {144, 800, 1200},
      {192, 375, 750},  {120, 375, 469},  // 468.75 rounds up
      {0, 800, 800},                      // a DPI the system could not tell counts as 100 %
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical(c.logical, scale_for_dpi(c.dpi)), c.physical)
        << c.logical << " at " << c.dpi << " DPI";
  }
}

TEST(WindowGeometry, CentresOnTheWorkArea) {
  struct Case {
    const char* what;
    PixelRect work_area;
    PixelSize outer;
    PixelRect placed;
  };
  // Rectangles are left, top, right, bottom. In the first row the left edge is (1920 - 1216) / 2 =
  // 352 and the top is (1040 - 839) / 2 = 100.5, cut to 100. The work area's own origin is added,
  // which may be negative. An outer size too large for the area keeps its size and starts at the
  // area's corner, so the title bar stays reachable.
  const Case cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1040}, {1216, 839}, {352, 100, 1568, 939}},
      {"taskbar on the left", {48, 0, 1920, 1080}, {1216, 839}, {376, 120, 1592, 959}},
      {"second monitor left of the first", {-1280, 0, 0, 984}, {800, 600}, {-1040, 192, -240, 792}},
      {"larger than the work area", {0, 0, 1024, 728}, {1216, 839}, {0, 0, 1216, 839}},
  };
  for (const auto& c : cases) EXPECT_EQ(centred_in(c.work_area, c.outer), c.placed) << c.what;
}

TEST(WindowGeometry, FrameAddsToTheClientSize) {
  // The frame is left, top, right, bottom: 1200 + 8 + 8 = 1216 and 800 + 31 + 8 = 839.
  EXPECT_EQ(outer_size({1200, 800}, {8, 31, 8, 8}), (PixelSize{1216, 839}));
  // The 375 x 600 minimum at 150 %: 562.5 rounds to 563.
  EXPECT_EQ(outer_extent(375, 1.5, 16), 579);
  // The frame's 39 pixels are already physical and are added after scaling: 600 x 1.5 + 39 = 939.
  EXPECT_EQ(outer_extent(600, 1.5, 39), 939);
}

TEST(IconBitmaps, ColourIsBlueGreenRedAlphaAndTheMaskMarksClearPixels) {
  // Two pixels: opaque (10, 20, 30) and fully clear (1, 2, 3).
  const std::array<std::uint8_t, 8> rgba = {10, 20, 30, 255, 1, 2, 3, 0};
  const auto bitmaps = icon_bitmaps({rgba, 2, 1});
  ASSERT_TRUE(bitmaps);
  // The clear pixel keeps its colour bytes, merely reordered; they are not zeroed.
  EXPECT_EQ(bitmaps->color, (std::vector<std::uint8_t>{30, 20, 10, 255, 3, 2, 1, 0}));
  // One row of one bit per pixel, padded to 16 bits; the second pixel is set.
  EXPECT_EQ(bitmaps->mask, (std::vector<std::uint8_t>{0x40, 0x00}));
}

TEST(IconBitmaps, PartlyClearPixelsKeepTheirStraightAlpha) {
  const std::array<std::uint8_t, 4> rgba = {200, 100, 50, 128};
  const auto bitmaps = icon_bitmaps({rgba, 1, 1});
  ASSERT_TRUE(bitmaps);
  // Multiplying by alpha would roughly halve the colours; they must come out whole.
  EXPECT_EQ(bitmaps->color, (std::vector<std::uint8_t>{50, 100, 200, 128}));
  // Half-clear is not clear: the mask bit stays unset and the alpha byte does the blending.
  EXPECT_EQ(bitmaps->mask, (std::vector<std::uint8_t>{0x00, 0x00}));
}

TEST(IconBitmaps, MaskRowsArePaddedTo16Bits) {
  // Every alpha is zero, so each pixel sets its bit, highest bit first; the 17th lands alone in
  // the third byte as 0x80.
  const std::vector<std::uint8_t> clear(17 * 2 * 4, 0);  // 17 x 2, all clear
  const auto bitmaps = icon_bitmaps({clear, 17, 2});
  ASSERT_TRUE(bitmaps);
  // 17 bits need 3 bytes, padded to 4 per row.
  EXPECT_EQ(bitmaps->mask,
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0x80, 0x00, 0xFF, 0xFF, 0x80, 0x00}));
}

TEST(IconBitmaps, PixelCountMustMatchTheSize) {
  // Twelve bytes are three pixels, while 2 x 2 needs sixteen bytes. A size of zero is refused as
  // well.
  const std::array<std::uint8_t, 12> rgba{};
  EXPECT_FALSE(icon_bitmaps({rgba, 2, 2}));
  EXPECT_FALSE(icon_bitmaps({rgba, 0, 0}));
}

TEST(TaskDialogText, MissingRuntimeTextWithItsLinkLive) {
  EXPECT_EQ(task_dialog_content(engine::missing_runtime_dialog(engine::EngineRuntime::kWebView2)),
            "Could not find the WebView2 Runtime.\n\n"
            "Make sure it is installed or download it from "
            "<A HREF=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
            "https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n\n"
            "You may have it installed on another user account, but it is not available for "
            "this one.\n");
}

TEST(TaskDialogText, OnlyThePlaceholdersFirstOccurrenceBecomesALink) {
  // The quotes in the address become %22, since a bare one would end the HREF attribute early.
  const ErrorDialog dialog{"Error", "see LINK or LINK", "LINK", "https://a.example/?q=\"x\""};
  EXPECT_EQ(task_dialog_content(dialog),
            "see <A HREF=\"https://a.example/?q=%22x%22\">LINK</A> or LINK");
  // Without the placeholder in the message, the address is dropped and the text stays as it is.
  EXPECT_EQ(task_dialog_content({"Error", "no link here", "LINK", "https://a.example/"}),
            "no link here");
  EXPECT_EQ(task_dialog_content({"Error", "plain", "", ""}), "plain");
}

}  // namespace
}  // namespace velmora::platform::win32
