#pragma once
// Contrast as WCAG 2 defines it, and the accent made readable where it is drawn as text: on the
// plaque's face (the role) and on the warning's panel (the machine's name in large letters).

#include "config/color.h"

namespace marquell {

// The backgrounds the accent is drawn on as text, and the settings window's.
inline constexpr Rgb PLAQUE_FACE{0x10, 0x13, 0x17};
inline constexpr Rgb WARNING_PANEL{0x22, 0x0b, 0x0d};
inline constexpr Rgb SETTINGS_PANEL{0x10, 0x12, 0x14};
// The line around each settings entry, at least 3:1 against the window, as a field's boundary needs.
inline constexpr Rgb SETTINGS_ENTRY_FRAME{0x6b, 0x72, 0x80};

// Ordinary text needs 4.5:1; large text (18 points, or 14 bold) and the boundaries of controls 3:1.
inline constexpr double TEXT_CONTRAST = 4.5;
inline constexpr double LARGE_TEXT_CONTRAST = 3.0;

// Of the sRGB colour, 0 for black to 1 for white.
double relative_luminance(Rgb color);
// From 1 (the same luminance) to 21 (black and white), whichever of the two is lighter.
double contrast_ratio(Rgb a, Rgb b);

// `color` itself when it stands out from the dark `background` by `minimum`, otherwise `color`
// mixed with the least white that reaches it (white itself when nothing less does).
Rgb lightened_to_contrast(Rgb color, Rgb background, double minimum);

// The role's colour on the plaque, and the machine name's on the warning, for this accent.
Rgb plaque_role_color(Rgb accent);
Rgb warning_name_color(Rgb accent);

}  // namespace marquell
