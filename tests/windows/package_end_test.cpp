#include <aclapi.h>

#include "desktop/package_steps.h"
#include "widget/package_end.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

constexpr wchar_t CHILD_ROLE[] = L"MARQUELL_PACKAGE_END_CHILD";

// The SID of a well-known account, for comparing with an ACE's.
std::vector<BYTE> well_known_sid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

TEST(PackageEndEvent, EveryUserMayWaitOnItAndOnlySystemAndAdministratorsSetIt) {
  const UniqueKernelHandle event = open_package_end_event();
  ASSERT_TRUE(event);
  // The owner may read the list (OWNER RIGHTS grants that), and nothing more.
  const UniqueKernelHandle readable(OpenEventW(READ_CONTROL, FALSE, PACKAGE_END_EVENT_NAME));
  ASSERT_TRUE(readable);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(readable.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  const struct {
    WELL_KNOWN_SID_TYPE sid;
    bool may_set;
    bool found = false;
  } expected[] = {{WinLocalSystemSid, true}, {WinBuiltinAdministratorsSid, true}, {WinAuthenticatedUserSid, false},
                  {WinCreatorOwnerRightsSid, false}};
  auto accounts = std::vector(std::begin(expected), std::end(expected));
  ASSERT_TRUE(dacl);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    ASSERT_EQ(static_cast<ACE_HEADER*>(ace)->AceType, ACCESS_ALLOWED_ACE_TYPE);
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    const auto matches = [&](const auto& account) {
      const std::vector<BYTE> sid = well_known_sid(account.sid);
      return !sid.empty() && EqualSid(const_cast<DWORD*>(&allowed->SidStart), const_cast<BYTE*>(sid.data()));
    };
    const auto account = std::find_if(accounts.begin(), accounts.end(), matches);
    ASSERT_NE(account, accounts.end()) << "an entry for another account";
    account->found = true;
    constexpr ACCESS_MASK CHANGES = EVENT_MODIFY_STATE | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_ALL | GENERIC_WRITE;
    EXPECT_EQ((allowed->Mask & CHANGES) != 0, account->may_set) << i;
    EXPECT_TRUE(allowed->Mask & (SYNCHRONIZE | GENERIC_ALL)) << i;
  }
  for (const auto& account : accounts) EXPECT_TRUE(account.found) << account.sid;
  LocalFree(descriptor);
  // Manual-reset and not set.
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Run as a child of the test below: a stand-in for a widget of another session, which waits on the
// signal and ends ("ends"), or stays regardless ("stays").
TEST(PackageEndChild, WaitsAsAWidgetDoes) {
  const std::optional<std::string> role = SystemPlatform().environment_variable(to_utf8(CHILD_ROLE));
  if (!role) GTEST_SKIP() << "the end test's child";
  const UniqueKernelHandle event = open_package_end_event();
  ASSERT_TRUE(event);
  if (*role == "ends") WaitForSingleObject(event.get(), 60000);
  else Sleep(60000);
}

UniqueKernelHandle start_child(const wchar_t* role) {
  SetEnvironmentVariableW(CHILD_ROLE, role);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=PackageEndChild.* --gtest_brief=1";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(CHILD_ROLE, nullptr);
  if (!started) return UniqueKernelHandle();
  CloseHandle(process.hThread);
  return UniqueKernelHandle(process.hProcess);
}

TEST(EndEveryWidget, WaitsForEveryOtherProcessOfThisProgramWithinItsBoundAndResetsTheSignal) {
  EXPECT_EQ(end_every_widget(std::chrono::seconds(1)), PackageEndResult::none_running);
  const UniqueKernelHandle event = open_package_end_event();
  ASSERT_TRUE(event);
  EXPECT_EQ(end_every_widget(std::chrono::seconds(1)), PackageEndResult::ended);  // none but this one

  const UniqueKernelHandle ends = start_child(L"ends");
  ASSERT_TRUE(ends);
  EXPECT_EQ(end_every_widget(std::chrono::seconds(30)), PackageEndResult::ended);
  EXPECT_EQ(WaitForSingleObject(ends.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));  // widgets started later run

  const UniqueKernelHandle stays = start_child(L"stays");
  ASSERT_TRUE(stays);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(end_every_widget(std::chrono::seconds(2)), PackageEndResult::still_running);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(stays.get(), 0);
  WaitForSingleObject(stays.get(), 10000);
}

class PackageEndTest : public MarquellTest {
 protected:
  // The package's step sets the event, and the event loop hears of it.
  void package_ends_widgets() {
    const UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, PACKAGE_END_EVENT_NAME));
    ASSERT_TRUE(event) << "the test's account may not set the event";
    ASSERT_TRUE(SetEvent(event.get()));
    for (const WaitHandle handle : clock.waited_handles()) {
      if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) clock.signal(handle);
    }
    pump_messages();
    ResetEvent(event.get());
  }
};

TEST_F(PackageEndTest, AWidgetEndsAsQuitEndsItAndRecordsThatThePackageEndedIt) {
  start();
  const PackageEndWatch watch(clock, platform, root.hwnd());
  ASSERT_TRUE(watch.active());
  click(widget->main_view()->settings_button());
  ASSERT_TRUE(widget->settings_window());
  SetWindowTextW(widget->settings_window()->role_entry(), L"Typed, not saved");
  const std::string before = read_config();

  package_ends_widgets();
  EXPECT_FALSE(IsWindow(root.hwnd()));
  widget.reset();
  EXPECT_EQ(read_config(), before);
  EXPECT_TRUE(take_ended_by_package(platform));
}

TEST_F(PackageEndTest, ACountdownEndsWithoutActing) {
  start();
  const PackageEndWatch watch(clock, platform, root.hwnd());
  press_power_button(PowerAction::shutdown);
  ASSERT_TRUE(widget->warning_view());
  package_ends_widgets();
  EXPECT_FALSE(IsWindow(root.hwnd()));
  widget.reset();
  clock.advance(60s);
  EXPECT_EQ(platform.started.size(), 0u);
}

}  // namespace
}  // namespace marquell
