// Texts as the views paint them, read back from their pixels at 96 and 144 DPI: long texts end in
// an ellipsis, control characters show as spaces, and the accent as text reads on its background.

#include <algorithm>
#include <map>

#include "config/unicode.h"
#include "desktop/readable_accent.h"
#include "support/accent_palette.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

constexpr int SCALES[] = {96, 144};
constexpr Rgb CYAN{0x00, 0xff, 0xff};

// What a view paints on its own face, without its child windows.
struct Painted {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;

  COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // How often each colour stands in `box`.
  std::map<COLORREF, int> colors(const RECT& box) const {
    std::map<COLORREF, int> counts;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) ++counts[at(x, y)];
    }
    return counts;
  }
  // The colour other than `background` that stands most often in `box`: a text's own colour,
  // which its anti-aliased edges only approach.
  COLORREF text_color(const RECT& box, COLORREF background) const {
    std::pair<COLORREF, int> best{background, 0};
    for (const auto& [color, count] : colors(box)) {
      if (color != background && count > best.second) best = {color, count};
    }
    return best.first;
  }
};

Painted paint(const View& view) {
  const SIZE size = view.size();
  const ui::WindowDc screen(nullptr);
  const ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const ui::UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  {
    const ui::SelectScope select(memory.get(), bitmap.get());
    view.paint(memory.get());
    GdiFlush();
  }
  Painted painted{static_cast<int>(size.cx), static_cast<int>(size.cy), {}};
  const auto* raw = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < size.cx * size.cy; ++i) {
    painted.pixels.push_back(RGB((raw[i] >> 16) & 0xff, (raw[i] >> 8) & 0xff, raw[i] & 0xff));
  }
  return painted;
}

Rgb rgb(COLORREF color) {
  return {static_cast<std::uint8_t>(GetRValue(color)), static_cast<std::uint8_t>(GetGValue(color)),
          static_cast<std::uint8_t>(GetBValue(color))};
}

// The columns of `box` with a pixel other than `background`, as runs [first, last].
std::vector<std::pair<int, int>> inked_runs(const Painted& painted, const RECT& box, COLORREF background,
                                            int* ink_top = nullptr) {
  std::vector<std::pair<int, int>> runs;
  int top = box.bottom;
  for (int x = box.left; x < box.right; ++x) {
    bool inked = false;
    for (int y = box.top; y < box.bottom; ++y) {
      if (painted.at(x, y) != background) {
        inked = true;
        top = std::min(top, y);
      }
    }
    if (!inked) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.push_back({x, x});
    }
  }
  if (ink_top) *ink_top = top;
  return runs;
}

// Whether the text in `box` ends in three dots: the last three blobs of ink are narrow, low and
// alike, and the text's last ink stays inside the box.
bool ends_in_ellipsis(const Painted& painted, const RECT& box, COLORREF background) {
  const auto runs = inked_runs(painted, box, background);
  if (runs.size() < 4) return false;
  int text_top = 0;
  inked_runs(painted, box, background, &text_top);
  for (std::size_t i = runs.size() - 3; i < runs.size(); ++i) {
    const RECT dot{runs[i].first, box.top, runs[i].second + 1, box.bottom};
    int dot_top = 0;
    inked_runs(painted, dot, background, &dot_top);
    const int width = runs[i].second - runs[i].first + 1;
    if (width > (box.bottom - box.top) / 3 || dot_top < text_top + (box.bottom - box.top) / 3) return false;
  }
  return runs.back().second < box.right;
}

// The root window, for the views' buttons to live on.
class ReadableTextTest : public ::testing::Test {
 protected:
  std::unique_ptr<RootWindow> root_window = ui::make_window<RootWindow>();
  RootWindow& root = *root_window;
};

TEST_F(ReadableTextTest, LongNamesAndRolesEndInAnEllipsisOnThePlaqueAndAScreenReaderGetsThemWhole) {
  const std::wstring name = L"WWWWWWWWWWWWWWW";  // 15 wide letters
  std::wstring role;
  while (role.size() < 200) role += L"Nightly build and release server ";
  role.resize(200);
  for (const int dpi : SCALES) {
    SCOPED_TRACE(dpi);
    const MainView plaque(root, dpi, ENGLISH, {name, role, CYAN, true, {}}, {}, std::nullopt);
    const Painted painted = paint(plaque);
    const std::vector<DrawnText> texts = plaque.drawn_texts();
    const COLORREF face = ui::color_ref(PLAQUE_FACE);
    EXPECT_TRUE(ends_in_ellipsis(painted, texts[0].box, face));
    EXPECT_TRUE(ends_in_ellipsis(painted, texts[1].box, face));
    const ui::AccessibleFacts facts = plaque.describe();
    EXPECT_EQ(facts.name, name);
    EXPECT_EQ(facts.description, role);

    // Texts that fit are drawn whole: no dots at their end.
    const MainView short_texts(root, dpi, ENGLISH, {L"WS-01", L"Computer", CYAN, true, {}}, {}, std::nullopt);
    const Painted whole = paint(short_texts);
    EXPECT_FALSE(ends_in_ellipsis(whole, short_texts.drawn_texts()[0].box, face));
    EXPECT_FALSE(ends_in_ellipsis(whole, short_texts.drawn_texts()[1].box, face));
  }
}

TEST_F(ReadableTextTest, TheAccentAsTextReadsOnTheColoursDrawnAndTheOutlinesKeepItExactly) {
  for (const int dpi : SCALES) {
    for (const Rgb accent : testing::ACCENT_PALETTE) {
      SCOPED_TRACE(::testing::Message() << dpi << " DPI, accent " << std::hex << ui::color_ref(accent));
      const MainView plaque(root, dpi, ENGLISH, {L"WS-01", L"Computer", accent, true, {}}, {}, std::nullopt);
      const Painted on_plaque = paint(plaque);
      const RECT role_box = plaque.drawn_texts()[1].box;
      const COLORREF face = on_plaque.at(role_box.right - 1, role_box.bottom - 1);
      const COLORREF role = on_plaque.text_color(role_box, face);
      EXPECT_GE(contrast_ratio(rgb(role), rgb(face)), 4.5);
      EXPECT_EQ(rgb(role), plaque_role_color(accent));
      // The top line, in the middle of the plaque, and the outline, halfway down its left edge.
      EXPECT_EQ(on_plaque.at(on_plaque.width / 2, scale(6, dpi)), ui::color_ref(accent));
      EXPECT_EQ(on_plaque.at(scale(3, dpi), on_plaque.height / 2), ui::color_ref(accent));

      const WarningView warning(root, dpi, ENGLISH,
                                {L"WS-01", L"Computer", L"", PowerAction::shutdown, accent, L"30 seconds", {}, L"", 0},
                                std::nullopt, {}, {}, {});
      const Painted on_warning = paint(warning);
      const RECT name_box = warning.drawn_texts()[1].box;
      const COLORREF panel = on_warning.at(name_box.left, name_box.top);
      const COLORREF name = on_warning.text_color(name_box, panel);
      EXPECT_GE(contrast_ratio(rgb(name), rgb(panel)), 3.0);
      EXPECT_EQ(rgb(name), warning_name_color(accent));
      EXPECT_EQ(on_warning.at(0, on_warning.height / 2), ui::color_ref(accent));
    }
  }
}

// What the screen shows of `window` now, after every pending paint.
Painted shoot(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump_messages();
  GdiFlush();
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  const ui::WindowDc screen(nullptr);
  const ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const ui::UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  {
    const ui::SelectScope select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screen.get(), bounds.left, bounds.top, SRCCOPY);
    GdiFlush();
  }
  Painted painted{width, height, {}};
  const auto* raw = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    painted.pixels.push_back(RGB((raw[i] >> 16) & 0xff, (raw[i] >> 8) & 0xff, raw[i] & 0xff));
  }
  return painted;
}

// The child of `window` showing `text`, in `window`'s coordinates from its outer top left corner.
RECT child_showing(HWND window, const std::wstring& text) {
  struct Search {
    const std::wstring& text;
    HWND found = nullptr;
  } search{text};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(data);
        if (ui::window_text(child) != search.text) return TRUE;
        search.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  RECT box{}, outer{};
  GetWindowRect(search.found, &box);
  GetWindowRect(window, &outer);
  OffsetRect(&box, -outer.left, -outer.top);
  return box;
}

int first_column_of(const Painted& painted, const RECT& box, COLORREF color) {
  for (int x = box.left; x < box.right; ++x) {
    for (int y = box.top; y < box.bottom; ++y) {
      if (painted.at(x, y) == color) return x;
    }
  }
  return -1;
}

TEST_F(ReadableTextTest, SettingsValuesLineUpWithTheEntriesTextEndInAnEllipsisAndNotesStandUnderTheirField) {
  const std::wstring hostname = L"BUILD-SERVER-0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SettingsValues values{L"WS-01", hostname, L"Computer", L"WS-01 purpose", L"30", true, false, {}};
  values.managed.add(SettingsField::role);
  for (const int dpi : SCALES) {
    SCOPED_TRACE(dpi);
    root.set_bounds({1000, 600}, {scale(292, dpi), scale(154, dpi)});
    const auto window = ui::make_window<SettingsWindow>(root.hwnd(), ScreenRect{0, 0, 1920, 1080}, dpi, ENGLISH, values, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(window);
    HideCaret(nullptr);
    const Painted shot = shoot(window->hwnd());
    const COLORREF white = RGB(0xff, 0xff, 0xff), panel = ui::color_ref(SETTINGS_PANEL);
    const RECT name = child_showing(window->hwnd(), L"WS-01"), purpose = child_showing(window->hwnd(), L"WS-01 purpose");
    EXPECT_NEAR(first_column_of(shot, name, white), first_column_of(shot, purpose, white), 1);

    const RECT host = child_showing(window->hwnd(), hostname);
    EXPECT_LE(host.right, purpose.right);
    EXPECT_TRUE(ends_in_ellipsis(shot, host, panel));

    // The note under the role's value, and the purpose's label after it.
    const RECT role = child_showing(window->hwnd(), L"Computer");
    const RECT note = child_showing(window->hwnd(), L"Set by your administrator");
    EXPECT_GE(note.top, role.bottom);
    EXPECT_LT(note.top - role.bottom, purpose.top - note.bottom);
    // Every entry has a frame of 3:1 against the window.
    EXPECT_EQ(shot.at(purpose.left - 1, (purpose.top + purpose.bottom) / 2), ui::color_ref(SETTINGS_ENTRY_FRAME));
  }
}

class ControlCharacterTest : public MarquellTest {
 protected:
  void start_with_role(const std::string& role) {
    widget.reset();
    pump_messages();
    MachineConfig record = detected_machine_defaults("WS-01");
    record.role = role;
    write_config(format_json(config_to_json(record), "\r\n"));
    start();
  }
};

TEST_F(ControlCharacterTest, ShowAsSpacesOnThePlaqueInTheWarningAndInTheEntryWhileTheFileKeepsThem) {
  const std::string typed = "Build\tserver\nnightly \u202Erevres\u202C ok";
  const std::string spaced = text_for_display(typed);
  ASSERT_EQ(spaced, "Build server nightly  revres  ok");

  start_with_role(spaced);
  const Painted plaque_spaced = paint(*widget->main_view());
  press_power_button(PowerAction::shutdown);
  const Painted warning_spaced = paint(*widget->warning_view());

  start_with_role(typed);
  EXPECT_EQ(paint(*widget->main_view()).pixels, plaque_spaced.pixels);
  EXPECT_EQ(widget->main_view()->describe().description, to_wide(spaced));
  press_power_button(PowerAction::shutdown);
  EXPECT_EQ(paint(*widget->warning_view()).pixels, warning_spaced.pixels);
  click(widget->warning_view()->abort_button());

  click(widget->main_view()->settings_button());
  SettingsWindow* settings = widget->settings_window();
  ASSERT_TRUE(settings);
  EXPECT_EQ(ui::window_text(settings->role_entry()), to_wide(spaced));
  click(settings->save_button());
  EXPECT_EQ(saved_record().role, typed);  // saved as it was shown: the file keeps what was written

  click(widget->main_view()->settings_button());
  const HWND entry = widget->settings_window()->role_entry();
  SetWindowTextW(entry, (ui::window_text(entry) + L"!").c_str());
  click(widget->settings_window()->save_button());
  EXPECT_EQ(saved_record().role, spaced + "!");  // edited: what the entry holds
}

}  // namespace
}  // namespace marquell
