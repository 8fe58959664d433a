#include "widget/main_view.h"

#include <oleacc.h>

#include <algorithm>
#include <array>

namespace marquell {
namespace {

constexpr int PLAQUE_WIDTH = 292, PLAQUE_HEIGHT = 154, CORNER_CUT = 14, OUTER_INSET = 3, INNER_INSET = 9;

ui::ButtonLook startup_toggle_look(Rgb accent) {
  const StartupPalette palette = accent_startup_colors(accent);
  return {ui::color_ref(palette.bg), ui::color_ref(palette.active_bg), ui::color_ref(palette.fg), RGB(255, 255, 255)};
}

}  // namespace

std::wstring startup_label_text(bool enabled) { return enabled ? L"Start: ON" : L"Start: OFF"; }

MainView::MainView(ui::Window& parent, int dpi, MainViewContent content, const MainViewActions& actions,
                   const Contrast& contrast)
    : dpi_(dpi), content_(std::move(content)),
      colors_(plaque_colors(ui::color_ref(content_.accent), startup_toggle_look(content_.accent), contrast)),
      name_font_(ui::create_font(16, true, dpi)), role_font_(ui::create_font(9, true, dpi)),
      button_font_(ui::create_font(8, true, dpi)), settings_font_(ui::create_font(7, true, dpi)) {
  if (!content_.addresses.empty()) address_font_ = ui::create_font(8, false, dpi);
  const SIZE button_padding{px(6), px(4)}, small_padding{px(8), px(3)};
  shutdown_ = std::make_unique<ui::FlatButton>(parent, 101, L"Shutdown", button_font_.get(),
                                               ui::with_padding(colors_.shutdown, button_padding), actions.shutdown);
  restart_ = std::make_unique<ui::FlatButton>(parent, 102, L"Restart", button_font_.get(),
                                              ui::with_padding(colors_.restart, button_padding), actions.restart);
  startup_toggle_ = std::make_unique<ui::FlatButton>(
      parent, 103, startup_label_text(content_.startup_enabled), button_font_.get(),
      ui::with_padding(colors_.startup_toggle, small_padding), actions.toggle_startup);
  settings_ = std::make_unique<ui::FlatButton>(parent, 104, L"Settings", settings_font_.get(),
                                               ui::with_padding(colors_.settings, small_padding), actions.open_settings);
  set_startup_enabled(content_.startup_enabled);
  layout();
}

SIZE MainView::size() const { return {px(PLAQUE_WIDTH), px(height())}; }

int MainView::height() const { return PLAQUE_HEIGHT + (content_.addresses.empty() ? 0 : ADDRESS_LINE_HEIGHT); }

ui::AccessibleFacts MainView::describe() const {
  ui::AccessibleFacts facts;
  facts.name = content_.display_name;
  facts.description = content_.role;
  if (!content_.addresses.empty()) facts.description += L"\n" + content_.addresses;
  facts.role = ROLE_SYSTEM_GROUPING;
  return facts;
}

void MainView::set_startup_enabled(bool enabled) {
  content_.startup_enabled = enabled;
  startup_toggle_->set_check_state(enabled);
  startup_toggle_->set_text(startup_label_text(enabled));
  startup_toggle_->set_ring(colors_.toggle_ring, enabled ? std::max(1, px(1)) : 0);
}

void MainView::layout() {
  ui::WindowDc dc(shutdown_->hwnd());
  const PlaqueLayout layout = layout_plaque(
      dpi_, ui::measure_text(dc.get(), name_font_.get(), content_.display_name).cy,
      ui::measure_text(dc.get(), role_font_.get(), content_.role).cy, ui::to_extent(shutdown_->natural_size(dc.get())),
      ui::to_extent(restart_->natural_size(dc.get())), ui::to_extent(startup_toggle_->natural_size(dc.get())),
      ui::to_extent(settings_->natural_size(dc.get())), !content_.addresses.empty());
  name_rect_ = ui::to_rect(layout.name);
  role_rect_ = ui::to_rect(layout.role);
  address_rect_ = ui::to_rect(layout.addresses);
  shutdown_->move(ui::to_rect(layout.shutdown));
  restart_->move(ui::to_rect(layout.restart));
  settings_->move(ui::to_rect(layout.settings));
  startup_toggle_->move(ui::to_rect(layout.startup_toggle));
}

void MainView::paint(HDC target) const {
  const SIZE area = size();
  ui::BufferedPaint buffer(target, area);
  const HDC dc = buffer.dc();
  ui::fill_rect(dc, {0, 0, area.cx, area.cy}, TRANSPARENT_KEY);

  const auto octagon = [&](int x, int y, int w, int h, ui::CachedPen& pen, COLORREF outline, int outline_width) {
    const int c = CORNER_CUT;
    const std::array<POINT, 8> corners = {{{px(x + c), px(y)}, {px(x + w - c), px(y)}, {px(x + w), px(y + c)},
                                           {px(x + w), px(y + h - c)}, {px(x + w - c), px(y + h)},
                                           {px(x + c), px(y + h)}, {px(x), px(y + h - c)}, {px(x), px(y + c)}}};
    ui::SelectScope select_pen(dc, pen.get(outline, std::max(1, px(outline_width))));
    ui::SelectScope select_brush(dc, face_brush_.get(colors_.face));
    Polygon(dc, corners.data(), static_cast<int>(corners.size()));
  };
  const int height = this->height();
  octagon(OUTER_INSET, OUTER_INSET, PLAQUE_WIDTH - 2 * OUTER_INSET, height - 2 * OUTER_INSET, outer_pen_,
          outline_lit_ ? LIT_OUTLINE : colors_.accent, 2);
  octagon(INNER_INSET, INNER_INSET, PLAQUE_WIDTH - 2 * INNER_INSET, height - 2 * INNER_INSET, inner_pen_,
          colors_.inner_outline, 1);
  ui::fill_rect(dc, {px(23), px(6), px(269), px(6) + std::max(1, px(1))}, colors_.accent);
  ui::fill_rect(dc, {px(14), px(12), px(14 + 264), px(height - 12)}, colors_.face);

  const UINT format = DT_LEFT | DT_SINGLELINE | DT_TOP;
  ui::draw_text(dc, name_font_.get(), content_.display_name, name_rect_, colors_.name, format);
  ui::draw_text(dc, role_font_.get(), content_.role, role_rect_, colors_.accent, format);
  if (address_font_) ui::draw_text(dc, address_font_.get(), content_.addresses, address_rect_, colors_.name, format);
}

}  // namespace marquell
