#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "config/config_store.h"
#include "desktop/accent.h"
#include "desktop/startup_launcher.h"
#include "platform/unique_resource.h"
#include "platform/win32_text.h"
#include "support/test_platform.h"
#include "widget/ui/timer_scheduler.h"

namespace marquell {
namespace {

// Sets a variable of this process for the test's length.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::string& name, const std::optional<std::string>& value)
      : name_(to_wide(name)), old_(SystemPlatform().environment_variable(name)) {
    set(value);
  }
  ~ScopedEnvironment() { set(old_); }

 private:
  void set(const std::optional<std::string>& value) {
    SetEnvironmentVariableW(name_.c_str(), value ? to_wide(*value).c_str() : nullptr);
  }
  std::wstring name_;
  std::optional<std::string> old_;
};

TEST(Win32Platform, ReadsTheEnvironmentInUnicode) {
  SystemPlatform platform;
  ScopedEnvironment profile("LOCALAPPDATA", "C:\\Users\\J\xC3\xBCrgen\\AppData\\Local");
  ScopedEnvironment empty("MARQUELL_EMPTY", "");
  ScopedEnvironment unset("MARQUELL_UNSET", std::nullopt);
  EXPECT_EQ(platform.environment_variable("LOCALAPPDATA"), "C:\\Users\\J\xC3\xBCrgen\\AppData\\Local");
  EXPECT_EQ(platform.environment_variable("MARQUELL_EMPTY"), "");
  EXPECT_EQ(platform.environment_variable("MARQUELL_UNSET"), std::nullopt);
  EXPECT_EQ(locate_config(platform).file,
            "C:\\Users\\J\xC3\xBCrgen\\AppData\\Local\\Tavrolen\\Marquell\\machine_status.json");
  EXPECT_FALSE(platform.network_host_name().empty());
  EXPECT_NE(platform.executable_path().find("windows_tests.exe"), std::string::npos);
}

TEST(Win32Platform, HomeFolderIsTheProfileOrElseTheShellsProfileFolder) {
  SystemPlatform platform;
  {
    ScopedEnvironment profile("USERPROFILE", "C:\\Users\\J\xC3\xBCrgen");
    EXPECT_EQ(platform.home_folder(), "C:\\Users\\J\xC3\xBCrgen");
  }
  ScopedEnvironment unset("USERPROFILE", std::nullopt);
  const std::string home = platform.home_folder();
  ASSERT_FALSE(home.empty());
  const DWORD attributes = GetFileAttributesW(to_wide(home).c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << home;
}

TEST(Win32Platform, CreatesNestedFoldersButNotThroughAFile) {
  testing::ScratchFolder scratch;
  SystemPlatform platform;
  EXPECT_TRUE(platform.create_folders(scratch.path("a\\b\xC3\xA9\\c")));
  EXPECT_TRUE(platform.create_folders(scratch.path("a\\b\xC3\xA9\\c\\")));
  ASSERT_TRUE(platform.replace_file(scratch.path("file"), "x"));
  EXPECT_FALSE(platform.create_folders(scratch.path("file")));
  EXPECT_FALSE(platform.create_folders(scratch.path("file\\d")));
}

TEST(Win32Platform, PathsThatMayReachMaxPathGetTheLongPathPrefix) {
  const std::string deep(300, 'd');
  struct Case {
    std::string path;
    std::wstring wide;
  };
  const Case cases[] = {
      {"C:\\Users\\J\xC3\xBCrgen\\AppData", L"C:\\Users\\J\u00fcrgen\\AppData"},  // short: as it stands
      {"C:/Users/" + std::string(200, 's'), L"C:/Users/" + std::wstring(200, L's')},
      {"C:\\" + deep, L"\\\\?\\C:\\" + to_wide(deep)},
      {"C:/Users/x/../" + deep + "/./f", L"\\\\?\\C:\\Users\\" + to_wide(deep) + L"\\f"},
      {"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + to_wide(deep)},
      {"\\\\?\\C:\\" + deep + "\\..", L"\\\\?\\C:\\" + to_wide(deep) + L"\\.."},  // taken as it is
  };
  for (const Case& c : cases) EXPECT_EQ(to_wide_path(c.path), c.wide) << c.path;
}

TEST(Win32Platform, ReadsAndWritesFilesBeyondMaxPath) {
  testing::ScratchFolder scratch;
  SystemPlatform platform;
  std::string folder = scratch.path();
  for (int part = 0; part < 5; ++part) folder = join_path(folder, std::string(60, static_cast<char>('a' + part)));
  const std::string file = join_path(folder, "machine_status.json");
  ASSERT_GT(file.size(), 330u);
  ASSERT_TRUE(platform.create_folders(folder));
  EXPECT_FALSE(platform.file_exists(file));
  EXPECT_EQ(platform.read_file(file, 100).status, FileContent::Status::missing);
  ASSERT_TRUE(platform.replace_file(file, "one"));
  ASSERT_TRUE(platform.replace_file(file, "two"));  // over the first
  EXPECT_TRUE(platform.file_exists(file));
  EXPECT_EQ(platform.read_file(file, 100).bytes, "two");
  EXPECT_EQ(platform.list_files(folder), std::vector<std::string>{"machine_status.json"});
  EXPECT_TRUE(platform.delete_file(file));
  EXPECT_FALSE(platform.file_exists(file));
}

TEST(Win32Platform, ReadsTheDesktopAccentFromTheRegistry) {
  SystemPlatform platform;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD accent = 0xFFD77800u;
  RegSetValueExW(key, L"AccentColor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&accent), sizeof accent);
  EXPECT_EQ(read_windows_accent_color(platform), (Rgb{0x00, 0x78, 0xd7}));

  RegSetValueExW(key, L"AccentColor", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"blue"), 10);
  EXPECT_EQ(read_windows_accent_color(platform), std::nullopt);
  RegDeleteValueW(key, L"AccentColor");
  EXPECT_EQ(read_windows_accent_color(platform), std::nullopt);
  RegCloseKey(key);
}

// A key of the test's own, deleted with everything in it at the end.
class ScratchKey {
 public:
  ScratchKey(HKEY root, const wchar_t* path) : root_(root), path_(path) {
    RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~ScratchKey() {
    RegCloseKey(key_);
    RegDeleteTreeW(root_, path_);
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  void set(const wchar_t* name, DWORD type, const void* data, std::size_t size) {
    ASSERT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  void set_text(const wchar_t* name, DWORD type, std::wstring_view text) {
    set(name, type, text.data(), (text.size() + 1) * sizeof(wchar_t));
  }

 private:
  HKEY root_;
  const wchar_t* path_;
  HKEY key_ = nullptr;
};

TEST(Win32Platform, ReadsARegistryValueOnlyAsTheTypeAskedFor) {
  constexpr std::string_view KEY = "Software\\Tavrolen\\MarquellTest";
  ScratchKey machine(HKEY_LOCAL_MACHINE, L"Software\\Tavrolen\\MarquellTest");
  ScratchKey user(HKEY_CURRENT_USER, L"Software\\Tavrolen\\MarquellTest");
  const DWORD sixty = 60;
  const unsigned long long wide = 60;
  machine.set(L"Dword", REG_DWORD, &sixty, sizeof sixty);
  machine.set(L"Qword", REG_QWORD, &wide, sizeof wide);
  machine.set_text(L"Text", REG_SZ, L"R\u00e4ck 4 \U0001F525");
  machine.set_text(L"Expandable", REG_EXPAND_SZ, L"%COMPUTERNAME%");
  machine.set(L"Multi", REG_MULTI_SZ, L"a\0b\0", 5 * sizeof(wchar_t));
  machine.set(L"Cut", REG_SZ, L"before\0after", 12 * sizeof(wchar_t));  // no terminating null
  // REG_DWORD in name only: a DWORD is four bytes, no fewer and no more.
  machine.set(L"Empty", REG_DWORD, &sixty, 0);
  machine.set(L"OneByte", REG_DWORD, &sixty, 1);
  machine.set(L"TwoBytes", REG_DWORD, &sixty, 2);
  machine.set(L"EightBytes", REG_DWORD, &wide, sizeof wide);
  const std::wstring long_text(5000, L'x');
  user.set_text(L"Long", REG_SZ, long_text);

  SystemPlatform platform;
  const auto read = [&](RegistryHive hive, std::string_view name, RegistryType type) {
    return platform.read_registry_value(hive, KEY, name, type);
  };
  const auto machine_dword = [&](std::string_view name) { return read(RegistryHive::local_machine, name, RegistryType::dword); };
  const auto machine_text = [&](std::string_view name) { return read(RegistryHive::local_machine, name, RegistryType::text); };
  EXPECT_EQ(machine_dword("Dword"), RegistryValue(60u));
  EXPECT_EQ(machine_text("Text"), RegistryValue(std::string("R\xC3\xA4" "ck 4 \xF0\x9F\x94\xA5")));
  EXPECT_EQ(machine_text("Cut"), RegistryValue(std::string("before")));
  EXPECT_EQ(read(RegistryHive::current_user, "Long", RegistryType::text), RegistryValue(std::string(5000, 'x')));
  for (const char* other_type : {"Qword", "Text", "Expandable", "Multi", "Missing", "Empty", "OneByte", "TwoBytes",
                                 "EightBytes"}) {
    EXPECT_EQ(machine_dword(other_type), std::nullopt) << other_type;
  }
  for (const char* other_type : {"Dword", "Qword", "Expandable", "Multi", "Missing"}) {
    EXPECT_EQ(machine_text(other_type), std::nullopt) << other_type;
  }
  EXPECT_EQ(read(RegistryHive::current_user, "Dword", RegistryType::dword), std::nullopt);
  EXPECT_EQ(read(RegistryHive::local_machine, "Long", RegistryType::text), std::nullopt);
  EXPECT_EQ(platform.read_registry_value(RegistryHive::local_machine, "Software\\Tavrolen\\Missing", "Dword",
                                         RegistryType::dword),
            std::nullopt);
}

// The real platform, keeping what it traces.
class TracingPlatform final : public SystemPlatform {
 public:
  void trace(std::string_view text) const override { traces.emplace_back(text); }
  mutable std::vector<std::string> traces;
};

TEST(Win32Platform, TellsEachValuesTypeAndTracesOnlyReadsThatFailForAnotherReasonThanAbsence) {
  constexpr std::string_view KEY = "Software\\Tavrolen\\MarquellTest";
  ScratchKey machine(HKEY_LOCAL_MACHINE, L"Software\\Tavrolen\\MarquellTest");
  const DWORD sixty = 60;
  const unsigned long long wide = 60;
  machine.set(L"Dword", REG_DWORD, &sixty, sizeof sixty);
  machine.set(L"Qword", REG_QWORD, &wide, sizeof wide);
  machine.set_text(L"Text", REG_SZ, L"sixty");
  machine.set(L"Binary", REG_BINARY, &sixty, 3);
  machine.set_text(L"Expandable", REG_EXPAND_SZ, L"%COMPUTERNAME%");
  TracingPlatform platform;
  const std::pair<const char*, std::optional<std::string>> types[] = {
      {"Dword", "REG_DWORD"}, {"Qword", "REG_QWORD"}, {"Text", "REG_SZ"}, {"Binary", "REG_BINARY"},
      {"Expandable", "REG_EXPAND_SZ"}, {"Missing", std::nullopt}};
  for (const auto& [name, type] : types) {
    EXPECT_EQ(platform.registry_value_type(RegistryHive::local_machine, KEY, name), type) << name;
  }
  EXPECT_EQ(platform.registry_value_type(RegistryHive::local_machine, "Software\\Tavrolen\\Missing", "Dword"),
            std::nullopt);
  // Values and keys that are not there are no failure: nothing is traced for them.
  (void)platform.read_registry_value(RegistryHive::local_machine, KEY, "Missing", RegistryType::dword);
  (void)platform.read_registry_value(RegistryHive::current_user, "Software\\Tavrolen\\Missing", "Text",
                                     RegistryType::text);
  (void)platform.read_accent_color_value();
  EXPECT_EQ(platform.traces, std::vector<std::string>{});
  // A value of another type than asked for is: one line each, naming it.
  EXPECT_EQ(platform.read_registry_value(RegistryHive::local_machine, KEY, "Text", RegistryType::dword), std::nullopt);
  EXPECT_EQ(platform.read_registry_value(RegistryHive::local_machine, KEY, "Dword", RegistryType::text), std::nullopt);
  ASSERT_EQ(platform.traces.size(), 2u);
  EXPECT_TRUE(platform.traces[0].starts_with(
      "could not read the registry value HKLM\\Software\\Tavrolen\\MarquellTest\\Text: "))
      << platform.traces[0];
  EXPECT_TRUE(platform.traces[1].ends_with("(error " + std::to_string(ERROR_UNSUPPORTED_TYPE) + ")")) << platform.traces[1];
}

// What reaches the debug output, as a debugger or a viewer of it sees it.
std::vector<std::string>* debug_lines = nullptr;
LONG CALLBACK keep_debug_output(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (debug_lines && record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2) {
    debug_lines->emplace_back(reinterpret_cast<const char*>(record.ExceptionInformation[1]),
                              static_cast<std::size_t>(record.ExceptionInformation[0]));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

TEST(Win32Platform, ATraceIsOneLineOfTheDebugOutputThatNamesTheProgram) {
  std::vector<std::string> lines;
  debug_lines = &lines;
  void* handler = AddVectoredExceptionHandler(1, keep_debug_output);
  SystemPlatform().trace("could not write C:\\x: Access is denied. (error 5)");
  RemoveVectoredExceptionHandler(handler);
  debug_lines = nullptr;
  ASSERT_FALSE(lines.empty());
  // The length counts the terminating null.
  EXPECT_EQ(lines.back().c_str(), std::string("Marquell: could not write C:\\x: Access is denied. (error 5)\n"));
}

TEST(Win32Platform, ReplacingAFileThatCannotBeReplacedKeepsItsContent) {
  testing::ScratchFolder scratch;
  SystemPlatform platform;
  const std::string file = scratch.path("r\xC3\xA9sum\xC3\xA9.json");
  ASSERT_TRUE(platform.replace_file(file, "old"));
  ASSERT_TRUE(platform.replace_file(file, "newer"));
  EXPECT_EQ(platform.read_file(file, 100).bytes, "newer");
  EXPECT_EQ(platform.read_file(file, 4).status, FileContent::Status::too_large);

  {
    // Another program holding the file open without sharing deletion: the file cannot be replaced.
    const HANDLE holder = CreateFileW(to_wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform.replace_file(file, "lost"));
    CloseHandle(holder);
  }
  EXPECT_EQ(platform.read_file(file, 100).bytes, "newer");
  // An admin's read-only file stays as it is.
  ASSERT_TRUE(SetFileAttributesW(to_wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(platform.replace_file(file, "lost"));
  EXPECT_EQ(platform.read_file(file, 100).bytes, "newer");
  SetFileAttributesW(to_wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(testing::path_of(scratch.path()))) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(Win32Platform, WritesAndDeletesRegistryValuesOfEachType) {
  constexpr std::string_view KEY = "Software\\Tavrolen\\MarquellTest\\Below";
  ScratchKey scratch(HKEY_CURRENT_USER, L"Software\\Tavrolen\\MarquellTest");
  SystemPlatform platform;
  const auto read = [&](std::string_view name, RegistryType type) {
    return platform.read_registry_value(RegistryHive::current_user, KEY, name, type);
  };
  const std::string text = "\"C:\\Users\\J\xC3\xBCrgen \xE6\x97\xA5\\marquell.exe\"";
  constexpr auto KEPT = RegistryLifetime::kept;
  EXPECT_FALSE(platform.registry_key_exists(RegistryHive::current_user, KEY));
  ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Text", text, KEPT));  // the key is made
  EXPECT_TRUE(platform.registry_key_exists(RegistryHive::current_user, KEY));
  EXPECT_FALSE(platform.registry_key_exists(RegistryHive::local_machine, KEY));
  ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Number", 7u, KEPT));
  const RegistryBytes bytes{0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
  ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Bytes", bytes, KEPT));
  EXPECT_EQ(read("Text", RegistryType::text), RegistryValue(text));
  EXPECT_EQ(read("Number", RegistryType::dword), RegistryValue(7u));
  EXPECT_EQ(read("Bytes", RegistryType::binary), RegistryValue(bytes));
  EXPECT_EQ(read("Bytes", RegistryType::text), std::nullopt);
  EXPECT_EQ(read("Text", RegistryType::binary), std::nullopt);

  // A REG_SZ with its terminating null, as the shell reads a Run value.
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tavrolen\\MarquellTest\\Below", L"Text", RRF_RT_ANY,
                         &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, (to_wide(text).size() + 1) * sizeof(wchar_t));

  // A write replaces a value of another type.
  ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Number", std::string("seven"), KEPT));
  EXPECT_EQ(read("Number", RegistryType::dword), std::nullopt);
  EXPECT_EQ(read("Number", RegistryType::text), RegistryValue(std::string("seven")));

  for (const char* name : {"Text", "Bytes", "Text", "Never"}) {
    EXPECT_TRUE(platform.delete_registry_value(RegistryHive::current_user, KEY, name)) << name;
  }
  EXPECT_EQ(read("Text", RegistryType::text), std::nullopt);
  EXPECT_EQ(read("Number", RegistryType::text), RegistryValue(std::string("seven")));
  EXPECT_TRUE(platform.delete_registry_value(RegistryHive::current_user, "Software\\Tavrolen\\NoSuchKey", "Text"));
}

TEST(Win32Platform, AValueUntilSignOutLivesInAVolatileKeyUnderOrdinaryParents) {
  ScratchKey scratch(HKEY_CURRENT_USER, L"Software\\Tavrolen\\MarquellTest");
  SystemPlatform platform;
  constexpr std::string_view KEY = "Software\\Tavrolen\\MarquellTest\\Parent\\Session";
  ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "3", 1u, RegistryLifetime::until_sign_out));
  EXPECT_EQ(platform.read_registry_value(RegistryHive::current_user, KEY, "3", RegistryType::dword), RegistryValue(1u));
  // A volatile key holds no ordinary key; its parent still does.
  const auto make_ordinary = [](const wchar_t* path) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
    return status;
  };
  EXPECT_EQ(make_ordinary(L"Software\\Tavrolen\\MarquellTest\\Parent\\Session\\Child"),
            static_cast<LSTATUS>(ERROR_CHILD_MUST_BE_VOLATILE));
  EXPECT_EQ(make_ordinary(L"Software\\Tavrolen\\MarquellTest\\Parent\\Sibling"), static_cast<LSTATUS>(ERROR_SUCCESS));

  EXPECT_TRUE(platform.delete_registry_key(RegistryHive::current_user, "Software\\Tavrolen\\MarquellTest\\Parent"));
  EXPECT_EQ(platform.read_registry_value(RegistryHive::current_user, KEY, "3", RegistryType::dword), std::nullopt);
  EXPECT_TRUE(platform.delete_registry_key(RegistryHive::current_user, "Software\\Tavrolen\\MarquellTest\\Parent"));
}

TEST(Win32Platform, TheStartupFolderIsTheShellsKnownFolder) {
  SystemPlatform platform;
  const std::optional<std::string> folder = platform.startup_folder();
  ASSERT_TRUE(folder);
  const DWORD attributes = GetFileAttributesW(to_wide(*folder).c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << *folder;
  EXPECT_TRUE(CompareStringOrdinal(to_wide(*folder).c_str() + to_wide(*folder).size() - 8, -1, L"\\Startup", -1, TRUE) ==
              CSTR_EQUAL)
      << *folder;
}

TEST(Win32Platform, StartsAProcessAndTellsHowItEnded) {
  SystemPlatform platform;
  const std::string cmd = join_path(platform.system_folder(), "cmd.exe");
  for (const std::uint32_t status : {0u, 3u}) {
    ProcessStart start = platform.start_process(cmd, "/c exit " + std::to_string(status));
    ASSERT_TRUE(start.process);
    ASSERT_EQ(WaitForSingleObject(start.process->wait_handle(), 30000), WAIT_OBJECT_0);
    EXPECT_EQ(start.process->exit_status(), status);
  }

  const ProcessStart missing = platform.start_process(join_path(platform.system_folder(), "no-such-program.exe"), "");
  EXPECT_FALSE(missing.process);
  EXPECT_EQ(missing.error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  const std::optional<std::string> text = platform.error_text(missing.error);
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->empty());
  EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(text->back(), ' ');
  EXPECT_EQ(platform.error_text(0x2345678u), std::nullopt);
}

TEST(Win32Platform, TheConsoleSessionHasNoOneElseAndIsNotRemote) {
  SystemPlatform platform;
  EXPECT_EQ(platform.other_session_users(), std::vector<std::string>{});
  EXPECT_EQ(platform.remote_client_name(), std::nullopt);
}

TEST(TimerScheduler, RunsTheTaskOfASignalledHandleOnceFromTheWaitList) {
  ui::WaitList waits;
  const auto made = ui::make_window<ui::TimerScheduler>(waits);
  ASSERT_TRUE(made);
  ui::TimerScheduler& scheduler = *made;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  // Manual-reset events stay signalled, as an ended process does.
  using UniqueEvent = UniqueResource<NullHandleTraits<HANDLE, CloseHandle>>;
  const UniqueEvent first(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const UniqueEvent second(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::vector<int> ran;
  scheduler.when_signalled(first.get(), [&] { ran.push_back(1); });
  scheduler.cancel(scheduler.when_signalled(second.get(), [&] { ran.push_back(2); }));
  waits.wait(0);
  EXPECT_EQ(ran, std::vector<int>{});
  SetEvent(second.get());
  SetEvent(first.get());
  waits.wait(1000);
  waits.wait(0);
  EXPECT_EQ(ran, std::vector<int>{1});
}

// The scheduler reads the performance counter itself; its time must be the library's steady
// clock, which the countdown's arithmetic and the tests' virtual clocks assume.
TEST(TimerScheduler, ItsClockIsTheSteadyClock) {
  ui::WaitList waits;
  const auto scheduler = ui::make_window<ui::TimerScheduler>(waits);
  ASSERT_TRUE(scheduler);
  for (int round = 0; round < 3; ++round) {
    const auto before = std::chrono::steady_clock::now();
    const auto now = scheduler->now();
    const auto after = std::chrono::steady_clock::now();
    EXPECT_GE(now + std::chrono::microseconds(1), before);
    EXPECT_LE(now, after + std::chrono::microseconds(1));
    Sleep(20);
  }
}

// Windows has both hives' Software\Policies; a new Wine prefix lacks the user's, whose making the
// watch hears too, rather than reading the values at every reload.
TEST(Win32Platform, TheWatchOfThePolicyKeysTellsOfEachChangeOnce) {
  constexpr std::string_view KEY = "Software\\Policies\\Tavrolen\\MarquellWatchTest";
  for (const bool users_key_there : {true, false}) {
    SCOPED_TRACE(users_key_there ? "the user's policy key there" : "the user's policy key made after the watch");
    SystemPlatform platform;
    if (users_key_there) {
      ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Value", 0u, RegistryLifetime::kept));
    } else {
      const LSTATUS deleted = RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Policies");
      ASSERT_TRUE(deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND);
    }
    const std::unique_ptr<RegistryChanges> changes = platform.watch_policy_keys();
    ASSERT_TRUE(changes);
    EXPECT_FALSE(changes->take_change());
    EXPECT_FALSE(changes->take_change());
    if (!users_key_there) {
      ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Value", 0u, RegistryLifetime::kept));
      EXPECT_TRUE(changes->take_change());
      EXPECT_FALSE(changes->take_change());
    }
    ASSERT_TRUE(platform.write_registry_value(RegistryHive::current_user, KEY, "Value", 1u, RegistryLifetime::kept));
    EXPECT_TRUE(changes->take_change());
    EXPECT_FALSE(changes->take_change());
    ASSERT_TRUE(platform.delete_registry_key(RegistryHive::current_user, KEY));
    EXPECT_TRUE(changes->take_change());
  }
}

}  // namespace
}  // namespace marquell
