#include "widget/main_view.h"

#include <oleacc.h>

#include <algorithm>
#include <array>

#include "platform/win32_text.h"
#include "widget/control_ids.h"
#include "widget/wide_text.h"

namespace marquell {
namespace {

ui::ButtonLook startup_toggle_look(Rgb accent) {
  const StartupPalette palette = accent_startup_colors(accent);
  return {ui::color_ref(palette.bg), ui::color_ref(palette.active_bg), ui::color_ref(palette.fg), RGB(255, 255, 255)};
}

// Around the power buttons' texts, at 96 DPI.
constexpr SIZE POWER_BUTTON_PADDING{6, 4};

std::wstring startup_label_text(const Language& language, bool enabled) {
  return wide_text(language, enabled ? TextId::startup_on : TextId::startup_off);
}

}  // namespace

MainView::MainView(ui::Window& parent, int dpi, const Language& language, MainViewContent content,
                   const MainViewActions& actions, const Contrast& contrast)
    : dpi_(dpi), language_(language), content_(std::move(content)), power_(actions.power),
      colors_(plaque_colors(ui::color_ref(content_.accent), startup_toggle_look(content_.accent), contrast)),
      name_font_(ui::create_font(16, true, dpi)), role_font_(ui::create_font(9, true, dpi)),
      button_font_(ui::create_font(8, true, dpi)), settings_font_(ui::create_font(7, true, dpi)) {
  if (content_.address_row || !content_.machine_state.empty()) address_font_ = ui::create_font(8, false, dpi);
  const SIZE button_padding{px(POWER_BUTTON_PADDING.cx), px(POWER_BUTTON_PADDING.cy)}, small_padding{px(8), px(3)};
  for (const PowerAction action : POWER_ACTIONS) {
    if (!content_.power_buttons) break;
    power_buttons_[index_of(action)] = std::make_unique<ui::FlatButton>(
        parent, ui::ButtonArguments{.id = power_button_id(action),
                                    .text = wide_text(language, traits_of(action).name),
                                    .font = button_font_.get(),
                                    .look = power_button_look(action, contrast),
                                    .padding = button_padding,
                                    .on_press = [this, action] { power_(action); }});
  }
  // Made with its text, so that its window never stands unnamed; the check state comes below.
  startup_toggle_ = std::make_unique<ui::FlatButton>(
      parent, ui::ButtonArguments{.id = STARTUP_TOGGLE_ID,
                                  .text = startup_label_text(language, content_.startup_enabled),
                                  .font = button_font_.get(),
                                  .look = colors_.startup_toggle,
                                  .padding = small_padding,
                                  .on_press = actions.toggle_startup});
  settings_ = std::make_unique<ui::FlatButton>(
      parent, ui::ButtonArguments{.id = SETTINGS_BUTTON_ID,
                                  .text = wide_text(language, TextId::open_settings),
                                  .font = settings_font_.get(),
                                  .look = colors_.settings,
                                  .padding = small_padding,
                                  .on_press = actions.open_settings});
  set_startup_enabled(content_.startup_enabled);
  layout();
}

SIZE MainView::size() const { return {layout_.size.width, layout_.size.height}; }

ui::AccessibleFacts MainView::describe() const {
  ui::AccessibleFacts facts;
  facts.name = content_.display_name;
  facts.description = content_.role;
  for (const std::wstring* line : {&content_.addresses, &content_.machine_state}) {
    if (!line->empty()) (facts.description += L'\n') += *line;
  }
  facts.role = ROLE_SYSTEM_GROUPING;
  return facts;
}

void MainView::set_startup_enabled(bool enabled) {
  content_.startup_enabled = enabled;
  startup_toggle_->set_check_state(enabled);
  startup_toggle_->set_text(startup_label_text(language_, enabled));
  startup_toggle_->set_ring(colors_.toggle_ring, enabled ? std::max(1, px(1)) : 0);
}

void MainView::set_addresses(std::wstring addresses) {
  content_.addresses = std::move(addresses);
  InvalidateRect(GetParent(startup_toggle_->hwnd()), nullptr, FALSE);
}

void MainView::layout() {
  ui::WindowDc dc(startup_toggle_->hwnd());
  // Without the buttons, the height their row would have: the plaque closes up by it.
  const Extent absent{0, ui::line_height(dc.get(), button_font_.get()) + 2 * px(POWER_BUTTON_PADDING.cy)};
  const auto natural = [&](const std::unique_ptr<ui::FlatButton>& button) {
    return button ? ui::to_extent(button->natural_size(dc.get())) : absent;
  };
  PlaqueMeasures measures{.name_height = ui::line_height(dc.get(), name_font_.get()),
                          .role_height = ui::line_height(dc.get(), role_font_.get()),
                          .startup_toggle = natural(startup_toggle_),
                          .settings = natural(settings_),
                          .address_line = content_.address_row,
                          .state_line = !content_.machine_state.empty(),
                          .has_power_buttons = content_.power_buttons};
  for (std::size_t i = 0; i < POWER_ACTION_COUNT; ++i) measures.power_buttons[i] = natural(power_buttons_[i]);
  layout_ = layout_plaque(dpi_, measures);
  for (std::size_t i = 0; i < POWER_ACTION_COUNT; ++i) {
    if (power_buttons_[i]) power_buttons_[i]->move(layout_.power_buttons[i]);
  }
  settings_->move(layout_.settings);
  startup_toggle_->move(layout_.startup_toggle);
}

void MainView::paint(HDC target) const {
  const SIZE area = size();
  ui::BufferedPaint buffer(target, area);
  const HDC dc = buffer.dc();
  ui::fill_rect(dc, {0, 0, area.cx, area.cy}, TRANSPARENT_KEY);

  const auto octagon = [&](const std::array<Point, 8>& corners, ui::CachedPen& pen, COLORREF outline, int width) {
    std::array<POINT, 8> points{};
    std::transform(corners.begin(), corners.end(), points.begin(), [](Point p) { return POINT{p.x, p.y}; });
    ui::SelectScope select_pen(dc, pen.get(outline, width));
    ui::SelectScope select_brush(dc, face_brush_.get(colors_.face));
    Polygon(dc, points.data(), static_cast<int>(points.size()));
  };
  octagon(layout_.outer, outer_pen_, outline_lit_ ? LIT_OUTLINE : colors_.accent, layout_.outer_outline);
  octagon(layout_.inner, inner_pen_, colors_.inner_outline, layout_.inner_outline);
  ui::fill_rect(dc, ui::to_rect(layout_.top_line), colors_.accent);
  ui::fill_rect(dc, ui::to_rect(layout_.panel), colors_.face);

  for (const DrawnText& text : drawn_texts()) {
    ui::draw_text(dc, text.font, text.text, text.box, text.color, text.format);
  }
}

std::vector<DrawnText> MainView::drawn_texts() const {
  std::vector<DrawnText> texts;
  // Cut with an ellipsis when too long for the panel; read right to left when the text begins so.
  const auto add = [&](const std::wstring& text, HFONT font, const Box& box, COLORREF color) {
    const UINT format = DT_LEFT | DT_SINGLELINE | DT_TOP | DT_END_ELLIPSIS | ui::reading_order(text);
    texts.push_back({text, font, ui::to_rect(box), color, format});
  };
  add(content_.display_name, name_font_.get(), layout_.name, colors_.name);
  add(content_.role, role_font_.get(), layout_.role, colors_.role);
  if (!content_.addresses.empty()) add(content_.addresses, address_font_.get(), layout_.addresses, colors_.name);
  if (!content_.machine_state.empty()) {
    add(content_.machine_state, address_font_.get(), layout_.machine_state, colors_.name);
  }
  return texts;
}

}  // namespace marquell
