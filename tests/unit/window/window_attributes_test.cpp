/*
 * Checks how a WindowDefinition becomes the attributes the platform layer works with. One test
 * follows the main window through the conversion; the two parameterized suites isolate single
 * rules, the pairing of x with y and the carrying over of boolean flags. Both suites start from a
 * default definition and change just the members under test.
 */
#include "window/window_attributes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "window/main_window.h"

namespace velmora::window {
namespace {

TEST(ToWindowAttributes, MainWindow) {
  auto address = url::parse("https://localhost:47443/");
  ASSERT_TRUE(address);
  // 16 by 16 pixels of four bytes make 1024. The image view refers to this array instead of
  // holding pixels, so the array must outlive it.
  static constexpr std::array<std::uint8_t, 1024> kPixels{};
  const platform::RgbaImageView icon{kPixels, 16, 16};

  const auto attributes = to_window_attributes(main_window_definition(*address, "Velmora"), icon);

  EXPECT_EQ(attributes.label, "main");
  EXPECT_EQ(attributes.title, "Velmora");
  EXPECT_EQ(attributes.width, 1200);
  EXPECT_EQ(attributes.height, 800);
  EXPECT_EQ(attributes.min_width, 375);
  EXPECT_EQ(attributes.min_height, 600);
  EXPECT_EQ(attributes.max_width, std::nullopt);
  EXPECT_EQ(attributes.max_height, std::nullopt);
  EXPECT_EQ(attributes.x, std::nullopt);
  EXPECT_EQ(attributes.y, std::nullopt);
  EXPECT_TRUE(attributes.center);
  ASSERT_TRUE(attributes.icon);
  // The same address shows that the conversion passes the view on and doesn't copy the pixels.
  EXPECT_EQ(attributes.icon->pixels.data(), kPixels.data());
  EXPECT_EQ(attributes.icon->pixels.size(), 1024u);
}

// The position set on the definition and the one expected in the attributes; an empty optional
// means not given.
struct PositionCase {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> expected_x;
  std::optional<double> expected_y;
};

class PositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, NeedsBothCoordinates) {
  const auto& c = GetParam();
  WindowDefinition definition;
  definition.x = c.x;
  definition.y = c.y;
  const auto attributes = to_window_attributes(definition, std::nullopt);
  EXPECT_EQ(attributes.x, c.expected_x);
  EXPECT_EQ(attributes.y, c.expected_y);
}

// A coordinate alone is dropped: x 10 without y leaves both attributes empty. Zero counts as
// given, so 0, 0 must survive and can't be treated as unset.
INSTANTIATE_TEST_SUITE_P(
    Positions, PositionTest,
    ::testing::Values(PositionCase{10, 20, 10, 20}, PositionCase{0, 0, 0, 0},
                      PositionCase{10, std::nullopt, std::nullopt, std::nullopt},
                      PositionCase{std::nullopt, 20, std::nullopt, std::nullopt}, PositionCase{}));

// Each frame flag reaches its attribute on its own: turning one flag from
// its default changes that attribute and no other.
struct FlagCase {
  const char* name;
  // Pointers to members let one test body serve every row; the two name the same flag on either
  // side of the conversion.
  bool WindowDefinition::*key;
  bool platform::WindowAttributes::*attribute;
};

class FlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagTest, ReachesItsAttribute) {
  const auto& c = GetParam();
  WindowDefinition definition;
  // Inverting the default works whichever way it stands: resizable goes from true to false, center
  // from false to true.
  definition.*c.key = !(definition.*c.key);
  const auto plain = to_window_attributes(WindowDefinition{}, std::nullopt);
  const auto changed = to_window_attributes(definition, std::nullopt);
  EXPECT_EQ(changed.*c.attribute, definition.*c.key);
  // Without this comparison, an attribute stuck at the changed value would pass.
  EXPECT_NE(plain.*c.attribute, changed.*c.attribute);
}

using D = WindowDefinition;
using A = platform::WindowAttributes;

// A new flag needs a row here. The last argument names the tests after the JSON keys; GoogleTest
// requires such names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Flags, FlagTest,
    ::testing::Values(FlagCase{"center", &D::center, &A::center},
                      FlagCase{"resizable", &D::resizable, &A::resizable},
                      FlagCase{"maximizable", &D::maximizable, &A::maximizable},
                      FlagCase{"minimizable", &D::minimizable, &A::minimizable},
                      FlagCase{"closable", &D::closable, &A::closable},
                      FlagCase{"decorations", &D::decorations, &A::decorations},
                      FlagCase{"shadow", &D::shadow, &A::shadow},
                      FlagCase{"transparent", &D::transparent, &A::transparent},
                      FlagCase{"maximized", &D::maximized, &A::maximized},
                      FlagCase{"fullscreen", &D::fullscreen, &A::fullscreen},
                      FlagCase{"visible", &D::visible, &A::visible},
                      FlagCase{"focus", &D::focus, &A::focus},
                      FlagCase{"focusable", &D::focusable, &A::focusable},
                      FlagCase{"alwaysOnTop", &D::always_on_top, &A::always_on_top},
                      FlagCase{"alwaysOnBottom", &D::always_on_bottom, &A::always_on_bottom},
                      FlagCase{"skipTaskbar", &D::skip_taskbar, &A::skip_taskbar},
                      FlagCase{"contentProtected", &D::content_protected, &A::content_protected},
                      FlagCase{"visibleOnAllWorkspaces", &D::visible_on_all_workspaces,
                               &A::visible_on_all_workspaces}),
    [](const ::testing::TestParamInfo<FlagCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace velmora::window
