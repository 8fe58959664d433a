#pragma once
// The controller with its real windows, on a virtual clock, against a scratch profile and a
// platform that records the commands it would start.

#include <windows.h>

#include <gtest/gtest.h>

#include "config/json.h"
#include "desktop/startup_launcher.h"
#include "platform/win32_text.h"
#include "support/test_platform.h"
#include "support/virtual_clock.h"
#include "widget/marquell.h"

namespace marquell {

using namespace std::chrono_literals;

struct StartedCommand {
  std::string program;
  std::string arguments;
  std::chrono::milliseconds at;
};

class RecordingPlatform : public testing::TestPlatform {
 public:
  explicit RecordingPlatform(const testing::VirtualClock& clock) : clock_(clock) {}

  std::vector<StartedCommand> started;
  std::map<std::string, int> writes;
  bool fail_writes = false;

  bool start_process(const std::string& program, const std::string& arguments) override {
    started.push_back({program, arguments, clock_.elapsed()});
    return true;
  }
  bool replace_file(const std::string& path, std::string_view content) override {
    if (fail_writes) return false;
    ++writes[path];
    return SystemPlatform::replace_file(path, content);
  }

 private:
  const testing::VirtualClock& clock_;
};

inline void pump_messages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Clicks a button as the user does: the press runs from the message loop.
inline void click(ui::FlatButton& button) {
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  pump_messages();
}

// WM_DISPLAYCHANGE: a monitor unplugged, a remote session reconnecting at another size.
inline void change_the_display(const RootWindow& root) {
  SendMessageW(root.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  pump_messages();
}

class MarquellTest : public ::testing::Test {
 protected:
  MarquellTest() {
    platform.environment["COMPUTERNAME"] = "WS-01";
    platform.environment["LOCALAPPDATA"] = scratch.path("Local");
    platform.environment["APPDATA"] = scratch.path("Roaming");
  }
  ~MarquellTest() override {
    widget.reset();
    pump_messages();
  }

  Marquell& start() {
    widget = std::make_unique<Marquell>(root, platform, clock);
    return *widget;
  }
  std::string config_file() const { return locate_config(platform).file; }
  std::string read_config() const { return testing::read_whole_file(config_file()); }
  void edit_config(const std::string& key, const JsonValue& value) {
    auto parsed = parse_json(read_config());
    ASSERT_TRUE(parsed);
    parsed->set(key, value);
    testing::write_whole_file(config_file(), format_json(*parsed, "\r\n"));
  }
  void write_config(const std::string& text) { testing::write_whole_file(config_file(), text); }
  bool launcher_exists() const { return is_startup_enabled(platform); }

  testing::ScratchFolder scratch;
  testing::VirtualClock clock;
  RecordingPlatform platform{clock};
  RootWindow root;
  std::unique_ptr<Marquell> widget;
};

}  // namespace marquell
