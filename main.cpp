// The program entry. Without arguments: the configuration folder, the widget's window, its
// controller and the event loop, which runs until the window system destroys the window; a start
// while a widget runs in this session only shows that one. The options serve scripts and Windows.

#include <windows.h>

#include "app/command_line.h"
#include "config/config_store.h"
#include "desktop/startup_launcher.h"
#include "platform/win32_process.h"
#include "widget/marquell.h"
#include "widget/single_instance.h"
#include "widget/ui/timer_scheduler.h"

namespace {

int run_widget(marquell::Platform& platform) {
  const auto guard = marquell::InstanceGuard::claim();
  if (!guard) {
    marquell::show_running_widget();
    return marquell::EXIT_DONE;
  }
  platform.create_folders(marquell::locate_config(platform).folder);
  marquell::ui::WaitList waits;
  const auto root = marquell::ui::make_window<marquell::RootWindow>();
  const auto scheduler = marquell::ui::make_window<marquell::ui::TimerScheduler>(waits);
  if (!root || !scheduler) return marquell::EXIT_FAILED;
  marquell::Marquell widget(*root, platform, *scheduler);
  return marquell::ui::run_message_loop(root->hwnd(), waits, [&widget] { widget.abort_action(); });
}

int exit_code(marquell::QuitResult result) {
  switch (result) {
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
  using namespace marquell;
  SystemPlatform platform;
  const CommandLine command_line = parse_command_line(command_line_arguments());
  switch (command_line.command) {
    case Command::run_widget:
      return run_widget(platform);
    case Command::quit:
      return exit_code(quit_running_widget());
    case Command::remove_startup: {
      // The widget goes first, so it cannot put the launcher back while it ends.
      const int quit = exit_code(quit_running_widget());
      return remove_startup(platform) ? quit : EXIT_FAILED;
    }
    case Command::first_logon:
      return apply_recorded_start_at_first_logon(platform) ? EXIT_DONE : EXIT_FAILED;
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
