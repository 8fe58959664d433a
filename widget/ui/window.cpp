#include "widget/ui/window.h"

#include <algorithm>

#include "widget/resource.h"
#include "widget/ui/control.h"

namespace marquell::ui {
namespace {

constexpr UINT WM_APP_RUN_POSTED = WM_APP + 1;

}  // namespace

Window::~Window() {
  if (window_) {
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    window_.reset();
  }
}

void Window::post(Callback<void()> task) {
  posted_.push_back(std::move(task));
  PostMessageW(hwnd(), WM_APP_RUN_POSTED, 0, 0);
}

void Window::run_posted_tasks() {
  std::vector<Callback<void()>> tasks;
  tasks.swap(posted_);
  for (auto& task : tasks) task();
}

UniqueWindow create_control(const WindowArguments& arguments, HFONT font) {
  const POINT& position = arguments.position;
  const SIZE& size = arguments.size;
  UniqueWindow control(CreateWindowExW(arguments.ex_style, arguments.class_name, arguments.title,
                                       WS_CHILD | arguments.style, position.x, position.y, size.cx, size.cy,
                                       arguments.parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(arguments.id)),
                                       GetModuleHandleW(nullptr), nullptr));
  if (control) SendMessageW(control.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

Control* Window::control_for(UINT message, WPARAM, LPARAM lparam) const {
  HWND control = nullptr;
  switch (message) {
    case WM_DRAWITEM:
      control = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hwndItem;
      break;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      control = reinterpret_cast<HWND>(lparam);
      break;
    default:
      return nullptr;
  }
  if (!control) return nullptr;
  const auto found = std::ranges::find(controls_, control, &Control::hwnd);
  return found == controls_.end() ? nullptr : *found;
}

bool Window::create(const WindowArguments& arguments) {
  set_background(arguments.background);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!GetClassInfoExW(instance, arguments.class_name, &window_class)) {
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = arguments.class_name;
    if (arguments.application_icon) {
      // Shared icons belong to the system: nothing to destroy.
      const auto load = [instance](int size_metric) {
        const int size = GetSystemMetrics(size_metric);
        return static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(MARQUELL_ICON_ID), IMAGE_ICON, size, size, LR_SHARED));
      };
      window_class.hIcon = load(SM_CXICON);
      window_class.hIconSm = load(SM_CXSMICON);
    }
    RegisterClassExW(&window_class);
  }
  const POINT& position = arguments.position;
  const SIZE& size = arguments.size;
  const HWND created = CreateWindowExW(arguments.ex_style, arguments.class_name, arguments.title, arguments.style,
                                       position.x, position.y, size.cx, size.cy, arguments.parent, nullptr, instance,
                                       this);
  return created != nullptr;
}

void Window::set_background(COLORREF background) { background_.reset(CreateSolidBrush(background)); }

LRESULT Window::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd(), &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, background_.get());
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd(), message, wparam, lparam);
  }
}

LRESULT CALLBACK Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_.reset(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->window_.release();
      // The children went before their parent: nothing of theirs is left to destroy.
      for (Control* control : self->controls_) control->let_go();
      self->on_destroyed();
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_APP_RUN_POSTED:
      self->run_posted_tasks();
      return 0;
    default:
      break;
  }
  if (Control* control = self->control_for(message, wparam, lparam)) {
    if (const std::optional<LRESULT> answer = control->on_parent_message(message, wparam, lparam)) return *answer;
  }
  return self->on_message(message, wparam, lparam);
}

int run_message_loop(HWND root, WaitList& waits, const Callback<void()>& on_escape) {
  while (true) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      const HWND top = GetAncestor(message.hwnd, GA_ROOT);
      const bool is_key = message.message == WM_KEYDOWN || message.message == WM_CHAR || message.message == WM_KEYUP;
      if (is_key && (message.wParam == VK_RETURN || message.wParam == '\r' || message.wParam == '\n')) continue;
      if (is_key && top == root && message.wParam == VK_ESCAPE) {
        if (message.message == WM_KEYDOWN) on_escape();
        continue;
      }
      if (top && IsDialogMessageW(top, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    waits.wait(INFINITE);
  }
}

}  // namespace marquell::ui
