#pragma once
// One widget per logon session. A named mutex in the session's own namespace marks that a widget
// runs, and a later start finds the widget's root window by its class and signals it there, so the
// request runs through the widget's own message loop. Any program may take that name or make a
// window of that class, so neither is believed alone: a window counts as the widget only when it
// answers the handshake and its process runs this very program file.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/win32_handle.h"

namespace marquell {

inline constexpr wchar_t INSTANCE_MUTEX_NAME[] = L"Local\\Tavrolen.Marquell.Widget";
// A widget that has just made the mutex may not have its window yet.
inline constexpr std::chrono::milliseconds WIDGET_WINDOW_WAIT{10000};
inline constexpr std::chrono::milliseconds WIDGET_POLL_STEP{50};
inline constexpr std::chrono::milliseconds WIDGET_END_WAIT{30000};

class InstanceGuard {
 public:
  // Makes the session's mutex. Not claimed when it exists already (a widget's, or someone else's),
  // when another kind of object has its name, or when it cannot be made at all.
  static InstanceGuard claim();
  bool claimed() const { return static_cast<bool>(mutex_); }

 private:
  explicit InstanceGuard(UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}

  UniqueKernelHandle mutex_;
};

// A widget of this program in this session: its root window and its process.
struct RunningWidget {
  HWND window;
  DWORD process_id;
};

// What the guard learns of the session and does in it: the Win32 session below, or a test's.
class WidgetSession {
 public:
  // Whether anything in the session has the mutex's name: a widget's mutex, or another's object.
  virtual bool name_taken() const = 0;
  // A window of the root's class that proves to be a widget of this program; none when none does.
  virtual std::optional<RunningWidget> find_widget() const = 0;
  virtual void show(const RunningWidget& widget) = 0;
  // Closes the widget as another program would (WM_CLOSE); whether its process ended within `wait`.
  virtual bool close(const RunningWidget& widget, std::chrono::milliseconds wait) = 0;
  virtual std::chrono::milliseconds now() const = 0;
  virtual void pause(std::chrono::milliseconds span) = 0;

 protected:
  ~WidgetSession() = default;
};

// The session's widget. While the name is taken and no widget proves itself, asks again for up to
// WIDGET_WINDOW_WAIT: the name may be a widget's whose window is not there yet.
std::optional<RunningWidget> await_widget(WidgetSession& session);

enum class QuitResult { ended, none_running, still_running };

// Closes every widget of the session in turn and waits for each process to end.
QuitResult quit_widgets(WidgetSession& session);

// Whether `window` answers the handshake and its process runs the program file at `program`.
bool proves_widget(HWND window, const std::wstring& program);

// The full path of the process's program file; empty when it cannot be read.
std::wstring process_image(HANDLE process);

class SystemWidgetSession final : public WidgetSession {
 public:
  bool name_taken() const override;
  std::optional<RunningWidget> find_widget() const override;
  void show(const RunningWidget& widget) override;
  bool close(const RunningWidget& widget, std::chrono::milliseconds wait) override;
  std::chrono::milliseconds now() const override;
  void pause(std::chrono::milliseconds span) override;

 private:
  std::wstring program_ = process_image(GetCurrentProcess());
};

}  // namespace marquell
