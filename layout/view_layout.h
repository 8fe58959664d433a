#pragma once
// Where everything goes on the plaque, the power warning and the settings window, from the sizes
// of their texts and buttons as measured at `dpi`. Every result is in pixels at `dpi`.

#include <array>
#include <optional>
#include <vector>

namespace marquell {

struct Extent {
  int width = 0, height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Box&, const Box&) = default;
};

// Two buttons side by side between `left` and `right`, `gap` in from each end and 2 * `gap` apart:
// each its natural width plus half of what the row leaves, the second taking the odd pixel.
std::array<Box, 2> split_row(int left, int right, int top, Extent first, Extent second, int gap);

// The line of the machine's addresses under the role, when the plaque shows it: its height at 96 DPI,
// by which the plaque grows.
inline constexpr int ADDRESS_LINE_HEIGHT = 16;

// The plaque's size: 292 x 154 at 96 DPI, taller by the address line when it shows one.
Extent plaque_size(int dpi, bool address_line = false);

struct PlaqueLayout {
  Extent size;
  Box name, role;
  Box addresses;  // empty without the line
  Box shutdown, restart, startup_toggle, settings;
};
PlaqueLayout layout_plaque(int dpi, int name_height, int role_height, Extent shutdown, Extent restart,
                           Extent startup_toggle, Extent settings, bool address_line = false);

// Each of the warning's lines wraps at this width, at 96 DPI.
inline constexpr int WARNING_WRAP_WIDTH = 300;

// The warning's texts and buttons as measured: texts as wrapped at the wrap width.
struct WarningMeasures {
  // The four fixed lines, then the notes.
  std::vector<Extent> lines;
  // The widest count, on one line.
  Extent count;
  // The reason the command did not go through, shown in the count's place.
  std::optional<Extent> failure;
  // The typed-name prompt, and the height of one line of its entry's font.
  std::optional<Extent> prompt;
  int entry_text_height = 0;
  Extent abort, confirm;
};

struct WarningLayout {
  Extent size;
  // The band each text stands in, the panel's width less its padding.
  std::vector<Box> lines;
  // Empty when the failure shows.
  Box count;
  std::optional<Box> failure, prompt, entry;
  Box abort, confirm;
};
WarningLayout layout_warning(int dpi, const WarningMeasures& measures);
// Where a warning text standing in `band` is drawn: wrapped at the wrap width and centred, however
// wide the panel is.
Box wrapped_text_box(Box band, int dpi);

// The settings window's entry for `characters` digits in the label font.
int entry_width(int dpi, int characters, int digit_width);

struct SettingsLayout {
  Extent client;
  struct Row {
    Box label, control;
  };
  std::vector<Row> rows;
  std::vector<Box> check_boxes;
  // A note under the last check box's text.
  std::optional<Box> check_box_note;
  Box cancel, save;
};
// Rows of a label and a control, then check boxes and, if asked for, a note under the last one,
// then Cancel and Save at the bottom right.
// `text_height` is the taller of the two fonts' lines, `label_width` the widest label.
SettingsLayout layout_settings(int dpi, int text_height, int label_width, const std::vector<int>& control_widths,
                               int check_boxes, bool check_box_note, Extent cancel, Extent save);

}  // namespace marquell
