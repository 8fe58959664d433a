#pragma once
// The desktop's monitors as the window system lists them.

#include <windows.h>

#include "layout/monitors.h"

namespace marquell::ui {

// Every monitor of the desktop, the primary first; at least the primary.
Monitors read_monitors();

inline ScreenRect to_screen_rect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The window's rectangle on the screen.
ScreenRect window_rect(HWND window);

}  // namespace marquell::ui
