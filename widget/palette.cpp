#include "widget/palette.h"

#include "desktop/readable_accent.h"

namespace marquell {
namespace {

constexpr COLORREF WHITE = RGB(0xff, 0xff, 0xff);

Rgb rgb_of(COLORREF color) {
  return {static_cast<std::uint8_t>(GetRValue(color)), static_cast<std::uint8_t>(GetGValue(color)),
          static_cast<std::uint8_t>(GetBValue(color))};
}

ui::ButtonLook button(COLORREF background, COLORREF active_background) {
  return {background, active_background, WHITE, WHITE};
}

ui::ButtonLook system_button(const SystemColors& system) {
  ui::ButtonLook look{system.button_face, system.highlight, system.button_text, system.highlight_text};
  look.disabled_text = system.gray_text;
  look.frame = system.button_text;
  return look;
}

}  // namespace

Contrast read_contrast(const Platform& platform) {
  if (!platform.high_contrast()) return std::nullopt;
  return SystemColors{GetSysColor(COLOR_WINDOW),        GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHT),
                      GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_BTNFACE),    GetSysColor(COLOR_BTNTEXT),
                      GetSysColor(COLOR_GRAYTEXT)};
}

PlaqueColors plaque_colors(COLORREF accent, const ui::ButtonLook& toggle, const Contrast& contrast) {
  if (!contrast) {
    return {ui::color_ref(PLAQUE_FACE),
            RGB(0x25, 0x30, 0x39),
            WHITE,
            accent,
            ui::color_ref(plaque_role_color(rgb_of(accent))),
            toggle,
            button(RGB(0x1d, 0x28, 0x31), RGB(0x30, 0x42, 0x50)),
            accent};
  }
  const SystemColors& s = *contrast;
  const ui::ButtonLook look = system_button(s);
  return {s.window, s.window_text, s.window_text, s.window_text, s.window_text, look, look, s.highlight};
}

ui::ButtonLook power_button_look(PowerAction action, const Contrast& contrast) {
  if (contrast) return system_button(*contrast);
  const PowerActionTraits traits = traits_of(action);
  return button(ui::color_ref(traits.button), ui::color_ref(traits.button_pressed));
}

WarningColors warning_colors(COLORREF accent, const Contrast& contrast) {
  if (!contrast) {
    const COLORREF PANEL = ui::color_ref(WARNING_PANEL);
    const COLORREF name = ui::color_ref(warning_name_color(rgb_of(accent)));
    ui::ButtonLook confirm = button(RGB(0x15, 0x80, 0x3d), RGB(0x22, 0xa3, 0x54));
    confirm.disabled_background = RGB(0x4b, 0x50, 0x57);
    return {PANEL, accent, RGB(0, 0, 0), WHITE, PANEL, name, RGB(0xf1, 0xc7, 0xc7), WHITE, WHITE, PANEL,
            WHITE, PANEL, std::nullopt, button(RGB(0xb9, 0x1c, 0x1c), RGB(0xdc, 0x26, 0x26)), confirm};
  }
  const SystemColors& s = *contrast;
  const ui::ButtonLook look = system_button(s);
  return {s.window,      s.window_text,    s.window,    s.highlight_text, s.highlight, s.window_text,
          s.window_text, s.window_text,    s.highlight_text, s.highlight, s.window,    s.window_text,
          s.window_text, look,             look};
}

SettingsColors settings_colors(const Contrast& contrast) {
  if (!contrast) {
    const COLORREF PANEL = ui::color_ref(SETTINGS_PANEL);
    return {PANEL,
            RGB(0x9c, 0xa3, 0xaf),
            WHITE,
            RGB(0x17, 0x1b, 0x1f),
            WHITE,
            ui::color_ref(SETTINGS_ENTRY_FRAME),
            {PANEL, PANEL, RGB(0xd7, 0xdd, 0xe3), WHITE},
            button(RGB(0x2c, 0x31, 0x36), RGB(0x45, 0x4c, 0x54)),
            button(RGB(0x16, 0x40, 0x30), RGB(0x1f, 0x5f, 0x47)),
            RGB(0xf5, 0x9e, 0x0b)};
  }
  const SystemColors& s = *contrast;
  const ui::ButtonLook look = system_button(s);
  ui::ButtonLook check_box{s.window, s.highlight, s.window_text, s.highlight_text};
  check_box.disabled_text = s.gray_text;
  return {s.window, s.window_text, s.window_text, s.window, s.window_text, s.window_text, check_box, look, look,
          s.window_text};
}

FrameColors frame_colors(COLORREF accent, const Contrast& contrast) {
  if (contrast) return {contrast->highlight, contrast->highlight_text};
  const int luma = (299 * GetRValue(accent) + 587 * GetGValue(accent) + 114 * GetBValue(accent)) / 1000;
  return {accent, luma >= 128 ? RGB(0x10, 0x13, 0x17) : WHITE};
}

}  // namespace marquell
