// High contrast as the screen shows it: the views' pixels, read back from the display.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <set>

#include "widget_fixture.h"

namespace marquell {
namespace {

// What a window shows on the screen now, after every pending paint.
struct Shot {
  RECT bounds{};
  std::vector<COLORREF> pixels;

  COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * (bounds.right - bounds.left) + x)]; }
  std::set<COLORREF> colors() const { return {pixels.begin(), pixels.end()}; }
};

// How many pixels two shots of the same window differ in.
std::size_t differing(const Shot& a, const Shot& b) {
  if (a.pixels.size() != b.pixels.size()) return std::max(a.pixels.size(), b.pixels.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

Shot shoot(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump_messages();
  GdiFlush();
  Shot shot;
  GetWindowRect(window, &shot.bounds);
  const int width = shot.bounds.right - shot.bounds.left, height = shot.bounds.bottom - shot.bounds.top;
  ui::WindowDc screen(nullptr);
  ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  ui::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  {
    ui::SelectScope select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screen.get(), shot.bounds.left, shot.bounds.top, SRCCOPY);
  }
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> raw(static_cast<std::size_t>(width * height));
  GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), raw.data(), &info, DIB_RGB_COLORS);
  for (const std::uint32_t bgr : raw) shot.pixels.push_back(RGB((bgr >> 16) & 0xff, (bgr >> 8) & 0xff, bgr & 0xff));
  return shot;
}

// Keeps the shot as a BMP under $MARQUELL_SCREENSHOTS, next to the end-to-end tests' pictures.
void keep(const Shot& shot, const char* name) {
  const char* folder = std::getenv("MARQUELL_SCREENSHOTS");
  if (!folder) return;
  const int width = shot.bounds.right - shot.bounds.left, height = shot.bounds.bottom - shot.bounds.top;
  const DWORD image = static_cast<DWORD>(width * height * 4);
  BITMAPFILEHEADER file{0x4d42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) + image, 0, 0,
                        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, image, 0, 0, 0, 0};
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  FILE* out = std::fopen((std::string(folder) + "/" + name + ".bmp").c_str(), "wb");
  if (!out) return;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&header, sizeof header, 1, out);
  for (const COLORREF pixel : shot.pixels) {
    const std::uint32_t bgr = (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
    std::fwrite(&bgr, sizeof bgr, 1, out);
  }
  std::fclose(out);
}

class HighContrastTest : public MarquellTest {
 protected:
  // Windows broadcasts both when high contrast goes on or off.
  void switch_high_contrast(bool on) {
    platform.high_contrast_on = on;
    SendMessageW(root.hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    SendMessageW(root.hwnd(), WM_SYSCOLORCHANGE, 0, 0);
    pump_messages();
  }
  static Shot shoot_button(ui::FlatButton& button) { return shoot(button.hwnd()); }

  const COLORREF window = GetSysColor(COLOR_WINDOW), window_text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), button_face = GetSysColor(COLOR_BTNFACE);
  const COLORREF button_text = GetSysColor(COLOR_BTNTEXT);
};

TEST_F(HighContrastTest, EachViewTakesTheSystemColoursAndGivesThemBack) {
  start();
  const Shot plaque = shoot(root.hwnd());
  EXPECT_EQ(plaque.at(250, 20), RGB(0x10, 0x13, 0x17));

  switch_high_contrast(true);
  const Shot high = shoot(root.hwnd());
  keep(high, "high-contrast-plaque");
  EXPECT_EQ(high.at(250, 20), window);                           // the face
  EXPECT_EQ(high.at(0, 0), plaque.at(0, 0));                      // the see-through corner
  EXPECT_EQ(high.at(3, 77), window_text);                         // the outer outline
  EXPECT_FALSE(high.colors().count(RGB(0x10, 0x13, 0x17)));
  EXPECT_FALSE(high.colors().count(RGB(0x00, 0xff, 0xff)));
  const Shot shutdown = shoot_button(widget->main_view()->power_button(PowerAction::shutdown));
  EXPECT_EQ(shutdown.at(0, 0), button_text);  // the frame that keeps its shape
  EXPECT_EQ(shutdown.at(3, 3), button_face);
  EXPECT_TRUE(shutdown.colors().count(button_text));

  click(widget->main_view()->power_button(PowerAction::shutdown));
  const Shot warning = shoot(root.hwnd());
  keep(warning, "high-contrast-warning");
  EXPECT_EQ(warning.at(warning.bounds.right - warning.bounds.left - 10, 20), highlight);  // the title's band
  EXPECT_TRUE(warning.colors().count(window));
  EXPECT_FALSE(warning.colors().count(RGB(0x22, 0x0b, 0x0d)));
  widget->abort_action();

  switch_high_contrast(false);
  EXPECT_EQ(differing(shoot(root.hwnd()), plaque), 0u);
}

TEST_F(HighContrastTest, TheWarningKeepsItsCountAndTheSettingsWindowWhatWasTyped) {
  start();
  click(widget->main_view()->settings_button());
  SettingsWindow* settings = widget->settings_window();
  SetWindowTextW(settings->role_entry(), L"Typed");
  const Shot before = shoot(settings->hwnd());

  switch_high_contrast(true);
  ASSERT_EQ(widget->settings_window(), settings);
  EXPECT_EQ(settings->values().role, L"Typed");
  const Shot high = shoot(settings->hwnd());
  keep(high, "high-contrast-settings");
  EXPECT_TRUE(high.colors().count(window));
  EXPECT_FALSE(high.colors().count(RGB(0x10, 0x12, 0x14)));
  EXPECT_FALSE(high.colors().count(RGB(0x17, 0x1b, 0x1f)));

  switch_high_contrast(false);
  EXPECT_EQ(differing(shoot(settings->hwnd()), before), 0u);

  click(widget->main_view()->power_button(PowerAction::shutdown));
  clock.advance(3s);
  switch_high_contrast(true);
  ASSERT_TRUE(widget->warning_view());
  EXPECT_EQ(widget->warning_view()->count(), L"27 seconds");
  clock.advance(1s);
  EXPECT_EQ(widget->warning_view()->count(), L"26 seconds");
}

}  // namespace
}  // namespace marquell

namespace marquell {
namespace {

std::vector<COLORREF> colors_of(const ui::ButtonLook& look) {
  std::vector<COLORREF> colors{look.background, look.active_background, look.text, look.active_text};
  if (look.frame) colors.push_back(*look.frame);
  return colors;
}

TEST(Palette, TheViewsOwnColoursWithoutHighContrast) {
  const COLORREF accent = RGB(0x00, 0xff, 0xff), white = RGB(0xff, 0xff, 0xff);
  const ui::ButtonLook toggle{RGB(0x08, 0x24, 0x2b), RGB(0x10, 0x40, 0x4c), RGB(0x9f, 0xfc, 0xff), white};
  const PlaqueColors plaque = plaque_colors(accent, toggle, std::nullopt);
  EXPECT_EQ((std::vector<COLORREF>{plaque.face, plaque.inner_outline, plaque.name, plaque.accent, plaque.role,
                                   plaque.toggle_ring}),
            (std::vector<COLORREF>{RGB(0x10, 0x13, 0x17), RGB(0x25, 0x30, 0x39), white, accent, accent, accent}));
  // An accent that would not read as text: the role and the warning's name lighter, the outlines exact.
  const COLORREF desktop_default = RGB(0x00, 0x78, 0xd7), purple = RGB(0x88, 0x17, 0x98);
  EXPECT_EQ(plaque_colors(desktop_default, toggle, std::nullopt).role, RGB(0x0f, 0x80, 0xd9));
  EXPECT_EQ(plaque_colors(desktop_default, toggle, std::nullopt).accent, desktop_default);
  EXPECT_EQ(warning_colors(desktop_default, std::nullopt).name, desktop_default);
  EXPECT_EQ(warning_colors(purple, std::nullopt).name, RGB(0x97, 0x35, 0xa5));
  EXPECT_EQ(warning_colors(purple, std::nullopt).outline, purple);
  EXPECT_EQ(colors_of(power_button_look(PowerAction::shutdown, std::nullopt)),
            (std::vector<COLORREF>{RGB(0x5f, 0x11, 0x18), RGB(0x8f, 0x18, 0x23), white, white}));
  EXPECT_EQ(colors_of(power_button_look(PowerAction::restart, std::nullopt)),
            (std::vector<COLORREF>{RGB(0x13, 0x23, 0x3a), RGB(0x1d, 0x3d, 0x66), white, white}));
  EXPECT_EQ(colors_of(plaque.settings), (std::vector<COLORREF>{RGB(0x1d, 0x28, 0x31), RGB(0x30, 0x42, 0x50), white, white}));
  EXPECT_EQ(colors_of(plaque.startup_toggle), colors_of(toggle));

  const COLORREF panel = RGB(0x22, 0x0b, 0x0d);
  const WarningColors warning = warning_colors(accent, std::nullopt);
  EXPECT_EQ((std::vector<COLORREF>{warning.panel, warning.outline, warning.border, warning.title, warning.title_band,
                                   warning.name, warning.role, warning.action, warning.count, warning.count_band,
                                   warning.entry, warning.entry_text}),
            (std::vector<COLORREF>{panel, accent, RGB(0, 0, 0), white, panel, accent, RGB(0xf1, 0xc7, 0xc7), white,
                                   white, panel, white, panel}));
  EXPECT_FALSE(warning.entry_frame);
  EXPECT_EQ(colors_of(warning.abort), (std::vector<COLORREF>{RGB(0xb9, 0x1c, 0x1c), RGB(0xdc, 0x26, 0x26), white, white}));
  EXPECT_EQ(colors_of(warning.confirm), (std::vector<COLORREF>{RGB(0x15, 0x80, 0x3d), RGB(0x22, 0xa3, 0x54), white, white}));

  const COLORREF face = RGB(0x10, 0x12, 0x14);
  const SettingsColors settings = settings_colors(std::nullopt);
  EXPECT_EQ((std::vector<COLORREF>{settings.panel, settings.label, settings.value, settings.entry, settings.entry_text}),
            (std::vector<COLORREF>{face, RGB(0x9c, 0xa3, 0xaf), white, RGB(0x17, 0x1b, 0x1f), white}));
  EXPECT_EQ(settings.entry_frame, RGB(0x6b, 0x72, 0x80));
  EXPECT_EQ(colors_of(settings.check_box), (std::vector<COLORREF>{face, face, RGB(0xd7, 0xdd, 0xe3), white}));
  EXPECT_EQ(colors_of(settings.cancel), (std::vector<COLORREF>{RGB(0x2c, 0x31, 0x36), RGB(0x45, 0x4c, 0x54), white, white}));
  EXPECT_EQ(colors_of(settings.save), (std::vector<COLORREF>{RGB(0x16, 0x40, 0x30), RGB(0x1f, 0x5f, 0x47), white, white}));
}

TEST(Palette, OnlyTheSystemsColoursUnderHighContrastWithEveryShapeKept) {
  const SystemColors s{RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0), RGB(6, 0, 0), RGB(7, 0, 0)};
  const std::set<COLORREF> system{s.window, s.window_text, s.highlight, s.highlight_text, s.button_face, s.button_text};
  EXPECT_EQ(settings_colors(s).check_box.disabled_text, s.gray_text);

  // A dark accent too: the system's colours rule, nothing is lightened.
  const PlaqueColors plaque = plaque_colors(RGB(0x88, 0x17, 0x98), {}, s);
  EXPECT_EQ((std::vector<COLORREF>{plaque.face, plaque.inner_outline, plaque.name, plaque.accent, plaque.role,
                                   plaque.toggle_ring}),
            (std::vector<COLORREF>{s.window, s.window_text, s.window_text, s.window_text, s.window_text, s.highlight}));
  const WarningColors warning = warning_colors(RGB(0x88, 0x17, 0x98), s);
  EXPECT_EQ((std::vector<COLORREF>{warning.title, warning.title_band, warning.count, warning.count_band}),
            (std::vector<COLORREF>{s.highlight_text, s.highlight, s.highlight_text, s.highlight}));
  for (const COLORREF color : {warning.panel, warning.outline, warning.border, warning.name, warning.role, warning.action,
                                warning.entry, warning.entry_text}) {
    EXPECT_TRUE(system.count(color));
  }
  EXPECT_EQ(warning.entry_frame, s.window_text);
  const SettingsColors settings = settings_colors(s);
  EXPECT_EQ(settings.entry_frame, s.window_text);
  for (const COLORREF color : {settings.panel, settings.label, settings.value, settings.entry, settings.entry_text}) {
    EXPECT_TRUE(system.count(color));
  }
  const ui::ButtonLook shutdown = power_button_look(PowerAction::shutdown, s);
  const ui::ButtonLook restart = power_button_look(PowerAction::restart, s);
  for (const ui::ButtonLook* look : {&shutdown, &restart, &plaque.startup_toggle, &plaque.settings,
                                     &warning.abort, &warning.confirm, &settings.cancel, &settings.save}) {
    EXPECT_EQ(look->frame, s.button_text);
    EXPECT_EQ(colors_of(*look), (std::vector<COLORREF>{s.button_face, s.highlight, s.button_text, s.highlight_text,
                                                        s.button_text}));
  }
  EXPECT_EQ(colors_of(settings.check_box), (std::vector<COLORREF>{s.window, s.highlight, s.window_text, s.highlight_text}));
}

}  // namespace
}  // namespace marquell
