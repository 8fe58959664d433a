#pragma once
// What assistive technology reads for a window we paint ourselves: an IAccessible for the
// window's client area, answered from WM_GETOBJECT. UI Automation reads it through its MSAA bridge.

#include <windows.h>
#include <oleacc.h>

#include <optional>
#include <string>

#include "platform/callback.h"
#include "platform/unique_resource.h"

namespace marquell::ui {

struct AccessibleFacts {
  std::wstring name;
  std::wstring description;
  std::wstring value;
  long role = 0;   // ROLE_SYSTEM_*
  long state = 0;  // STATE_SYSTEM_* added to what the system reports for the window
};

// The thread's COM apartment, joined for the object's lifetime (calls balance per thread).
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialized_;
};

inline void release_com(IUnknown* object) { object->Release(); }
// Holds one reference to a COM object.
template <typename Interface>
using UniqueCom = UniqueResource<NullHandleTraits<Interface*, release_com>>;

class AccessibleObject;

// Owns the accessible object of one window. `describe` is asked at every question, so the answers
// follow what the window shows. Outside holders of the object get "disconnected" once this owner
// is gone; the window's messages must stop reaching `answer` before then.
class Accessible {
 public:
  Accessible(HWND window, Callback<AccessibleFacts()> describe);
  ~Accessible();
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // WM_GETOBJECT: the client object, or DefWindowProc's answer for every other object id.
  LRESULT answer(WPARAM wparam, LPARAM lparam);
  // Tells listening assistive technology that the client area changed (EVENT_OBJECT_*).
  void notify(DWORD event) const;
  // Asks screen readers to read the client area out now, wherever the focus is: an alert for MSAA
  // readers, and a change of an assertive live region for UI Automation clients.
  void announce();

 private:
  // The thread joins the apartment at the first question or announcement, not at start: most
  // starts never meet a screen reader, and joining costs more than the rest of the start-up. The
  // COM and accessibility DLLs are loaded first, whole: 0, or the error that a missing DLL or
  // function gives, so that the question fails where a first call of it would end the widget.
  DWORD join_apartment();

  HWND window_;
  Callback<AccessibleFacts()> describe_;
  std::optional<ComApartment> apartment_;  // outlives the objects below
  UniqueCom<AccessibleObject> object_;  // created at the first question
  UniqueCom<IAccPropServices> annotations_;  // holds the live-region mark from the first announcement
};

// `text` without the '&' that marks a mnemonic ("&&" stays one '&').
std::wstring without_mnemonic(std::wstring_view text);

}  // namespace marquell::ui
