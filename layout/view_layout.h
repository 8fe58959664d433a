#pragma once
// Where everything goes on the plaque, the power warning and the settings window, from the sizes
// of their texts and buttons as measured at `dpi`. Every result is in pixels at `dpi`.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "power/power_actions.h"

namespace marquell {

struct Extent {
  int width = 0, height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  friend bool operator==(const Box&, const Box&) = default;
};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Buttons side by side between `left` and `right`, `gap` in from each end and 2 * `gap` apart, as
// tall as the tallest: each its natural width plus an even share of what the row leaves, the last
// taking the odd pixels.
template <std::size_t N>
std::array<Box, N> split_row(int left, int right, int top, const std::array<Extent, N>& natural, int gap) {
  int widths = 0, height = 0;
  for (const Extent& button : natural) {
    widths += button.width;
    height = std::max(height, button.height);
  }
  const int share = std::max(0, right - left - widths - 2 * gap * static_cast<int>(N)) / static_cast<int>(N);
  std::array<Box, N> row{};
  for (int i = 0, x = left + gap; i < static_cast<int>(N); ++i) {
    const int end = i + 1 < static_cast<int>(N) ? x + natural[i].width + share : right - gap;
    row[i] = {x, top, end, top + height};
    x = end + 2 * gap;
  }
  return row;
}

// The plaque's shape at 96 DPI: a face of fixed size, two cut-corner outlines inset from its edge,
// the accent line along the top, 6 pixels inside the outer cut corners and 3 below its top edge, and
// the panel that holds the texts and buttons.
struct PlaqueGeometry {
  Extent size;
  int corner_cut;
  int outer_inset, outer_outline;
  int inner_inset, inner_outline;
  Box top_line;
  Box panel;
};
inline constexpr PlaqueGeometry PLAQUE_GEOMETRY{
    .size = {292, 154},
    .corner_cut = 14,
    .outer_inset = 3,
    .outer_outline = 2,
    .inner_inset = 9,
    .inner_outline = 1,
    .top_line = {23, 6, 269, 7},
    .panel = {14, 12, 278, 142},
};

// The line of the machine's addresses under the role, when the plaque shows it: its height at 96 DPI,
// by which the plaque, its outlines and its panel grow. The line of the machine's state, under it,
// is as high.
inline constexpr int ADDRESS_LINE_HEIGHT = 16;

// The plaque's size: 292 x 154 at 96 DPI, taller by each of its `lines` under the role.
Extent plaque_size(int dpi, int lines = 0);

// The eight corners of `box` with its corners cut by `cut`, clockwise from the top edge's left end,
// each corner scaled from 96 DPI on its own so no rounding adds up.
std::array<Point, 8> cut_corner_polygon(Box box, int cut, int dpi);

// The plaque's texts and buttons as measured, and the rows it has.
struct PlaqueMeasures {
  int name_height = 0, role_height = 0;
  // One button a power action, by index_of.
  std::array<Extent, POWER_ACTION_COUNT> power_buttons{};
  Extent startup_toggle, settings;
  // With it the plaque is taller by the line (ADDRESS_LINE_HEIGHT), and with `state_line` by one more under it.
  bool address_line = false;
  bool state_line = false;
  // Without them the plaque has no power buttons (their boxes are empty) and is shorter by their row,
  // as tall as `power_buttons` would be, and the space under it.
  bool has_power_buttons = true;
};

struct PlaqueLayout {
  Extent size;
  // The outlines, their widths in pixels, the top line and the panel.
  std::array<Point, 8> outer, inner;
  int outer_outline = 0, inner_outline = 0;
  Box top_line, panel;
  Box name, role;
  Box addresses;  // empty without the line
  Box machine_state;  // empty without the line
  // One box a power action, by index_of.
  std::array<Box, POWER_ACTION_COUNT> power_buttons;
  Box startup_toggle, settings;
};
PlaqueLayout layout_plaque(int dpi, const PlaqueMeasures& measures);

// Each of the warning's lines wraps at this width, at 96 DPI.
inline constexpr int WARNING_WRAP_WIDTH = 300;

// The warning's texts and buttons as measured: texts as wrapped at the wrap width.
struct WarningMeasures {
  // The fixed lines (title, machine, role, purpose when shown, action), then the notes.
  std::vector<Extent> lines;
  // The widest count, on one line.
  Extent count;
  // The reason the command did not go through, shown in the count's place.
  std::optional<Extent> failure;
  // The typed-name prompt, and the height of one line of its entry's font.
  std::optional<Extent> prompt;
  int entry_text_height = 0;
  // The reason's prompt, with an entry under it, after this many of `lines` (under the action).
  std::optional<Extent> reason_prompt;
  std::size_t reason_after = 0;
  Extent abort, confirm;
};

struct WarningLayout {
  Extent size;
  // The band each text stands in, the panel's width less its padding.
  std::vector<Box> lines;
  // Empty when the failure shows.
  Box count;
  std::optional<Box> failure, prompt, entry, reason_prompt, reason_entry;
  Box abort, confirm;
};
WarningLayout layout_warning(int dpi, const WarningMeasures& measures);
// Where a warning text standing in `band` is drawn: wrapped at the wrap width and centred, however
// wide the panel is.
Box wrapped_text_box(Box band, int dpi);

// The settings window's entry for `characters` digits in the label font.
int entry_width(int dpi, int characters, int digit_width);

enum class SettingsControl { entry, value, note };

// The settings window's texts and controls as measured.
struct SettingsMeasures {
  // The taller of the two fonts' lines, and the widest label.
  int text_height = 0;
  int label_width = 0;
  // Each row's control: its text's width, or an entry's.
  std::vector<int> control_widths;
  int check_boxes = 0;
  // A note under the last check box's text.
  bool check_box_note = false;
  Extent cancel, save;
  // The height of the line that says the settings could not be written, while it shows.
  std::optional<int> write_failure_height;
  // What each row's control is (an entry where none is said). A value or a note starts where an
  // entry's text does, `entry_text_inset` into the column; a note stands right under its field.
  std::vector<SettingsControl> controls = {};
  int entry_text_inset = 0;
};

struct SettingsLayout {
  Extent client;
  struct Row {
    Box label, control;
  };
  std::vector<Row> rows;
  std::vector<Box> check_boxes;
  std::optional<Box> check_box_note;
  Box cancel, save;
  std::optional<Box> write_failure;
};
// Rows of a label and a control, then the check boxes and the note, then Cancel and Save at the
// bottom right, and under them the line that says the file could not be written.
SettingsLayout layout_settings(int dpi, const SettingsMeasures& measures);

}  // namespace marquell
