// Every view built at 96 and 144 DPI on a window of its own, as the controller shows it, with
// each line and control it can have, in English and in the pseudo-language, whose longer texts
// must fit as well. The shots are kept beside the other tests' screenshots.

#include <cwctype>
#include <set>

#include "support/pseudo_language.h"
#include "text/languages.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

// The root window showing one view, without the controller.
class ShownView final : public RootWindow::Listener {
 public:
  View* view = nullptr;

  void paint(HDC dc) override {
    if (view) view->paint(dc);
  }
  bool begin_drag(POINT) override { return false; }
  void drag_to(POINT) override {}
  void end_drag() override {}
  void display_changed() override {}
  void dpi_changed(RECT) override {}
  void colors_changed() override {}
  ui::AccessibleFacts describe() override { return view ? view->describe() : ui::AccessibleFacts{}; }
  void policy_changed() override {}
  void started_again() override {}
  bool end_session_queried(const EndSessionQuery&) override { return true; }
  void end_session_cancelled() override {}
};

constexpr Rgb CYAN{0x00, 0xff, 0xff};
constexpr wchar_t PURPOSE[] = L"Nightly builds, do not restart by day";
// The test display's whole screen, for the settings window to open inside.
constexpr ScreenRect WORK_AREA{0, 0, 1920, 1080};

// Something a view shows where the layout put it, and whether what it shows fits there.
struct Placed {
  std::wstring what;
  RECT box;
  bool fits;
};

RECT child_box(HWND child) {
  RECT box{};
  GetWindowRect(child, &box);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&box), 2);
  return box;
}

SIZE text_extent(HDC dc, HFONT font, std::wstring_view text, UINT format, int width) {
  const ui::SelectScope select(dc, font);
  RECT need{0, 0, width, 0};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &need, format | DT_CALCRECT);
  return {need.right - need.left, need.bottom - need.top};
}

Placed placed_text(HDC dc, const DrawnText& text) {
  const RECT& box = text.box;
  const SIZE need = text_extent(dc, text.font, text.text, text.format | DT_NOPREFIX, box.right - box.left);
  return {std::wstring(text.text), box, need.cx <= box.right - box.left && need.cy <= box.bottom - box.top};
}

Placed placed_button(HDC dc, const ui::FlatButton& button) {
  const RECT box = child_box(button.hwnd());
  const SIZE need = button.natural_size(dc);
  return {button.text(), box, need.cx <= box.right - box.left && need.cy <= box.bottom - box.top};
}

// The box, 5 pixels of space and the text beside it.
Placed placed_check_box(HDC dc, const ui::CheckBox& check_box, HFONT font, int dpi) {
  const RECT box = child_box(check_box.hwnd());
  const SIZE text = ui::measure_text(dc, font, ui::without_mnemonic(check_box.text()));
  const int width = scale(13, dpi) + scale(5, dpi) + text.cx;
  return {check_box.text(), box, width <= box.right - box.left && text.cy <= box.bottom - box.top};
}

// A static text or an entry of a window that is no view: its text, on one line, in its font.
Placed placed_child(HDC dc, HWND child) {
  const RECT box = child_box(child);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, 16);
  const std::wstring text = ui::window_text(child);
  if (std::towlower(class_name[0]) == L'e') {
    const int height = ui::measure_text(dc, font, L"Ag").cy;
    return {L"entry " + text, box, height <= box.bottom - box.top};
  }
  const SIZE need = text_extent(dc, font, ui::without_mnemonic(text), DT_SINGLELINE | DT_NOPREFIX, 0);
  return {text, box, need.cx <= box.right - box.left && need.cy <= box.bottom - box.top};
}

// Everything fits where it stands, inside `area`, and nothing covers anything else; every text
// but the machine's own comes from the language's table: the pseudo-language's texts stand in
// brackets, and a translation shows no English text that it says otherwise.
void expect_laid_out(const std::vector<Placed>& placed, SIZE area, const std::string& view,
                     const Language* translation = nullptr) {
  SCOPED_TRACE(view);
  const std::set<std::wstring> machines_own = {L"WS-01", L"Computer", L"Local machine", L"30", PURPOSE};
  std::set<std::wstring> english;
  for (std::size_t i = 0; translation && i < COMMAND_LINE_TEXTS; ++i) {
    if (translation->texts[i] != ENGLISH.texts[i]) english.insert(to_wide(ENGLISH.texts[i]));
  }
  const RECT inside{0, 0, area.cx, area.cy};
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& a = placed[i];
    const bool from_table = translation ? !english.count(a.what) : a.what.starts_with(L"[");
    EXPECT_TRUE(from_table || a.what.starts_with(L"entry ") || machines_own.count(a.what))
        << to_utf8(a.what) << " is not from the table";
    RECT clipped{};
    IntersectRect(&clipped, &a.box, &inside);
    EXPECT_TRUE(a.fits) << to_utf8(a.what) << " is cut off";
    EXPECT_TRUE(EqualRect(&clipped, &a.box)) << to_utf8(a.what) << " stands outside the view";
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &a.box, &placed[j].box))
          << to_utf8(a.what) << " covers " << to_utf8(placed[j].what);
    }
  }
}

// A click on a check box as the user makes it.
void check(ui::CheckBox& check_box) {
  SendMessageW(check_box.hwnd(), BM_CLICK, 0, 0);
  pump_messages();
}
constexpr int SCALES[] = {96, 144};

class ViewScaleTest : public ::testing::Test {
 protected:
  ViewScaleTest() {
    root.set_listener(&shown);
    root.make_transparent();
  }
  ~ViewScaleTest() override {
    root.set_listener(nullptr);
    pump_messages();
  }

  // Shows `view` at the plaque's usual place and keeps a shot of it as `name`.
  void show(View& view, const std::string& name) {
    shown.view = &view;
    // Higher up when tall, so that all of it is on the screen for the shot.
    const LONG top = std::max(0L, std::min(600L, GetSystemMetrics(SM_CYSCREEN) - view.size().cy));
    root.set_bounds({1000, top}, view.size());
    ShowWindow(root.hwnd(), SW_SHOWNOACTIVATE);
    RedrawWindow(root.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HideCaret(nullptr);  // a blinking caret would make two shots of the same view differ
    save_screenshot(root.hwnd(), name);
    shown.view = nullptr;
  }
  static WarningViewContent warning(PowerAction action, std::vector<std::wstring> notes = {},
                                    std::wstring prompt = L"", std::wstring purpose = L"") {
    return {L"WS-01", L"Computer", std::move(purpose), action, CYAN, to_wide(countdown_text(ENGLISH, 30)),
            std::move(notes), std::move(prompt)};
  }

  std::unique_ptr<RootWindow> root_window = ui::make_window<RootWindow>();
  RootWindow& root = *root_window;
  ShownView shown;
};

TEST_F(ViewScaleTest, ThePlaque) {
  for (const int dpi : SCALES) {
    for (const bool startup : {true, false}) {
      MainView view(root, dpi, ENGLISH, {L"WS-01", L"Computer", CYAN, startup, {}}, {}, std::nullopt);
      show(view, "view-" + std::to_string(dpi) + "-plaque" + (startup ? "" : "-start-off"));
    }
    MainView view(root, dpi, ENGLISH, {L"WS-01", L"Computer", CYAN, true, L"", false}, {}, std::nullopt);
    show(view, "view-" + std::to_string(dpi) + "-plaque-without-power-buttons");
  }
}

TEST_F(ViewScaleTest, TheWarningWithEachOfItsLines) {
  const std::vector<std::wstring> notes = {L"2 other users are signed in: alice, bob",
                                           L"You are connected remotely from LAPTOP-7."};
  for (const int dpi : SCALES) {
    const std::string prefix = "view-" + std::to_string(dpi) + "-warning";
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::shutdown), std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 30)));
      show(view, prefix);
    }
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::restart, notes), std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 9)));
      show(view, prefix + "-notes");
    }
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::shutdown, notes, L"", PURPOSE), std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 30)));
      show(view, prefix + "-purpose");
    }
    {
      WarningView view(root, dpi, ENGLISH, warning(PowerAction::shutdown, notes, L"Type WS-01 to continue"),
                       std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 30)));
      view.typed_name_entry()->set_text(L"ws-0");
      show(view, prefix + "-guard");
      view.show_failure(L"Shutdown did not start: Access is denied.");
      show(view, prefix + "-guard-failure");
    }
  }
}

TEST_F(ViewScaleTest, TheWarningWithLongTextsGivesEachABoundedNumberOfLinesAndStaysWithinItsHeight) {
  // The longest texts the file holds, as words and as one unbroken run, in every block the warning has.
  std::wstring words, run(16384, L'W');
  while (words.size() < 16384) words += L"Nightly builds, do not restart by day. ";
  words.resize(16384);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(root.hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const int work_height = monitor.rcWork.bottom - monitor.rcWork.top;
  ui::WindowDc dc(root.hwnd());
  for (const int dpi : SCALES) {
    for (const int max_height : {work_height, scale(400, dpi)}) {
      const std::string name = "view-" + std::to_string(dpi) + "-warning-long-" + std::to_string(max_height);
      SCOPED_TRACE(name);
      WarningViewContent content{run.substr(0, 300), words, words, PowerAction::shutdown, CYAN,
                                 to_wide(countdown_text(ENGLISH, 86400)), {words, run}, L"Type " + run + L" to continue",
                                 max_height};
      WarningView view(root, dpi, ENGLISH, content, std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(ENGLISH, 86400)));
      for (const bool failed : {false, true}) {
        // The count, or in its place the failure, and the buttons show whatever the texts hold.
        if (failed) view.show_failure(L"Shutdown did not start: " + words);
        show(view, name + (failed ? "-failure" : ""));
        EXPECT_LE(view.size().cy, max_height);
        std::vector<Placed> placed;
        int cut = 0;
        bool count_shown = false;
        for (const DrawnText& text : view.drawn_texts()) {
          placed.push_back(placed_text(dc.get(), text));
          count_shown |= text.text == view.count();
          cut += text.text.ends_with(L"\u2026");
          EXPECT_GE(text.box.bottom - text.box.top, ui::measure_text(dc.get(), text.font, L"").cy);
        }
        // The name, the role, the purpose, both notes and the prompt; then the failure too.
        EXPECT_EQ(cut, failed ? 7 : 6);
        EXPECT_EQ(count_shown, !failed);
        for (ui::FlatButton* button : {&view.abort_button(), &view.confirm_button()}) {
          placed.push_back(placed_button(dc.get(), *button));
        }
        placed.push_back(placed_child(dc.get(), view.typed_name_entry()->hwnd()));
        // English and the machine's own texts, cut: only where they stand is looked at.
        for (Placed& each : placed) each.what = L"[" + each.what.substr(0, 40) + L"]";
        expect_laid_out(placed, view.size(), name);
        // A screen reader still hears the texts whole.
        EXPECT_NE(view.describe().description.find(words), std::wstring::npos);
      }
    }
  }
}

TEST_F(ViewScaleTest, TheSettingsWindow) {
  for (const int dpi : SCALES) {
    const std::string prefix = "view-" + std::to_string(dpi) + "-settings";
    root.set_bounds({1000, 600}, {scale(PLAQUE_GEOMETRY.size.width, dpi), scale(PLAQUE_GEOMETRY.size.height, dpi)});
    SettingsValues values{L"WS-01", L"WS-01", L"Computer", L"Local machine", L"30", true, false, {}};
    {
      const auto window =
          ui::make_window<SettingsWindow>(root.hwnd(), WORK_AREA, dpi, ENGLISH, values, std::nullopt, nullptr, nullptr);
      ASSERT_TRUE(window);
      HideCaret(nullptr);
      save_screenshot(window->hwnd(), prefix);
    }
    values.managed = {SettingsField::role, SettingsField::countdown, SettingsField::always_on_top};
    {
      const auto window =
          ui::make_window<SettingsWindow>(root.hwnd(), WORK_AREA, dpi, ENGLISH, values, std::nullopt, nullptr, nullptr);
      ASSERT_TRUE(window);
      window->show_write_failure();
      HideCaret(nullptr);
      save_screenshot(window->hwnd(), prefix + "-managed");
    }
  }
}

TEST_F(ViewScaleTest, TheSettingsWindowMovedToAnotherScaleIsLaidOutAgainAndKeepsWhatWasTyped) {
  root.set_bounds({1000, 600}, {PLAQUE_GEOMETRY.size.width, PLAQUE_GEOMETRY.size.height});
  SettingsValues values{L"WS-01", L"WS-01", L"Computer", L"Local machine", L"30", true, false, {}};
  SettingsValues typed = values;
  typed.role = L"Typed, not saved";
  // What the window looks like when made at 144 DPI.
  RECT made_at_144{};
  std::string expected;
  {
    const auto window =
        ui::make_window<SettingsWindow>(root.hwnd(), WORK_AREA, 144, ENGLISH, typed, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(window);
    GetWindowRect(window->hwnd(), &made_at_144);
    HideCaret(nullptr);
    expected = screenshot_pixels(window->hwnd());
  }

  const auto window = ui::make_window<SettingsWindow>(root.hwnd(), WORK_AREA, 96, ENGLISH, values, std::nullopt, nullptr, nullptr);
  ASSERT_TRUE(window);
  SetWindowTextW(window->role_entry(), typed.role.c_str());
  check(window->startup_check_box());  // unchecked, then checked again: a change of state is kept too
  check(window->startup_check_box());
  SIZE asked{};
  ASSERT_TRUE(SendMessageW(window->hwnd(), WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&asked)));
  EXPECT_EQ(asked.cx, made_at_144.right - made_at_144.left);
  EXPECT_EQ(asked.cy, made_at_144.bottom - made_at_144.top);

  const RECT suggested{300, 200, 300 + asked.cx, 200 + asked.cy};
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT bounds{};
  GetWindowRect(window->hwnd(), &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &suggested));
  EXPECT_EQ(window->dpi(), 144);
  EXPECT_EQ(window->values().role, typed.role);
  EXPECT_TRUE(window->values().start_with_windows);
  SetFocus(window->role_entry());
  HideCaret(nullptr);
  EXPECT_EQ(screenshot_pixels(window->hwnd()), expected);
  save_screenshot(window->hwnd(), "view-144-settings-rescaled");
}

// Every view, laid out in every language the widget speaks and in the pseudo-language, the longest.
TEST_F(ViewScaleTest, EveryViewFitsTheTextsOfEveryLanguageAndOfThePseudoLanguage) {
  const testing::PseudoLanguage pseudo;
  std::vector<std::pair<std::string, const Language*>> languages = {{"pseudo", &pseudo.language()}};
  for (const ListedLanguage& listed : listed_languages()) {
    if (std::ranges::none_of(languages, [&](const auto& known) { return known.second == listed.language; })) {
      languages.emplace_back(listed.tag, listed.language);
    }
  }
  for (const auto& [tag, language_of_tag] : languages) {
    const Language& language = *language_of_tag;
    const Language* translation = language_of_tag == &pseudo.language() ? nullptr : language_of_tag;
    const std::vector<std::wstring> notes = {
        to_wide(other_users_line(language, {"alice", "bob", "carol", "dave"})),
        to_wide(remote_session_line(language, "LAPTOP-7"))};
    ui::WindowDc dc(root.hwnd());
    for (const int dpi : SCALES) {
      const std::string prefix = tag + "-" + std::to_string(dpi);
      const auto texts_of = [&](const View& view) {
        std::vector<Placed> placed;
        for (const DrawnText& text : view.drawn_texts()) placed.push_back(placed_text(dc.get(), text));
        return placed;
      };
      for (const auto& [startup, power_buttons] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
        MainView view(root, dpi, language, {L"WS-01", L"Computer", CYAN, startup, L"", power_buttons}, {}, std::nullopt);
        const std::string name = prefix + "-plaque" + (startup ? "" : "-start-off") +
                                 (power_buttons ? "" : "-without-power-buttons");
        show(view, name);
        std::vector<Placed> placed = texts_of(view);
        for (ui::FlatButton* button : {&view.startup_toggle(), &view.settings_button()}) {
          placed.push_back(placed_button(dc.get(), *button));
        }
        if (power_buttons) {
          for (const PowerAction action : {PowerAction::shutdown, PowerAction::restart}) {
            placed.push_back(placed_button(dc.get(), view.power_button(action)));
          }
        }
        expect_laid_out(placed, view.size(), name, translation);
      }

      WarningViewContent content{L"WS-01", L"Computer", PURPOSE, PowerAction::restart, CYAN,
                                 to_wide(countdown_text(language, 30)), notes,
                                 to_wide(typed_name_prompt(language, "WS-01"))};
      WarningView view(root, dpi, language, content, std::nullopt, {}, {}, {});
      view.set_count(to_wide(countdown_text(language, 30)));
      for (const bool failed : {false, true}) {
        if (failed) {
          view.show_failure(to_wide(power_failure_line(language, PowerAction::restart, {1190, true}, std::nullopt)));
        }
        show(view, prefix + "-warning" + (failed ? "-failure" : ""));
        std::vector<Placed> placed = texts_of(view);
        for (ui::FlatButton* button : {&view.abort_button(), &view.confirm_button()}) {
          placed.push_back(placed_button(dc.get(), *button));
        }
        placed.push_back(placed_child(dc.get(), view.typed_name_entry()->hwnd()));
        expect_laid_out(placed, view.size(), prefix + " warning", translation);
        const TextId spoken = failed ? TextId::warning_spoken_restart : TextId::warning_spoken_restart_counting;
        EXPECT_EQ(view.describe().name,
                  to_wide(format_text(language, spoken, {{"name", "WS-01"}, {"count", countdown_text(language, 30)}})));
      }

      SettingsValues values{L"WS-01", L"WS-01", L"Computer", L"Local machine", L"30", true, false, {}};
      for (const bool managed : {false, true}) {
        if (managed) values.managed = {SettingsField::role, SettingsField::countdown, SettingsField::always_on_top};
        const auto window = ui::make_window<SettingsWindow>(root.hwnd(), WORK_AREA, dpi, language, values, std::nullopt, nullptr,
                                                            nullptr);
        ASSERT_TRUE(window);
        if (managed) window->show_write_failure();
        HideCaret(nullptr);
        save_screenshot(window->hwnd(), prefix + "-settings" + (managed ? "-managed" : ""));
        std::vector<Placed> placed;
        for (HWND child = GetWindow(window->hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t class_name[16] = {};
          GetClassNameW(child, class_name, 16);
          if (std::towlower(class_name[0]) != L'b') placed.push_back(placed_child(dc.get(), child));
        }
        const auto font = reinterpret_cast<HFONT>(SendMessageW(window->role_entry() ? window->role_entry()
                                                                                    : window->purpose_entry(),
                                                               WM_GETFONT, 0, 0));
        for (ui::CheckBox* box : {&window->startup_check_box(), &window->topmost_check_box()}) {
          placed.push_back(placed_check_box(dc.get(), *box, font, dpi));
        }
        for (ui::FlatButton* button : {&window->cancel_button(), &window->save_button()}) {
          placed.push_back(placed_button(dc.get(), *button));
        }
        EXPECT_EQ(ui::window_text(window->hwnd()), to_wide(format_text(language, TextId::settings_title)));
        RECT client{};
        GetClientRect(window->hwnd(), &client);
        expect_laid_out(placed, {client.right, client.bottom}, prefix + " settings" + (managed ? ", managed" : ""),
                        translation);
      }
    }
  }
}

}  // namespace
}  // namespace marquell
