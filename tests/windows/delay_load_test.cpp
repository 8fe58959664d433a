// A screen reader's question to a window of a program where a delay-loaded DLL, or one of its
// functions, cannot be had: this program is linked with such an import library in place of the
// exe's (tests/windows/delay-load/CASE). The question ends with the error, the program goes on.
#include <gtest/gtest.h>

#include "widget/ui/accessible.h"

namespace marquell {
namespace {

constexpr wchar_t CLASS_NAME[] = L"MarquellDelayLoadTest";

// Answers WM_GETOBJECT through the Accessible in the window's user data.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* accessible = reinterpret_cast<ui::Accessible*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_GETOBJECT && accessible) return accessible->answer(wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST(MissingDelayLoad, AScreenReadersQuestionEndsWithTheErrorAndTheProgramGoesOn) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = CLASS_NAME;
  ASSERT_TRUE(RegisterClassExW(&window_class));
  const HWND window = CreateWindowExW(0, CLASS_NAME, L"WS-01", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr,
                                      window_class.hInstance, nullptr);
  ASSERT_TRUE(window);
  {
    ui::Accessible accessible(window, [] { return ui::AccessibleFacts{L"WS-01", L"Computer", {}, ROLE_SYSTEM_CLIENT, 0}; });
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&accessible));
    // As a screen reader's oleacc asks, which hands a failure on as it stands (AccessibleObjectFromWindow);
    // a second question finds nothing left half done.
    for (int question = 0; question < 2; ++question) {
      EXPECT_EQ(SendMessageW(window, WM_GETOBJECT, 0, OBJID_CLIENT), LRESULT{HRESULT_FROM_WIN32(MARQUELL_MISSING)})
          << question;
    }
    // An announcement without its live-region mark, which needs COM: the event still goes out.
    accessible.announce();
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  DestroyWindow(window);
  UnregisterClassW(CLASS_NAME, window_class.hInstance);
}

}  // namespace
}  // namespace marquell
