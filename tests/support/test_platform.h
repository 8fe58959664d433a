#pragma once
// The real operating system, but with an environment of the test's choosing and a scratch folder,
// so no test touches the real user profile.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "config/config_store.h"
#include "config/policy.h"
#include "platform/platform.h"

namespace marquell::testing {

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path path_of(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            path_of("marquell-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                    "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path() const { return utf8_of(path_); }
  std::string path(const std::string& name) const { return join_path(path(), name); }

 private:
  std::filesystem::path path_;
};

// Starts no process, ever: a test that reaches the power command records it instead.
class TestPlatform : public SystemPlatform {
 public:
  std::map<std::string, std::string, std::less<>> environment;
  std::string host_name = "net-host";
  std::string home;
  std::optional<std::uint32_t> accent_value;
  bool high_contrast_on = false;
  std::string executable = "C:\\Program Files\\Marquell\\marquell.exe";
  // Values of other types than those the registry map holds, by their type ("REG_QWORD").
  std::map<std::tuple<RegistryHive, std::string, std::string>, std::string> other_registry_types;
  std::string user = "WS-01\\anna";
  // Every line traced, without the prefix.
  mutable std::vector<std::string> traces;
  // The shell's Startup folder; none as when it does not exist.
  std::optional<std::string> startup;
  // What RegGetValueW finds, by hive, key and value name; writes go here too.
  std::map<std::tuple<RegistryHive, std::string, std::string>, RegistryValue> registry;
  // The REG_MULTI_SZ values, by hive, key and value name, each string followed by its null.
  std::map<std::tuple<RegistryHive, std::string, std::string>, std::string> registry_strings;
  // How long the system has been up.
  std::uint64_t since_start = 3 * 3600 * 1000;
  // A registry that refuses every write and delete, as one denied by policy or permissions.
  bool refuse_registry_writes = false;
  std::vector<std::string> other_users;
  std::optional<std::string> remote_client;
  // Keys written to last until sign-out.
  std::set<std::string> volatile_keys;
  // This process's session, the sessions with a user signed in, and what was started in them.
  std::uint32_t session = 1;
  std::vector<std::uint32_t> sessions_with_users{1};
  struct SessionStart {
    std::uint32_t session;
    std::string program;
    std::string arguments;
    bool operator==(const SessionStart&) const = default;
  };
  std::vector<SessionStart> session_starts;
  // The error a start in a session meets, by session.
  std::map<std::uint32_t, std::uint32_t> session_start_errors;

  std::optional<std::string> environment_variable(std::string_view name) const override {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  std::string home_folder() const override { return home; }
  std::string network_host_name() const override { return host_name; }
  std::optional<std::uint32_t> read_accent_color_value() const override { return accent_value; }
  std::optional<RegistryValue> read_registry_value(RegistryHive hive, std::string_view key, std::string_view name,
                                                   RegistryType type) const override {
    if (type == RegistryType::strings) {
      const auto strings = registry_strings.find({hive, std::string(key), std::string(name)});
      if (strings == registry_strings.end()) return std::nullopt;
      return strings->second;
    }
    const auto found = registry.find({hive, std::string(key), std::string(name)});
    if (found == registry.end() || type_of(found->second) != type) return std::nullopt;
    return found->second;
  }
  std::uint64_t milliseconds_since_start() const override { return since_start; }
  bool registry_key_exists(RegistryHive hive, std::string_view key) const override {
    if (key == POLICY_KEY) ++policy_keys->looks;
    const auto holds = [&](const auto& entry) {
      const auto& [entry_hive, entry_key, name] = entry.first;
      return entry_hive == hive && (entry_key == key || entry_key.starts_with(std::string(key) + "\\"));
    };
    return std::any_of(registry.begin(), registry.end(), holds) ||
           std::any_of(other_registry_types.begin(), other_registry_types.end(), holds);
  }
  std::optional<std::string> registry_value_type(RegistryHive hive, std::string_view key,
                                                 std::string_view name) const override {
    const std::tuple<RegistryHive, std::string, std::string> place{hive, std::string(key), std::string(name)};
    if (const auto other = other_registry_types.find(place); other != other_registry_types.end()) return other->second;
    const auto found = registry.find(place);
    if (found == registry.end()) return std::nullopt;
    switch (type_of(found->second)) {
      case RegistryType::text:
        return "REG_SZ";
      case RegistryType::dword:
        return "REG_DWORD";
      case RegistryType::strings:  // kept in registry_strings instead
      case RegistryType::binary:
        break;
    }
    return "REG_BINARY";
  }
  std::string user_name() const override { return user; }
  void trace(std::string_view text) const override { traces.emplace_back(text); }
  bool write_registry_value(RegistryHive hive, std::string_view key, std::string_view name, const RegistryValue& value,
                            RegistryLifetime lifetime) override {
    if (refuse_registry_writes) return false;
    registry[{hive, std::string(key), std::string(name)}] = value;
    if (lifetime == RegistryLifetime::until_sign_out) volatile_keys.insert(std::string(key));
    return true;
  }
  bool delete_registry_key(RegistryHive hive, std::string_view key) override {
    const std::string below = std::string(key) + "\\";
    for (auto entry = registry.begin(); entry != registry.end();) {
      const auto& [entry_hive, entry_key, entry_name] = entry->first;
      const bool inside = entry_hive == hive && (entry_key == key || entry_key.starts_with(below));
      if (inside && refuse_registry_writes) return false;
      entry = inside ? registry.erase(entry) : std::next(entry);
    }
    return true;
  }
  bool delete_registry_value(RegistryHive hive, std::string_view key, std::string_view name) override {
    const auto found = registry.find({hive, std::string(key), std::string(name)});
    if (found == registry.end()) return true;
    if (refuse_registry_writes) return false;
    registry.erase(found);
    return true;
  }
  // The value as it stands, of whatever type.
  std::optional<RegistryValue> registry_value(RegistryHive hive, std::string_view key, std::string_view name) const {
    const auto found = registry.find({hive, std::string(key), std::string(name)});
    if (found == registry.end()) return std::nullopt;
    return found->second;
  }
  void set_policy(RegistryHive hive, std::string_view name, RegistryValue value) {
    registry[{hive, std::string(POLICY_KEY), std::string(name)}] = std::move(value);
    policy_keys->changed = true;
  }
  void remove_policy(RegistryHive hive, std::string_view name) {
    policy_keys->changed = true;
    registry.erase({hive, std::string(POLICY_KEY), std::string(name)});
    other_registry_types.erase({hive, std::string(POLICY_KEY), std::string(name)});
  }
  // A value of a type that no policy reads, such as "REG_BINARY".
  void set_policy_of_type(RegistryHive hive, std::string_view name, std::string type) {
    other_registry_types[{hive, std::string(POLICY_KEY), std::string(name)}] = std::move(type);
  }
  bool high_contrast() const override { return high_contrast_on; }
  std::string executable_path() const override { return executable; }
  std::optional<std::string> startup_folder() const override { return startup; }
  std::string system_folder() const override { return "C:\\windows\\system32"; }
  ProcessStart start_process(const std::string&, const std::string&) override {
    constexpr std::uint32_t ACCESS_DENIED = 5;
    return {nullptr, ACCESS_DENIED};
  }
  // Each reason the widget gave Windows for a window, or none where it withdrew it, in order.
  std::vector<std::optional<std::string>> block_reasons;
  bool set_shutdown_block_reason(WindowHandle, const std::optional<std::string>& reason) override {
    block_reasons.push_back(reason);
    return true;
  }
  // The reason Windows holds now.
  std::optional<std::string> block_reason() const { return block_reasons.empty() ? std::nullopt : block_reasons.back(); }
  // Each shutdown level asked for, in order: true for the first of the applications' range.
  std::vector<bool> asked_first;
  void ask_first_at_shutdown(bool first) override { asked_first.push_back(first); }
  // Who is at this session, as Windows would report it, and how often it was asked.
  SessionAbsence absence = SessionAbsence::none;
  mutable int absence_asked = 0;
  SessionAbsence session_absence() const override {
    ++absence_asked;
    return absence;
  }
  // The machine's local time: a Wednesday noon unless the test says otherwise.
  LocalTime local_now{3, 12 * 60};
  LocalTime local_time() const override { return local_now; }
  std::vector<std::string> other_session_users() const override { return other_users; }
  std::optional<std::string> remote_client_name() const override { return remote_client; }
  std::uint32_t session_id() const override { return session; }
  std::vector<std::uint32_t> user_sessions() const override { return sessions_with_users; }
  std::uint32_t start_process_as_session_user(std::uint32_t in_session, const std::string& program,
                                              const std::string& arguments) override {
    if (const auto error = session_start_errors.find(in_session); error != session_start_errors.end()) {
      return error->second;
    }
    session_starts.push_back({in_session, program, arguments});
    return 0;
  }

  // The machine's network as the fake addresses report it; its address is their change handle.
  struct Network {
    std::vector<Ipv4Address> addresses;
    int opened = 0, open = 0, watches = 0;
    mutable int reads = 0;
    // A system that signals no change of its addresses.
    bool signals_changes = true;
  };
  std::shared_ptr<Network> network = std::make_shared<Network>();

  // The policy keys' watch: none, as where the system gives none, unless a test asks for one, which
  // set_policy and remove_policy tell of a change.
  struct PolicyKeys {
    bool watched = false, changed = false;
    mutable int looks = 0;  // registry_key_exists of the policy key
  };
  std::shared_ptr<PolicyKeys> policy_keys = std::make_shared<PolicyKeys>();
  std::unique_ptr<RegistryChanges> watch_policy_keys() override {
    if (!policy_keys->watched) return nullptr;
    return std::make_unique<FakePolicyChanges>(policy_keys);
  }
  std::unique_ptr<NetworkAddresses> open_network_addresses() override {
    ++network->opened;
    return std::make_unique<FakeAddresses>(network);
  }

 private:
  class FakePolicyChanges final : public RegistryChanges {
   public:
    explicit FakePolicyChanges(std::shared_ptr<PolicyKeys> keys) : keys_(std::move(keys)) {}
    bool take_change() override { return std::exchange(keys_->changed, false); }

   private:
    std::shared_ptr<PolicyKeys> keys_;
  };

  class FakeAddresses final : public NetworkAddresses {
   public:
    explicit FakeAddresses(std::shared_ptr<Network> network) : network_(std::move(network)) { ++network_->open; }
    ~FakeAddresses() override { --network_->open; }
    std::vector<Ipv4Address> ipv4_addresses() const override {
      ++network_->reads;
      return network_->addresses;
    }
    WaitHandle change_handle() const override { return network_->signals_changes ? network_.get() : nullptr; }
    void watch_again() override { ++network_->watches; }

   private:
    std::shared_ptr<Network> network_;
  };
};

inline std::string read_whole_file(const std::string& path) {
  return SystemPlatform().read_file(path, 1 << 24).bytes;
}

inline void write_whole_file(const std::string& path, std::string_view content) {
  SystemPlatform().replace_file(path, content);
}

// The file reads as it does while another program holds it open without sharing.
class HeldFilePlatform : public TestPlatform {
 public:
  bool held = false;
  FileContent read_file(const std::string& path, std::size_t max_bytes) const override {
    if (held && path == locate_config(*this).file) return {FileContent::Status::unreadable, {}};
    return TestPlatform::read_file(path, max_bytes);
  }
};

}  // namespace marquell::testing
