#include "desktop/package_steps.h"

#include <string>

namespace marquell {
namespace {

std::string session_value_name(const Platform& platform) { return std::to_string(platform.session_id()); }

}  // namespace

bool record_ended_by_package(Platform& platform) {
  return platform.write_registry_value(RegistryHive::current_user, ENDED_BY_PACKAGE_KEY, session_value_name(platform),
                                       1u, RegistryLifetime::until_sign_out);
}

bool take_ended_by_package(Platform& platform) {
  const std::string name = session_value_name(platform);
  const auto value = platform.read_registry_value(RegistryHive::current_user, ENDED_BY_PACKAGE_KEY, name,
                                                  RegistryType::dword);
  const auto* number = value ? std::get_if<std::uint32_t>(&*value) : nullptr;
  const bool ended = number && *number == 1;
  platform.delete_registry_value(RegistryHive::current_user, ENDED_BY_PACKAGE_KEY, name);
  return ended;
}

bool resume_every_widget(Platform& platform) {
  const std::string exe = platform.executable_path();
  bool all_started = true;
  for (const std::uint32_t session : platform.user_sessions()) {
    if (platform.start_process_as_session_user(session, exe, std::string(RESUME_OPTION)) != 0) all_started = false;
  }
  return all_started;
}

}  // namespace marquell
