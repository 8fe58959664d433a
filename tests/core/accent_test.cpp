#include <gtest/gtest.h>

#include "desktop/accent.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

TEST(Accent, RegistryValueIsRedGreenBlueFromTheLowByteUp) {
  EXPECT_EQ(accent_color_from_dword(0xFFD77800u), "#0078d7");
  EXPECT_EQ(accent_color_from_dword(0x00000000u), "#000000");
  EXPECT_EQ(accent_color_from_dword(0x12FFFFFFu), "#ffffff");
}

TEST(Accent, ResolvesFromTheDesktopOrTheRecord) {
  MachineConfig config = detected_machine_defaults("h");
  EXPECT_EQ(resolve_accent(config, std::nullopt), "#00ffff");
  EXPECT_EQ(resolve_accent(config, std::string("#0078d7")), "#0078d7");
  config.accent_mode = "manual";
  const std::pair<std::string, std::string> manual[] = {
      {"blue", "#3b82f6"}, {"ff8800", "#ff8800"}, {"#FF8800", "#ff8800"}, {"bogus", "#00ffff"}};
  for (const auto& [accent, expected] : manual) {
    config.accent = accent;
    EXPECT_EQ(resolve_accent(config, std::string("#0078d7")), expected) << accent;
  }

  testing::TestPlatform platform;
  platform.accent_value = 0xFFD77800u;
  config.accent_mode = "system";
  EXPECT_EQ(resolve_accent(config, platform), "#0078d7");
  platform.accent_value.reset();
  EXPECT_EQ(resolve_accent(config, platform), "#00ffff");
}

TEST(Accent, StartTogglePaletteFollowsTheFirstMatchingRule) {
  const StartupPalette red{"#271015", "#3d171f", "#ffb4bd"};
  const StartupPalette cyan{"#08242b", "#0c3b46", "#9ffcff"};
  const StartupPalette blue{"#101b2d", "#162f50", "#c2dcff"};
  const StartupPalette green{"#0d2418", "#153c29", "#b7ffd6"};
  const StartupPalette amber{"#291b07", "#46300d", "#ffd990"};
  const StartupPalette neutral{"#171d24", "#25323d", "#dce7ef"};
  const std::pair<std::string_view, StartupPalette> cases[] = {
      {"#00ffff", cyan}, {"#0078d7", blue}, {"#ef4444", red}, {"#22c55e", green}, {"#f59e0b", amber},
      {"#a855f7", neutral}, {"#ffffff", cyan}, {"#9ca3af", neutral}, {"#3b82f6", blue}, {"cyan", cyan},
      {"not a colour", cyan}, {"#b47777", red}, {"#b37777", neutral},
  };
  for (const auto& [accent, palette] : cases) EXPECT_EQ(accent_startup_colors(accent), palette) << accent;
}

}  // namespace
}  // namespace marquell
