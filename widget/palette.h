#pragma once
// The colours each view draws with: its own, or, while Windows' high contrast is on, the system's.
// Under high contrast every shape stays: buttons and entries get a frame in their text colour,
// and the warning's title and count stand in the highlight colours.

#include <windows.h>

#include <optional>

#include "platform/platform.h"
#include "power/power_action.h"
#include "widget/ui/flat_button.h"

namespace marquell {

// The system's colours that the views take under high contrast (GetSysColor).
struct SystemColors {
  COLORREF window, window_text, highlight, highlight_text, button_face, button_text, gray_text;
  friend bool operator==(const SystemColors&, const SystemColors&) = default;
};

// The system's colours while high contrast is on, otherwise none.
using Contrast = std::optional<SystemColors>;

// The system's colours when the platform says high contrast is on.
Contrast read_contrast(const Platform& platform);

struct PlaqueColors {
  COLORREF face, inner_outline, name, accent;  // the accent: outer outline, top line and role
  ui::ButtonLook startup_toggle, settings;
  COLORREF toggle_ring;
};

struct WarningColors {
  COLORREF panel, outline, border;
  COLORREF title, title_band;  // the band behind the title, painted only when it differs from the panel
  COLORREF name, role, action;
  COLORREF count, count_band;
  COLORREF entry, entry_text;  // the entry for the typed machine name
  std::optional<COLORREF> entry_frame;
  ui::ButtonLook abort, confirm;
};

struct SettingsColors {
  COLORREF panel, label, value, entry, entry_text;
  std::optional<COLORREF> entry_frame;
  ui::ButtonLook check_box, cancel, save;
  COLORREF warning;  // the line that says the file could not be written
};

struct FrameColors {
  COLORREF band, text;  // the frame and its tab; the tab's text
};

// `accent` and `toggle` (the start-toggle palette) are the plaque's own; high contrast replaces them.
PlaqueColors plaque_colors(COLORREF accent, const ui::ButtonLook& toggle, const Contrast& contrast);
// The plaque's button for the action.
ui::ButtonLook power_button_look(PowerAction action, const Contrast& contrast);
WarningColors warning_colors(COLORREF accent, const Contrast& contrast);
SettingsColors settings_colors(const Contrast& contrast);
// The accent with the plaque's dark face or white as the tab's text, whichever stands out more.
FrameColors frame_colors(COLORREF accent, const Contrast& contrast);

}  // namespace marquell
