#pragma once
// The plaque: the machine's name and role on a dark cut-corner face, the Shutdown and Restart
// buttons, the start toggle and the Settings button.

#include <array>
#include <memory>
#include <string>

#include "desktop/accent.h"
#include "platform/callback.h"
#include "power/power_action.h"
#include "widget/palette.h"
#include "widget/ui/flat_button.h"
#include "widget/view.h"

namespace marquell {

struct MainViewContent {
  std::wstring display_name;
  std::wstring role;
  Rgb accent;
  bool startup_enabled = false;
  // The line of the machine's addresses under the role, in its row; empty while it is read.
  std::wstring addresses;
  // Without them the plaque is shorter by their row; ShowPowerButtons 0.
  bool power_buttons = true;
  // The address line's row, with ShowAddresses.
  bool address_row = false;
  // How long the machine has been up and what waits for a restart, under the addresses; empty for none.
  std::wstring machine_state = {};
};

struct MainViewActions {
  Callback<void(PowerAction)> power;
  Callback<void()> toggle_startup, open_settings;
};

class MainView final : public View {
 public:
  MainView(ui::Window& parent, int dpi, const Language& language, MainViewContent content,
           const MainViewActions& actions, const Contrast& contrast);

  SIZE size() const override;
  void paint(HDC dc) const override;
  bool is_draggable() const override { return true; }
  ui::AccessibleFacts describe() const override;
  std::vector<DrawnText> drawn_texts() const override;

  void set_startup_enabled(bool enabled);
  // The address line, in the row the plaque has for it.
  void set_addresses(std::wstring addresses);
  bool startup_enabled() const { return content_.startup_enabled; }
  const MainViewContent& content() const { return content_; }
  ui::FlatButton& startup_toggle() { return *startup_toggle_; }
  bool has_power_buttons() const { return power_buttons_[0] != nullptr; }
  // Only with power buttons.
  ui::FlatButton& power_button(PowerAction action) { return *power_buttons_[index_of(action)]; }
  ui::FlatButton& settings_button() { return *settings_; }

 private:
  int px(int pixels) const { return scale(pixels, dpi_); }
  void layout();

  int dpi_;
  const Language& language_;
  MainViewContent content_;
  Callback<void(PowerAction)> power_;
  PlaqueColors colors_;
  // The lines under the role share the address font.
  ui::UniqueFont name_font_, role_font_, button_font_, settings_font_, address_font_;
  // One a power action, by index_of; none without power buttons.
  std::array<std::unique_ptr<ui::FlatButton>, POWER_ACTION_COUNT> power_buttons_;
  std::unique_ptr<ui::FlatButton> startup_toggle_, settings_;
  PlaqueLayout layout_;
  mutable ui::CachedPen outer_pen_, inner_pen_;
  mutable ui::CachedBrush face_brush_;
};

}  // namespace marquell
