#include "desktop/package_steps.h"

#include <string>

namespace marquell {
namespace {

std::string session_value_name(const Platform& platform) { return std::to_string(platform.session_id()); }

// A key of the user `user_sid`'s hive, as HKEY_USERS names it.
std::string user_key(std::string_view user_sid, std::string_view key) {
  std::string path(user_sid);
  path += '\\';
  path += key;
  return path;
}

}  // namespace

bool record_ended_by_package(Platform& platform) {
  return platform.write_registry_value(RegistryHive::current_user, ENDED_BY_PACKAGE_KEY, session_value_name(platform),
                                       1u, RegistryLifetime::until_sign_out);
}

bool record_ended_by_package(Platform& platform, std::string_view user_sid, std::uint32_t session) {
  return platform.write_registry_value(RegistryHive::users, user_key(user_sid, ENDED_BY_PACKAGE_KEY),
                                       std::to_string(session), 1u, RegistryLifetime::until_sign_out);
}

bool publish_package_end_signal(Platform& platform, std::uint32_t process_id, std::string_view event_name) {
  return platform.write_registry_value(RegistryHive::current_user, PACKAGE_END_SIGNALS_KEY, std::to_string(process_id),
                                       std::string(event_name), RegistryLifetime::until_sign_out);
}

void withdraw_package_end_signal(Platform& platform, std::uint32_t process_id) {
  platform.delete_registry_value(RegistryHive::current_user, PACKAGE_END_SIGNALS_KEY, std::to_string(process_id));
}

std::optional<std::string> published_package_end_signal(const Platform& platform, std::string_view user_sid,
                                                        std::uint32_t process_id) {
  auto value = platform.read_registry_value(RegistryHive::users, user_key(user_sid, PACKAGE_END_SIGNALS_KEY),
                                            std::to_string(process_id), RegistryType::text);
  auto* name = value ? std::get_if<std::string>(&*value) : nullptr;
  // Only a name of ours, and nothing after it that could reach another namespace.
  if (!name || !name->starts_with(PACKAGE_END_SIGNAL_PREFIX) || name->size() == PACKAGE_END_SIGNAL_PREFIX.size() ||
      name->find_first_of("\\/", PACKAGE_END_SIGNAL_PREFIX.size()) != std::string::npos) {
    return std::nullopt;
  }
  return std::move(*name);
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
