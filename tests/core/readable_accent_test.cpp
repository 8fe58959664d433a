#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "desktop/readable_accent.h"
#include "support/accent_palette.h"

namespace marquell {
namespace {

TEST(Contrast, FollowsTheDefinitionsOfLuminanceAndRatio) {
  EXPECT_DOUBLE_EQ(relative_luminance({0, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(relative_luminance({255, 255, 255}), 1.0);
  EXPECT_NEAR(relative_luminance({0x80, 0x80, 0x80}), 0.2158605, 1e-6);
  EXPECT_NEAR(relative_luminance({10, 0, 0}), 0.2126 * 10 / 255.0 / 12.92, 1e-12);  // the linear segment
  EXPECT_DOUBLE_EQ(contrast_ratio({0, 0, 0}, {255, 255, 255}), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio({255, 255, 255}, {0, 0, 0}), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio({0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}), 1.0);
  // Figures the widget's colours are known by.
  EXPECT_NEAR(contrast_ratio({0x00, 0x78, 0xd7}, PLAQUE_FACE), 4.14, 0.01);
  EXPECT_NEAR(contrast_ratio({0x17, 0x1b, 0x1f}, SETTINGS_PANEL), 1.08, 0.01);
}

TEST(ReadableAccent, TextTakesTheAccentOrTheLeastLighterFormThatReadsOnItsBackground) {
  struct Use {
    const char* name;
    Rgb (*color)(Rgb);
    Rgb background;
    double minimum;
  };
  const Use uses[] = {{"plaque role", plaque_role_color, PLAQUE_FACE, 4.5},
                      {"warning name", warning_name_color, WARNING_PANEL, 3.0}};
  // Every accent a user can have, and black, below every background.
  std::vector<Rgb> accents(std::begin(testing::ACCENT_PALETTE), std::end(testing::ACCENT_PALETTE));
  accents.push_back({0x00, 0x00, 0x00});
  for (const Use& use : uses) {
    for (const Rgb accent : accents) {
      const Rgb shown = use.color(accent);
      const double before = contrast_ratio(accent, use.background), after = contrast_ratio(shown, use.background);
      SCOPED_TRACE(::testing::Message() << use.name << " #" << std::hex << (accent.red << 16 | accent.green << 8 | accent.blue)
                                      << " " << before << " -> " << after);
      EXPECT_GE(after, use.minimum);
      if (before >= use.minimum) {
        EXPECT_EQ(shown, accent);
      } else {
        EXPECT_LT(after, use.minimum + 0.15);  // just enough
        // Toward white: no channel darker, and the hue's order of channels kept.
        EXPECT_GE(shown.red, accent.red);
        EXPECT_GE(shown.green, accent.green);
        EXPECT_GE(shown.blue, accent.blue);
        EXPECT_EQ(shown.red >= shown.green, accent.red >= accent.green);
        EXPECT_EQ(shown.green >= shown.blue, accent.green >= accent.blue);
      }
    }
  }
}

TEST(ReadableAccent, TheDesktopsDefaultAndItsDarkestAccentsAreLifted) {
  EXPECT_EQ(plaque_role_color({0x00, 0x78, 0xd7}), (Rgb{0x0f, 0x80, 0xd9}));
  EXPECT_EQ(warning_name_color({0x00, 0x78, 0xd7}), (Rgb{0x00, 0x78, 0xd7}));  // 4.2:1 is enough for large text
  EXPECT_EQ(plaque_role_color({0x88, 0x17, 0x98}), (Rgb{0xad, 0x5f, 0xb8}));
  EXPECT_EQ(plaque_role_color({0x4a, 0x54, 0x59}), (Rgb{0x77, 0x7e, 0x82}));
  EXPECT_EQ(plaque_role_color({0x00, 0x00, 0x00}), (Rgb{0x7d, 0x7d, 0x7d}));
}

TEST(ReadableAccent, SettingsEntriesHaveABoundaryThatReads) {
  EXPECT_GE(contrast_ratio(SETTINGS_ENTRY_FRAME, SETTINGS_PANEL), 3.0);
}

}  // namespace
}  // namespace marquell
