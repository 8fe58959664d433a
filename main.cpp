// The program entry. Without arguments: the configuration folder, the widget's window, its
// controller and the event loop, which runs until the window system destroys the window; a start
// while a widget runs in this session only shows that one. The options serve scripts and Windows.

#include <windows.h>

#include "app/command_line.h"
#include "app/startup_commands.h"
#include "app/status.h"
#include "config/json.h"
#include "config/config_store.h"
#include "config/policy.h"
#include "desktop/package_steps.h"
#include "desktop/startup_launcher.h"
#include "platform/win32_event_log.h"
#include "platform/win32_process.h"
#include "platform/win32_text.h"
#include "text/languages.h"
#include "widget/marquell.h"
#include "widget/package_end.h"
#include "widget/single_instance.h"
#include "widget/ui/timer_scheduler.h"

namespace {

// How long the package waits for the widgets of every session to end, as --quit waits for one.
constexpr std::chrono::seconds PACKAGE_END_WAIT{30};

int run_widget(marquell::Platform& platform, const marquell::Language& language) {
  const auto guard = marquell::InstanceGuard::claim();
  if (!guard.claimed()) {
    // A widget of this session, or a name someone else holds: then this one runs after all.
    marquell::SystemWidgetSession session;
    if (const auto running = marquell::await_widget(session)) {
      session.show(*running);
      return marquell::EXIT_DONE;
    }
  }
  marquell::take_ended_by_package(platform);  // a widget that runs waits for nothing
  // Asked before the user's programs from before any window exists; the guard follows the policy
  // from then on.
  if (marquell::read_policies(platform).number(marquell::Policy::guard_windows_shutdown) == 1u) {
    platform.ask_first_at_shutdown(true);
  }
  platform.create_folders(marquell::locate_config(platform).folder);
  marquell::ui::WaitList waits;
  const auto root = marquell::ui::make_window<marquell::RootWindow>();
  const auto scheduler = marquell::ui::make_window<marquell::ui::TimerScheduler>(waits);
  if (!root || !scheduler) return marquell::EXIT_FAILED;
  marquell::SystemEventLog events(platform);
  marquell::Marquell widget(*root, platform, *scheduler, events, language);
  const marquell::PackageEndWatch package_end(*scheduler, platform, root->hwnd());
  return marquell::ui::run_message_loop(root->hwnd(), waits, [&widget] { widget.abort_action(); });
}

int exit_code(marquell::PackageEndResult result) {
  switch (result) {
    case marquell::PackageEndResult::ended:
      return marquell::EXIT_DONE;
    case marquell::PackageEndResult::none_running:
      return marquell::EXIT_NOT_RUNNING;
    case marquell::PackageEndResult::still_running:
      break;
  }
  return marquell::EXIT_FAILED;
}

// Where the widget's window stands: its monitor, its scale and its rectangle in screen pixels.
std::optional<marquell::WidgetPlacement> placement_of(HWND window) {
  RECT bounds{};
  MONITORINFOEXW monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetWindowRect(window, &bounds) ||
      !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return std::nullopt;
  }
  const UINT dpi = GetDpiForWindow(window);
  return marquell::WidgetPlacement{.monitor = marquell::to_utf8(monitor.szDevice),
                                   .primary_monitor = (monitor.dwFlags & MONITORINFOF_PRIMARY) != 0,
                                   .dpi = dpi ? dpi : USER_DEFAULT_SCREEN_DPI,
                                   .x = bounds.left,
                                   .y = bounds.top,
                                   .width = bounds.right - bounds.left,
                                   .height = bounds.bottom - bounds.top};
}

// --status: reads, changes nothing.
int print_status(const marquell::Platform& platform, const marquell::Language& language, bool json) {
  marquell::SystemWidgetSession session;
  std::optional<marquell::WidgetWindow> window;
  if (const auto widget = session.find_widget()) {
    const marquell::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, widget->process_id));
    window = marquell::WidgetWindow{.process_id = widget->process_id,
                                    .program = marquell::to_utf8(process ? marquell::process_image(process.get()) : L""),
                                    .placement = placement_of(widget->window)};
  }
  const marquell::StatusRecord status = marquell::read_status(platform, std::move(window));
  marquell::write_to_console(marquell::ConsoleStream::output,
                             json ? marquell::format_json(marquell::status_json(status), marquell::TEXT_LINE_ENDING)
                                  : marquell::status_text(language, status));
  return marquell::status_exit_code(status);
}

int quit_exit_code() {
  marquell::SystemWidgetSession session;
  switch (marquell::quit_widgets(session)) {
    case marquell::QuitResult::ended:
      return marquell::EXIT_DONE;
    case marquell::QuitResult::none_running:
      return marquell::EXIT_NOT_RUNNING;
    case marquell::QuitResult::still_running:
      break;
  }
  return marquell::EXIT_FAILED;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Every DLL loaded from here on comes from the system folder, never from the exe's folder (such
  // as Downloads) or the current one, and neither do the DLLs those load in turn.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  using namespace marquell;
  SystemPlatform platform;
  // The widget speaks the user's display language; what the command line prints stays English,
  // since scripts read it.
  const CommandLine command_line = parse_command_line(command_line_arguments());
  switch (command_line.command) {
    case Command::run_widget:
      return run_widget(platform, choose_language(preferred_ui_languages()));
    case Command::quit:
      return quit_exit_code();
    case Command::remove_startup:
      return run_remove_startup(platform, quit_exit_code);
    case Command::first_logon:
      return run_first_logon(platform);
    case Command::status:
      return print_status(platform, ENGLISH, command_line.json);
    case Command::remove_launcher:
      return remove_launcher(platform) ? EXIT_DONE : EXIT_FAILED;
    case Command::end_all:
      return exit_code(end_every_widget(
          platform, command_line.program.empty() ? own_image_path() : to_wide(command_line.program),
          PACKAGE_END_WAIT));
    case Command::resume_all:
      return resume_every_widget(platform) ? EXIT_DONE : EXIT_FAILED;
    case Command::resume:
      return take_ended_by_package(platform) ? run_widget(platform, choose_language(preferred_ui_languages())) : EXIT_NOT_RUNNING;
    case Command::version:
      write_to_console(ConsoleStream::output, version_text(ENGLISH));
      return EXIT_DONE;
    case Command::help:
      write_to_console(ConsoleStream::output, usage_text(ENGLISH));
      return EXIT_DONE;
    case Command::unknown_option:
      write_to_console(ConsoleStream::error, unknown_option_text(ENGLISH, command_line.unknown));
      return EXIT_USAGE;
  }
  return EXIT_USAGE;
}
