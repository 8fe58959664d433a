#pragma once
// The controller with its real windows, on a virtual clock, against a scratch profile and a
// platform that records the commands it would start.

#include <windows.h>

#include <gtest/gtest.h>

#include "config/json.h"
#include "desktop/startup_launcher.h"
#include "platform/win32_text.h"
#include "support/recording_events.h"
#include "support/test_platform.h"
#include "support/virtual_clock.h"
#include "widget/marquell.h"

namespace marquell {

using namespace std::chrono_literals;

struct StartedCommand {
  std::string program;
  std::string arguments;
  std::chrono::milliseconds at;
  // The exit status, set when the test ends the command; the address is its wait handle.
  std::shared_ptr<std::optional<std::uint32_t>> exit_status;
  // The reason Windows held for the widget as the command started.
  std::optional<std::string> block_reason;
};

// A started command that only ends when the test says so.
class RecordedProcess final : public StartedProcess {
 public:
  explicit RecordedProcess(std::shared_ptr<std::optional<std::uint32_t>> status) : status_(std::move(status)) {}
  WaitHandle wait_handle() const override { return status_.get(); }
  std::optional<std::uint32_t> exit_status() const override { return *status_; }

 private:
  std::shared_ptr<std::optional<std::uint32_t>> status_;
};

class RecordingPlatform : public testing::TestPlatform {
 public:
  explicit RecordingPlatform(const testing::VirtualClock& clock) : clock_(clock) {}

  std::vector<StartedCommand> started;
  std::map<std::string, int> writes;
  mutable std::map<std::string, int> reads;
  bool fail_writes = false;
  // The system's error code for a command that cannot be started.
  std::optional<std::uint32_t> start_error;
  std::map<std::uint32_t, std::string> error_texts{{5, "Access is denied."}};

  ProcessStart start_process(const std::string& program, const std::string& arguments) override {
    started.push_back(
        {program, arguments, clock_.elapsed(), std::make_shared<std::optional<std::uint32_t>>(), block_reason()});
    if (start_error) return {nullptr, *start_error};
    return {std::make_unique<RecordedProcess>(started.back().exit_status), 0};
  }
  // The local time moves with the virtual clock: `local_now` is the time at its start.
  LocalTime local_time() const override {
    const auto minutes = local_now.minutes + clock_.elapsed().count() / 60000;
    return {static_cast<int>((local_now.weekday + minutes / (24 * 60)) % 7), static_cast<int>(minutes % (24 * 60))};
  }
  std::optional<std::string> error_text(std::uint32_t code) const override {
    const auto found = error_texts.find(code);
    if (found == error_texts.end()) return std::nullopt;
    return found->second;
  }
  FileContent read_file(const std::string& path, std::size_t max_bytes) const override {
    ++reads[path];
    return SystemPlatform::read_file(path, max_bytes);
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

// A drag of the window's face with the left button, the pointer going from `from` to `to`.
inline void drag(const RootWindow& root, POINT from, POINT to) {
  SetCursorPos(from.x, from.y);
  SendMessageW(root.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SetCursorPos(to.x, to.y);
  SendMessageW(root.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, 0);
  SendMessageW(root.hwnd(), WM_LBUTTONUP, 0, 0);
}

// WM_DISPLAYCHANGE: a monitor unplugged, a remote session reconnecting at another size.
inline void change_the_display(const RootWindow& root) {
  SendMessageW(root.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  pump_messages();
}

// What the screen shows of `window` now, after every pending paint: 24-bit rows, bottom up.
inline std::string screenshot_pixels(HWND window, BITMAPINFOHEADER* header = nullptr) {
  pump_messages();
  UpdateWindow(window);
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  const ui::WindowDc screen(nullptr);
  const ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  const ui::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  {
    const ui::SelectScope select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, screen.get(), bounds.left, bounds.top, SRCCOPY);
  }
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  std::string pixels(static_cast<std::size_t>((width * 3 + 3) / 4 * 4 * height), '\0');
  GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  if (header) *header = info;
  return pixels;
}

// Saves what the screen shows of `window` as `name`.bmp in MARQUELL_SCREENSHOTS, when that is set.
inline void save_screenshot(HWND window, const std::string& name) {
  const std::optional<std::string> folder = SystemPlatform().environment_variable("MARQUELL_SCREENSHOTS");
  if (!folder) return;
  BITMAPINFOHEADER info{};
  const std::string pixels = screenshot_pixels(window, &info);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = static_cast<DWORD>(header.bfOffBits + pixels.size());
  std::string file(reinterpret_cast<const char*>(&header), sizeof header);
  file.append(reinterpret_cast<const char*>(&info), sizeof info);
  file += pixels;
  SystemPlatform platform;
  platform.create_folders(*folder);
  platform.replace_file(join_path(*folder, name + ".bmp"), file);
}

class MarquellTest : public ::testing::Test {
 protected:
  MarquellTest() {
    platform.environment["COMPUTERNAME"] = "WS-01";
    platform.host_name = "ws-01";
    platform.environment["LOCALAPPDATA"] = scratch.path("Local");
    platform.environment["APPDATA"] = scratch.path("Roaming");
  }
  ~MarquellTest() override {
    widget.reset();
    pump_messages();
  }

  Marquell& start() {
    widget = std::make_unique<Marquell>(root, platform, clock, events);
    clock.advance(std::chrono::milliseconds(0));  // the work that waits for the first picture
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
  void write_config(const std::string& text) {
    platform.SystemPlatform::create_folders(locate_config(platform).folder);
    testing::write_whole_file(config_file(), text);
  }
  // The plaque's Shutdown or Restart, pressed as the user does; over a warning, after its ABORT.
  void press_power_button(PowerAction action) {
    if (!widget->main_view()) click(widget->warning_view()->abort_button());
    MainView& view = *widget->main_view();
    click(view.power_button(action));
  }
  // The record the widget last wrote.
  MachineConfig saved_record() const {
    const auto parsed = parse_json(read_config());
    return parsed ? normalize_config(*parsed, "WS-01") : MachineConfig{};
  }
  bool launcher_exists() const { return is_startup_enabled(platform); }
  // The last command started ends with `status`, and the event loop hears of it.
  void end_command(std::uint32_t status) {
    ASSERT_FALSE(platform.started.empty());
    *platform.started.back().exit_status = status;
    clock.signal(platform.started.back().exit_status.get());
    pump_messages();
  }
  // Runs what the folder watch reports during `span` of real time.
  void wait_for_folder_changes(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
      const std::vector<WaitHandle> handles = clock.waited_handles();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
      const DWORD signalled = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                                     static_cast<DWORD>(left));
      if (signalled < handles.size()) clock.signal(handles[signalled]);
      pump_messages();
    }
  }

  testing::ScratchFolder scratch;
  testing::VirtualClock clock;
  RecordingPlatform platform{clock};
  testing::RecordingEventSink events;
  std::unique_ptr<RootWindow> root_window = ui::make_window<RootWindow>();
  RootWindow& root = *root_window;
  std::unique_ptr<Marquell> widget;
};

}  // namespace marquell
