#include "widget/frame_window.h"

namespace marquell {

FrameWindow::FrameWindow(ui::WindowKey, const Monitor& monitor, FrameEdge edge, FrameLook look)
    : monitor_(monitor), edge_(edge), look_(std::move(look)) {
  ui::WindowArguments arguments{FRAME_WINDOW_CLASS};
  arguments.style = WS_POPUP;
  // Layered and transparent: clicks go through it, also where it is painted.
  arguments.ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED;
  // On its monitor, so that it takes the monitor's scale; lay_out gives it its size.
  arguments.position = {static_cast<LONG>(monitor.area.left), static_cast<LONG>(monitor.area.top)};
  arguments.size = {1, 1};
  arguments.background = look_.band;
  if (!create(arguments)) return;
  SetLayeredWindowAttributes(hwnd(), 0, 255, LWA_ALPHA);
  if (const UINT dpi = GetDpiForWindow(hwnd())) dpi_ = static_cast<int>(dpi);
  lay_out();
  ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
}

void FrameWindow::set_look(FrameLook look) {
  if (look == look_) return;
  look_ = std::move(look);
  set_background(look_.band);
  lay_out();
}

void FrameWindow::lay_out() {
  font_ = ui::create_font(8, true, dpi_);
  const ScreenRect& area = monitor_.area;
  SIZE text{};
  {
    ui::WindowDc dc(hwnd());
    text = ui::measure_text(dc.get(), font_.get(), look_.tab_text);
  }
  layout_ = layout_frame(dpi_, {static_cast<int>(area.right - area.left), static_cast<int>(area.bottom - area.top)},
                         look_.width, ui::to_extent(text));
  const Box piece = frame_piece(layout_, edge_);
  SetWindowPos(hwnd(), nullptr, static_cast<int>(area.left) + piece.left, static_cast<int>(area.top) + piece.top,
               piece.width(), piece.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (edge_ == FrameEdge::top) {
    // The top edge's window starts at the monitor's corner: the layout's boxes are its own.
    const Box& band = layout_.bands[0];
    ui::UniqueRegion shape(CreateRectRgn(band.left, band.top, band.right, band.bottom));
    const ui::UniqueRegion tab(CreateRectRgn(layout_.tab.left, layout_.tab.top, layout_.tab.right, layout_.tab.bottom));
    CombineRgn(shape.get(), shape.get(), tab.get(), RGN_OR);
    // Once set, the region is the window's, which deletes it; one not set is still ours.
    if (SetWindowRgn(hwnd(), shape.get(), TRUE)) shape.release();
  }
  InvalidateRect(hwnd(), nullptr, TRUE);
}

LRESULT FrameWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      // The band is the window's background; the top edge also names the machine.
      ui::PaintScope paint(hwnd());
      if (edge_ == FrameEdge::top) {
        ui::draw_text(paint.dc(), font_.get(), look_.tab_text, ui::to_rect(layout_.tab_text), look_.text,
                      DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      }
      return 0;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_DPICHANGED:
      // The monitor's scale changed: the frame stays along the monitor's edges, its bands scaled.
      dpi_ = LOWORD(wparam);
      lay_out();
      return 0;
    default:
      return Window::on_message(message, wparam, lparam);
  }
}

}  // namespace marquell
