#include "app/startup_commands.h"

#include "app/command_line.h"
#include "config/config_store.h"
#include "desktop/startup_launcher.h"

namespace marquell {

bool settings_file_readable(const Platform& platform) {
  return platform.read_file(locate_config(platform).file, MAX_CONFIG_FILE_BYTES).status !=
         FileContent::Status::unreadable;
}

int run_first_logon(Platform& platform) {
  if (!settings_file_readable(platform)) return EXIT_FAILED;
  return apply_recorded_start_at_first_logon(platform) ? EXIT_DONE : EXIT_FAILED;
}

int run_remove_startup(Platform& platform, const Callback<int()>& end_widget) {
  if (!settings_file_readable(platform)) return EXIT_FAILED;
  // The widget goes first, so it cannot put the launcher back while it ends. Its end can take a
  // while, and the file may be held by then.
  const int quit = end_widget();
  if (!settings_file_readable(platform)) return EXIT_FAILED;
  return remove_startup(platform) ? quit : EXIT_FAILED;
}

}  // namespace marquell
