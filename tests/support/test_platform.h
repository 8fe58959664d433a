#pragma once
// The real operating system, but with an environment of the test's choosing and a scratch folder,
// so no test touches the real user profile.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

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
  std::optional<std::string> ansi_encoding;
  // What RegGetValueW finds, by hive, key and value name.
  std::map<std::tuple<RegistryHive, std::string, std::string>, RegistryValue> registry;
  std::vector<std::string> other_users;
  std::optional<std::string> remote_client;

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
    const auto found = registry.find({hive, std::string(key), std::string(name)});
    if (found == registry.end() || type_of(found->second) != type) return std::nullopt;
    return found->second;
  }
  void set_policy(RegistryHive hive, std::string_view name, RegistryValue value) {
    registry[{hive, std::string(POLICY_KEY), std::string(name)}] = std::move(value);
  }
  void remove_policy(RegistryHive hive, std::string_view name) {
    registry.erase({hive, std::string(POLICY_KEY), std::string(name)});
  }
  bool high_contrast() const override { return high_contrast_on; }
  std::string executable_path() const override { return executable; }
  std::optional<std::string> encode_ansi(std::string_view) const override { return ansi_encoding; }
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
  std::vector<std::string> other_session_users() const override { return other_users; }
  std::optional<std::string> remote_client_name() const override { return remote_client; }

  // The machine's network as the fake addresses report it; its address is their change handle.
  struct Network {
    std::vector<std::string> addresses;
    int opened = 0, open = 0, watches = 0;
  };
  std::shared_ptr<Network> network = std::make_shared<Network>();
  std::unique_ptr<NetworkAddresses> open_network_addresses() override {
    ++network->opened;
    return std::make_unique<FakeAddresses>(network);
  }

 private:
  class FakeAddresses final : public NetworkAddresses {
   public:
    explicit FakeAddresses(std::shared_ptr<Network> network) : network_(std::move(network)) { ++network_->open; }
    ~FakeAddresses() override { --network_->open; }
    std::vector<std::string> ipv4_addresses() const override { return network_->addresses; }
    WaitHandle change_handle() const override { return network_.get(); }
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

}  // namespace marquell::testing
