// Reads the widget's window as a screen reader does, from another process: the name and the
// description of its client area's accessible object, one per line in UTF-8; then, given
// "controls", the name of each visible control's accessible object, one per line. Given a control's
// id instead, it reads that control: its name, and "unavailable" or "available".
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text, UINT length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), converted.data(), size, nullptr, nullptr);
  return converted;
}

std::string read(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  std::string value;
  if ((object->*get)(self, &text) == S_OK && text) value = utf8(text, SysStringLen(text));
  SysFreeString(text);
  return value;
}


// The accessible name of the client area of `window`, or "" when it has none.
std::string name_of(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object)))) {
    return {};
  }
  std::string name = read(object, &IAccessible::get_accName);
  object->Release();
  return name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HWND window = FindWindowW(L"TavrolenMarquell", L"Tavrolen Marquell");
  const bool controls = argc > 1 && std::wstring(argv[1]) == L"controls";
  const bool control = argc > 1 && !controls;
  if (window && control) window = GetDlgItem(window, _wtoi(argv[1]));
  if (!window) return 2;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  int status = 4;
  IAccessible* object = nullptr;
  if (SUCCEEDED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&object)))) {
    if (control) {
      VARIANT self{}, state{};
      self.vt = VT_I4;
      self.lVal = CHILDID_SELF;
      const bool unavailable = object->get_accState(self, &state) == S_OK && state.vt == VT_I4 &&
                               (state.lVal & STATE_SYSTEM_UNAVAILABLE);
      std::printf("%s\n%s\n", read(object, &IAccessible::get_accName).c_str(),
                  unavailable ? "unavailable" : "available");
    } else {
      std::printf("%s\n%s\n", read(object, &IAccessible::get_accName).c_str(),
                  read(object, &IAccessible::get_accDescription).c_str());
    }
    object->Release();
    status = 0;
  }
  for (HWND child = controls ? GetWindow(window, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child)) std::printf("%s\n", name_of(child).c_str());
  }
  CoUninitialize();
  return status;
}
