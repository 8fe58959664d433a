#include "layout/view_layout.h"

#include <algorithm>

#include "layout/scale.h"

namespace marquell {

Extent plaque_size(int dpi, int lines) {
  const Extent size = PLAQUE_GEOMETRY.size;
  return {scale(size.width, dpi), scale(size.height + lines * ADDRESS_LINE_HEIGHT, dpi)};
}

std::array<Point, 8> cut_corner_polygon(Box box, int cut, int dpi) {
  const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
  const auto [l, t, r, b] = box;
  return {{{px(l + cut), px(t)}, {px(r - cut), px(t)}, {px(r), px(t + cut)}, {px(r), px(b - cut)},
           {px(r - cut), px(b)}, {px(l + cut), px(b)}, {px(l), px(b - cut)}, {px(l), px(t + cut)}}};
}

PlaqueLayout layout_plaque(int dpi, const PlaqueMeasures& measures) {
  const int name_height = measures.name_height, role_height = measures.role_height;
  const auto& power_buttons = measures.power_buttons;
  const Extent startup_toggle = measures.startup_toggle, settings = measures.settings;
  const bool address_line = measures.address_line, state_line = measures.state_line;
  const bool has_power_buttons = measures.has_power_buttons;
  const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
  const PlaqueGeometry& g = PLAQUE_GEOMETRY;
  // The lines under the role make the plaque, its outlines and its panel taller.
  const int lines = int{address_line} + int{state_line};
  const int taller = lines * ADDRESS_LINE_HEIGHT;
  const auto inset = [&](int by) { return Box{by, by, g.size.width - by, g.size.height + taller - by}; };
  const auto scaled = [&](Box box) { return Box{px(box.left), px(box.top), px(box.right), px(box.bottom)}; };
  PlaqueLayout layout;
  layout.size = plaque_size(dpi, lines);
  layout.outer = cut_corner_polygon(inset(g.outer_inset), g.corner_cut, dpi);
  layout.inner = cut_corner_polygon(inset(g.inner_inset), g.corner_cut, dpi);
  layout.outer_outline = std::max(1, px(g.outer_outline));
  layout.inner_outline = std::max(1, px(g.inner_outline));
  layout.top_line = scaled(g.top_line);
  layout.top_line.bottom = layout.top_line.top + std::max(1, px(g.top_line.height()));
  // The panel's rows are stacked from its top.
  const Box panel = scaled({g.panel.left, g.panel.top, g.panel.right, g.panel.bottom + taller});
  layout.panel = panel;
  int y = panel.top;
  layout.name = {panel.left, y, panel.right, y + name_height};
  y += name_height + px(1);
  layout.role = {panel.left, y, panel.right, y + role_height};
  y += role_height;
  if (address_line) {
    layout.addresses = {panel.left, y, panel.right, y + px(ADDRESS_LINE_HEIGHT)};
    y = layout.addresses.bottom;
  }
  if (state_line) {
    layout.machine_state = {panel.left, y, panel.right, y + px(ADDRESS_LINE_HEIGHT)};
    y = layout.machine_state.bottom;
  }
  y += px(14);

  const int gap = px(2);
  const std::array power_row_boxes = split_row(panel.left, panel.right, y, power_buttons, gap);
  const int power_row = power_row_boxes[0].height() + px(9);
  if (has_power_buttons) {
    layout.power_buttons = power_row_boxes;
    y += power_row;
  } else {
    // The plaque closes up: its lower edge, corners and all, rises by the row, so the space under
    // the option row stays as it is.
    for (auto* outline : {&layout.outer, &layout.inner}) {
      for (const std::size_t lower : {3u, 4u, 5u, 6u}) (*outline)[lower].y -= power_row;
    }
    layout.panel.bottom -= power_row;
    layout.size.height -= power_row;
  }

  // The start toggle takes what the Settings button leaves.
  const int option_height = std::max(settings.height, startup_toggle.height);
  const int settings_left = panel.right - settings.width;
  const int settings_top = y + (option_height - settings.height) / 2;
  layout.settings = {settings_left, settings_top, panel.right, settings_top + settings.height};
  layout.startup_toggle = {panel.left + gap, y, settings_left - px(8), y + option_height};
  return layout;
}

WarningLayout layout_warning(int dpi, const WarningMeasures& measures) {
  const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
  // Outline (2) and border (1) around the panel; each text pads 14 by 3.
  const int frame = px(3), pad_x = px(14), pad_y = px(3), gap = px(2);
  int inner_width = 0;
  const auto widen_to = [&](int width) { inner_width = std::max(inner_width, width); };
  for (const Extent& line : measures.lines) widen_to(line.width + 2 * pad_x);
  widen_to(measures.count.width + 2 * pad_x);
  if (measures.failure) widen_to(measures.failure->width + 2 * pad_x);
  if (measures.prompt) widen_to(measures.prompt->width + 2 * pad_x);
  if (measures.reason_prompt) widen_to(measures.reason_prompt->width + 2 * pad_x);
  widen_to(measures.abort.width + measures.confirm.width + 4 * gap + 2 * px(8));

  WarningLayout layout;
  const int left = frame, right = frame + inner_width;
  int y = frame;
  const auto stack = [&](Extent text, int padding) {
    const Box band{left + pad_x, y + padding, right - pad_x, y + padding + text.height};
    y += text.height + 2 * padding;
    return band;
  };
  // An entry of one line under its prompt.
  const auto entry = [&] {
    const int entry_height = measures.entry_text_height + px(8);
    const Box box{left + pad_x, y, right - pad_x, y + entry_height};
    y += entry_height + px(8);
    return box;
  };
  for (std::size_t i = 0; i < measures.lines.size(); ++i) {
    if (measures.reason_prompt && i == measures.reason_after) {
      layout.reason_prompt = stack(*measures.reason_prompt, pad_y);
      layout.reason_entry = entry();
    }
    layout.lines.push_back(stack(measures.lines[i], pad_y));
  }
  if (measures.reason_prompt && measures.reason_after >= measures.lines.size()) {
    layout.reason_prompt = stack(*measures.reason_prompt, pad_y);
    layout.reason_entry = entry();
  }
  // The count, or in its place the reason the command did not go through.
  if (measures.failure) {
    layout.failure = stack(*measures.failure, px(8));
  } else {
    layout.count = {left, y, right, y + measures.count.height + 2 * px(8)};
    y = layout.count.bottom;
  }
  if (measures.prompt) {
    layout.prompt = stack(*measures.prompt, pad_y);
    layout.entry = entry();
  }

  const auto [abort_box, confirm_box] =
      split_row(left + px(8), right - px(8), y, std::array{measures.abort, measures.confirm}, gap);
  layout.abort = abort_box;
  layout.confirm = confirm_box;
  y = abort_box.bottom + px(10);
  layout.size = {right + frame, y + frame};
  return layout;
}

Box wrapped_text_box(Box band, int dpi) {
  const int spare = band.width() - scale(WARNING_WRAP_WIDTH, dpi);
  if (spare > 0) {
    band.left += spare / 2;
    band.right -= spare / 2;
  }
  return band;
}

int entry_width(int dpi, int characters, int digit_width) { return characters * digit_width + scale(6, dpi); }

SettingsLayout layout_settings(int dpi, const SettingsMeasures& measures) {
  const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
  const auto& [text_height, label_width, control_widths, check_boxes, check_box_note, cancel, save,
               write_failure_height, controls, entry_text_inset] = measures;
  // Two columns: labels with 12 to their right, controls stretched over the second column.
  const int line_height = text_height + px(4);
  const int control_width =
      control_widths.empty() ? 0 : *std::max_element(control_widths.begin(), control_widths.end());
  const int left = px(14), second_column = left + label_width + px(12);
  const int right = second_column + control_width;
  const int pad = px(3);

  SettingsLayout layout;
  int y = px(12);
  for (std::size_t i = 0; i < control_widths.size(); ++i) {
    const SettingsControl control = i < controls.size() ? controls[i] : SettingsControl::entry;
    const int control_left = second_column + (control == SettingsControl::entry ? 0 : entry_text_inset);
    if (control == SettingsControl::note) {
      // Right under the field above it, clear of the entry's frame: nearer to it than to the next row.
      const int top = y - pad + px(2);
      layout.rows.push_back({{left, top, left + label_width, top}, {control_left, top, right, top + line_height}});
      y += line_height + px(2);
      continue;
    }
    layout.rows.push_back({{left, y + pad, left + label_width, y + pad + line_height},
                           {control_left, y + pad, right, y + pad + line_height}});
    y += line_height + 2 * pad;
  }
  for (int i = 0; i < check_boxes; ++i) {
    layout.check_boxes.push_back({left, y + pad, right, y + pad + line_height});
    y += line_height + 2 * pad;
  }
  if (check_box_note) {
    // Under the box's text, which starts after the 13-pixel box and 5 pixels of space.
    layout.check_box_note = Box{left + px(18), y - pad, right, y - pad + line_height};
    y += line_height;
  }
  y += px(12);
  const int button_height = std::max(save.height, cancel.height);
  layout.save = {right - save.width, y, right, y + button_height};
  layout.cancel = {layout.save.left - px(6) - cancel.width, y, layout.save.left - px(6), y + button_height};
  y += button_height + px(12);
  layout.client = {right + px(14), y};
  if (write_failure_height) {
    // Into the space under the buttons, as wide as the window less its padding.
    const int top = layout.client.height - px(6), bottom = top + *write_failure_height + px(4);
    layout.write_failure = Box{left, top, left + layout.client.width - px(28), bottom};
    layout.client.height = bottom + px(12);
  }
  return layout;
}

}  // namespace marquell
