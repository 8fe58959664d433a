#pragma once
// One edge of the environment frame on one monitor: bands of the accent colour along its edges and
// a tab at the middle of its top edge naming the machine, each edge a window no larger than what it
// shows. It stays above other windows and takes nothing: no click (each goes to the window below),
// no focus, no place in Alt+Tab or the taskbar.

#include <string>

#include "layout/frame_layout.h"
#include "layout/monitors.h"
#include "widget/ui/gdi.h"
#include "widget/ui/window.h"

namespace marquell {

inline constexpr wchar_t FRAME_WINDOW_CLASS[] = L"TavrolenMarquellFrame";

struct FrameLook {
  int width = 0;  // at 96 DPI
  COLORREF band = 0, text = 0;
  std::wstring tab_text;  // "WS-01 · Build server"
  friend bool operator==(const FrameLook&, const FrameLook&) = default;
};

class FrameWindow final : public ui::Window {
 public:
  FrameWindow(ui::WindowKey key, const Monitor& monitor, FrameEdge edge, FrameLook look);

  const Monitor& monitor() const { return monitor_; }
  FrameEdge edge() const { return edge_; }
  const FrameLook& look() const { return look_; }
  int dpi() const { return dpi_; }
  void set_look(FrameLook look);

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  // Sizes at the window's DPI, the window's place on its monitor and, for the top edge, its shape:
  // the band and the tab.
  void lay_out();

  Monitor monitor_;
  FrameEdge edge_;
  FrameLook look_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  ui::UniqueFont font_;
  FrameLayout layout_;
};

}  // namespace marquell
