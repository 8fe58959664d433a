#include <aclapi.h>
#include <sddl.h>

#include "desktop/package_steps.h"
#include "platform/win32_process.h"
#include "platform/win32_text.h"
#include "platform/win32_token.h"
#include "widget/package_end.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

constexpr wchar_t CHILD_ROLE[] = L"MARQUELL_PACKAGE_END_CHILD";
constexpr wchar_t CHILD_READY[] = L"MARQUELL_PACKAGE_END_CHILD_READY";  // the event the child sets once it waits

// The SID of a well-known account, for comparing with an ACE's.
std::vector<BYTE> well_known_sid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

TEST(PackageEndEvent, OnlySystemAndAdministratorsSetAWidgetsEventAndEachWidgetHasItsOwnName) {
  const SystemPlatform platform;
  const PackageEndEvent made = make_package_end_event(platform);
  ASSERT_TRUE(made.event);
  EXPECT_TRUE(made.name.starts_with(to_wide(PACKAGE_END_SIGNAL_PREFIX)));
  EXPECT_EQ(made.name.size(), to_wide(PACKAGE_END_SIGNAL_PREFIX).size() + 32);
  EXPECT_NE(make_package_end_event(platform).name, made.name);
  // The owner may read the list (OWNER RIGHTS grants that), and nothing more.
  const UniqueKernelHandle readable(OpenEventW(READ_CONTROL, FALSE, made.name.c_str()));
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
  } expected[] = {{WinLocalSystemSid, true}, {WinBuiltinAdministratorsSid, true}, {WinCreatorOwnerRightsSid, false}};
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
  EXPECT_EQ(WaitForSingleObject(made.event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Run as a child of the test below: a stand-in for a widget of another session, which publishes its
// signal and ends at it ("ends"), or stays regardless ("hangs"), or knows no signal ("older").
TEST(PackageEndChild, WaitsAsAWidgetDoes) {
  SystemPlatform platform;
  const std::optional<std::string> role = platform.environment_variable(to_utf8(CHILD_ROLE));
  if (!role) GTEST_SKIP() << "the end test's child";
  const PackageEndEvent made = make_package_end_event(platform);
  ASSERT_TRUE(made.event);
  if (*role != "older") publish_package_end_signal(platform, GetCurrentProcessId(), to_utf8(made.name));
  if (const std::optional<std::string> ready = platform.environment_variable(to_utf8(CHILD_READY))) {
    const UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, to_wide(*ready).c_str()));
    if (event) SetEvent(event.get());
  }
  if (*role == "ends") WaitForSingleObject(made.event.get(), 60000);
  else Sleep(60000);
  withdraw_package_end_signal(platform, GetCurrentProcessId());
}

struct Child {
  UniqueKernelHandle process;
  UniqueKernelHandle ready;  // set by the child once it waits as a widget does
};

Child start_child(const wchar_t* role) {
  const std::wstring ready_name =
      L"MarquellEndTestReady-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::wstring(role);
  Child child{.process = UniqueKernelHandle(),
              .ready = UniqueKernelHandle(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()))};
  SetEnvironmentVariableW(CHILD_ROLE, role);
  SetEnvironmentVariableW(CHILD_READY, ready_name.c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=PackageEndChild.* --gtest_brief=1";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(CHILD_ROLE, nullptr);
  SetEnvironmentVariableW(CHILD_READY, nullptr);
  if (!started) return child;
  CloseHandle(process.hThread);
  child.process.reset(process.hProcess);
  return child;
}

// This user's SID as HKEY_USERS names the hive.
std::string own_user_sid() {
  const std::vector<BYTE> user = current_token_user();
  wchar_t* text = nullptr;
  if (user.empty() || !ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text)) {
    return {};
  }
  std::string sid = to_utf8(text);
  LocalFree(text);
  return sid;
}

// Until the child waits as a widget does, having published its signal where it publishes one.
void await_ready(SystemPlatform& platform, const Child& child, bool publishes) {
  ASSERT_TRUE(child.process);
  ASSERT_EQ(WaitForSingleObject(child.ready.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the child never got ready";
  EXPECT_EQ(published_package_end_signal(platform, own_user_sid(), GetProcessId(child.process.get())).has_value(),
            publishes);
}

TEST(EndEveryWidget, AsksEachWidgetThenEndsWhatDidNotAnswerWithTheRecordThatThePackageEndedIt) {
  SystemPlatform platform;
  const std::wstring image = own_image_path();
  EXPECT_EQ(end_every_widget(platform, image, std::chrono::seconds(1)), PackageEndResult::none_running);

  const Child ends = start_child(L"ends");
  await_ready(platform, ends, true);
  EXPECT_EQ(end_every_widget(platform, image, std::chrono::seconds(30)), PackageEndResult::ended);
  EXPECT_EQ(WaitForSingleObject(ends.process.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD status = 1;
  GetExitCodeProcess(ends.process.get(), &status);
  EXPECT_EQ(status, 0u);  // it ended by itself
  EXPECT_FALSE(take_ended_by_package(platform));  // the child records for itself; a real widget does

  // One that hangs is ended after the bound, one that knows no signal at once; both come back.
  for (const wchar_t* role : {L"hangs", L"older"}) {
    const Child child = start_child(role);
    await_ready(platform, child, role == std::wstring_view(L"hangs"));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(end_every_widget(platform, image, std::chrono::seconds(2)), PackageEndResult::ended);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    EXPECT_EQ(WaitForSingleObject(child.process.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(take_ended_by_package(platform));
  }
}

// A program that takes the old machine-wide name, or any name, before the widget starts: the widget
// still gets a signal of its own, and the package's step still ends it.
TEST(EndEveryWidget, ANameTakenByAnotherProgramNeitherKeepsAWidgetFromItsSignalNorEndsIt) {
  SystemPlatform platform;
  const UniqueKernelHandle squatter(CreateEventW(nullptr, TRUE, TRUE, L"Global\\Tavrolen.Marquell.PackageEnd"));
  ASSERT_TRUE(squatter);
  const Child child = start_child(L"ends");
  await_ready(platform, child, true);
  EXPECT_EQ(WaitForSingleObject(child.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));  // the set event ends nothing
  EXPECT_EQ(end_every_widget(platform, own_image_path(), std::chrono::seconds(30)), PackageEndResult::ended);
  DWORD status = 1;
  GetExitCodeProcess(child.process.get(), &status);
  EXPECT_EQ(status, 0u);
}

class PackageEndTest : public MarquellTest {
 protected:
  // The package's step sets the event, and the event loop hears of it.
  void package_ends_widgets() {
    const auto published = platform.registry_value(RegistryHive::current_user, PACKAGE_END_SIGNALS_KEY,
                                                   std::to_string(GetCurrentProcessId()));
    const auto* name = published ? std::get_if<std::string>(&*published) : nullptr;
    ASSERT_TRUE(name) << "the widget published no signal";
    const UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, to_wide(*name).c_str()));
    ASSERT_TRUE(event) << "the test's account may not set the event";
    ASSERT_TRUE(SetEvent(event.get()));
    for (const WaitHandle handle : clock.waited_handles()) {
      if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) clock.signal(handle);
    }
    pump_messages();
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
