// The program entry: loads the configuration once. The widget window comes next.
#include <windows.h>

#include "config/config_store.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  marquell::SystemPlatform platform;
  marquell::ConfigStore store(platform);
  platform.create_folders(store.location().folder);
  return store.load_config().saved ? 0 : 1;
}
