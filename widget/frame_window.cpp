#include "widget/frame_window.h"

namespace marquell {

FrameWindow::FrameWindow(ui::WindowKey, const Monitor& monitor, FrameLook look)
    : monitor_(monitor), look_(std::move(look)) {
  ui::WindowArguments arguments{FRAME_WINDOW_CLASS};
  arguments.style = WS_POPUP;
  // Layered and transparent: clicks go through it, also where it is painted.
  arguments.ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED;
  const ScreenRect& area = monitor.area;
  arguments.bounds = {static_cast<LONG>(area.left), static_cast<LONG>(area.top),
                      static_cast<LONG>(area.right - area.left), static_cast<LONG>(area.bottom - area.top)};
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
  const HRGN shape = CreateRectRgn(0, 0, 0, 0);
  for (const Box& box : layout_.bands) {
    const HRGN band = CreateRectRgn(box.left, box.top, box.right, box.bottom);
    CombineRgn(shape, shape, band, RGN_OR);
    DeleteObject(band);
  }
  const HRGN tab = CreateRectRgn(layout_.tab.left, layout_.tab.top, layout_.tab.right, layout_.tab.bottom);
  CombineRgn(shape, shape, tab, RGN_OR);
  DeleteObject(tab);
  SetWindowRgn(hwnd(), shape, TRUE);  // the window owns the region from here on
  InvalidateRect(hwnd(), nullptr, TRUE);
}

LRESULT FrameWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      ui::PaintScope paint(hwnd());
      for (const Box& box : layout_.bands) ui::fill_rect(paint.dc(), ui::to_rect(box), look_.band);
      ui::fill_rect(paint.dc(), ui::to_rect(layout_.tab), look_.band);
      ui::draw_text(paint.dc(), font_.get(), look_.tab_text, ui::to_rect(layout_.tab_text), look_.text,
                    DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      return 0;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_DPICHANGED:
      // The monitor's scale changed: the frame stays on the whole monitor, its bands scaled.
      dpi_ = LOWORD(wparam);
      SetWindowPos(hwnd(), nullptr, static_cast<int>(monitor_.area.left), static_cast<int>(monitor_.area.top),
                   static_cast<int>(monitor_.area.right - monitor_.area.left),
                   static_cast<int>(monitor_.area.bottom - monitor_.area.top), SWP_NOZORDER | SWP_NOACTIVATE);
      lay_out();
      return 0;
    default:
      return Window::on_message(message, wparam, lparam);
  }
}

}  // namespace marquell
