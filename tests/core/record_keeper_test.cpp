#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "config/json.h"
#include "config/record_keeper.h"
#include "support/recording_events.h"
#include "support/test_platform.h"
#include "support/virtual_clock.h"

namespace marquell {
namespace {

using namespace std::chrono_literals;
using testing::path_of;
using testing::read_whole_file;
using testing::write_whole_file;

// A watch that the test signals, as the system signals a real one. It goes with its folder when that
// is moved, and ends when that is deleted.
struct FakeWatch {
  std::string folder;
  FolderChanges changes;
  bool alive = true;
};

class WatchHandle final : public FolderWatch {
 public:
  explicit WatchHandle(std::shared_ptr<FakeWatch> watch) : watch_(std::move(watch)) {}
  WaitHandle wait_handle() const override { return watch_.get(); }
  bool watch_on() override { return watch_->alive; }

 private:
  std::shared_ptr<FakeWatch> watch_;
};

// The real file system in a scratch profile, with reads and writes counted, a file that another
// program can hold, and folder watches that the test signals.
class KeeperPlatform : public testing::TestPlatform {
 public:
  mutable int reads = 0;
  int writes = 0;
  bool file_held = false;
  bool fail_writes = false;
  std::vector<std::weak_ptr<FakeWatch>> watches;

  FileContent read_file(const std::string& path, std::size_t max_bytes) const override {
    ++reads;
    if (file_held) return {FileContent::Status::unreadable, {}};
    return TestPlatform::read_file(path, max_bytes);
  }
  bool replace_file(const std::string& path, std::string_view content) override {
    if (fail_writes) return false;
    ++writes;
    return TestPlatform::replace_file(path, content);
  }
  std::unique_ptr<FolderWatch> watch_folder(const std::string& folder, FolderChanges changes) override {
    if (!std::filesystem::is_directory(path_of(folder))) return nullptr;
    auto watch = std::make_shared<FakeWatch>(FakeWatch{folder, changes});
    watches.push_back(watch);
    return std::make_unique<WatchHandle>(std::move(watch));
  }
  // The folder is renamed, and its watches go with it.
  void move_folder(const std::string& from, const std::string& to) {
    std::filesystem::rename(path_of(from), path_of(to));
    for (const auto& entry : watches) {
      if (const auto watch = entry.lock(); watch && watch->folder == from) watch->folder = to;
    }
  }
  // The folder is deleted and its watches end; what they are signalled with.
  std::vector<WaitHandle> delete_folder(const std::string& folder) {
    std::filesystem::remove_all(path_of(folder));
    std::vector<WaitHandle> ended;
    for (const auto& entry : watches) {
      if (const auto watch = entry.lock(); watch && watch->folder == folder) {
        watch->alive = false;
        ended.push_back(watch.get());
      }
    }
    return ended;
  }
  // The open watches of `folder` that tell of these changes.
  std::vector<WaitHandle> watching(const std::string& folder, FolderChanges changes) const {
    std::vector<WaitHandle> found;
    for (const auto& entry : watches) {
      const auto watch = entry.lock();
      if (watch && watch->alive && watch->folder == folder && watch->changes == changes) found.push_back(watch.get());
    }
    return found;
  }
};

class Listener final : public RecordKeeper::Listener {
 public:
  int changes = 0;
  void reloaded(bool record_changed) override { changes += record_changed; }
};

class RecordKeeperTest : public ::testing::Test {
 protected:
  RecordKeeperTest() {
    platform.environment["COMPUTERNAME"] = "WS-01";
    platform.environment["LOCALAPPDATA"] = scratch.path("Local");
  }

  RecordKeeper& start() {
    keeper.reset();
    keeper = std::make_unique<RecordKeeper>(platform, clock, listener, audit);
    keeper->start();
    return *keeper;
  }
  const ConfigLocation location() const { return locate_config(platform); }
  std::string read_config() const { return read_whole_file(location().file); }
  void write_config(std::string_view text) {
    std::filesystem::create_directories(path_of(location().folder));
    write_whole_file(location().file, text);
  }
  void edit_config(const std::string& key, const JsonValue& value) {
    auto parsed = parse_json(read_config());
    ASSERT_TRUE(parsed);
    parsed->set(key, value);
    write_config(format_json(*parsed, TEXT_LINE_ENDING));
  }
  // What the system tells of a change in the configuration folder.
  void folder_changes() {
    for (WaitHandle handle : platform.watching(location().folder, FolderChanges::files)) clock.signal(handle);
  }
  // ... and of a folder made, deleted or renamed beside it.
  void parent_changes() {
    for (WaitHandle handle : platform.watching(location().parent_folder, FolderChanges::folders)) clock.signal(handle);
  }

  testing::ScratchFolder scratch;
  testing::VirtualClock clock;
  KeeperPlatform platform;
  Listener listener;
  testing::RecordingEventSink events;
  EventReporter audit{platform, events};
  std::unique_ptr<RecordKeeper> keeper;
};

TEST_F(RecordKeeperTest, ReloadsEveryTenSecondsAndTellsOnlyOfAChangedRecord) {
  write_config("{\"role\": \"Rack 4\"}");
  RecordKeeper& keeper = start();
  EXPECT_TRUE(keeper.file_read());
  EXPECT_EQ(keeper.record().role, "Rack 4");
  EXPECT_EQ(keeper.record(), keeper.user_record());
  EXPECT_EQ(platform.reads, 2);  // the load and the first reload, at once
  EXPECT_EQ(platform.writes, 1);  // into canonical form, once
  EXPECT_EQ(listener.changes, 0);

  edit_config("hostname", "ELSEWHERE");  // undone by normalization: no change to tell of
  clock.advance(10s);
  EXPECT_EQ(platform.reads, 3);
  EXPECT_EQ(listener.changes, 0);

  edit_config("role", "Build server");
  clock.advance(9999ms);
  EXPECT_EQ(keeper.record().role, "Rack 4");
  clock.advance(1ms);
  EXPECT_EQ(keeper.record().role, "Build server");
  EXPECT_EQ(listener.changes, 1);
  EXPECT_EQ(clock.pending(), 1u);
}

TEST_F(RecordKeeperTest, AChangeInTheFolderReloadsSoonWhileItsOwnWritesDoNot) {
  RecordKeeper& keeper = start();
  clock.advance(3s);
  MachineConfig dropped = keeper.user_record();
  dropped.custom_position = {true, 10, 20};
  ASSERT_TRUE(keeper.save(dropped));
  const int reads = platform.reads;
  folder_changes();
  EXPECT_EQ(platform.reads, reads + 1);  // a look at the file
  clock.advance(7s - 1ms);
  EXPECT_EQ(platform.reads, reads + 1);  // and no reload before the timed one
  clock.advance(1ms);
  EXPECT_EQ(platform.reads, reads + 2);
  EXPECT_EQ(listener.changes, 0);

  edit_config("role", "Watched");
  folder_changes();
  folder_changes();  // an editor's save is several writes: one reload for all
  clock.advance(FOLDER_CHANGE_DELAY - 1ms);
  EXPECT_EQ(keeper.record().role, "Computer");
  clock.advance(1ms);
  EXPECT_EQ(keeper.record().role, "Watched");
  EXPECT_EQ(keeper.record().custom_position, (CustomPosition{true, 10, 20}));
  EXPECT_EQ(listener.changes, 1);
  // The next timed reload is ten seconds after this one.
  const int after = platform.reads;
  clock.advance(RELOAD_INTERVAL - 1ms);
  EXPECT_EQ(platform.reads, after);
  clock.advance(1ms);
  EXPECT_EQ(platform.reads, after + 1);
}

TEST_F(RecordKeeperTest, AFileHeldByAnotherProgramIsTriedEverySecondAndTouchedByNothing) {
  write_config("{\"role\": \"Mine\", \"start_with_windows\": false}");
  platform.file_held = true;
  RecordKeeper& keeper = start();
  EXPECT_FALSE(keeper.file_read());
  EXPECT_EQ(keeper.record(), detected_machine_defaults("WS-01"));
  MachineConfig toggled = keeper.user_record();
  toggled.start_with_windows = false;
  EXPECT_FALSE(keeper.save(toggled));  // what it holds is unknown: it is not written over
  EXPECT_FALSE(keeper.record().start_with_windows);
  const int reads = platform.reads;
  clock.advance(3s);
  EXPECT_EQ(platform.reads, reads + 3);
  EXPECT_EQ(platform.writes, 0);
  EXPECT_EQ(events.ids(), std::vector<EventId>{EventId::settings_file_held});  // once, not at every try

  platform.file_held = false;
  clock.advance(1s);
  EXPECT_TRUE(keeper.file_read());
  EXPECT_EQ(keeper.record().role, "Mine");
  EXPECT_EQ(listener.changes, 1);
  EXPECT_EQ(events.ids(), (std::vector<EventId>{EventId::settings_file_held, EventId::settings_file_usable}));
  clock.advance(9s);
  EXPECT_EQ(platform.reads, reads + 4);  // back to every ten seconds
}

TEST_F(RecordKeeperTest, WithAWatchOfThePolicyKeysAReloadReadsThemOnlyAfterAChange) {
  platform.policy_keys->watched = true;
  RecordKeeper& keeper = start();
  const int looks = platform.policy_keys->looks;
  EXPECT_GT(looks, 0);  // read once at the start
  clock.advance(30s);
  EXPECT_EQ(platform.policy_keys->looks, looks);  // three reloads of the file, not of the keys
  platform.set_policy(RegistryHive::local_machine, "Role", std::string("Build server"));
  clock.advance(10s);
  EXPECT_GT(platform.policy_keys->looks, looks);
  EXPECT_EQ(keeper.record().role, "Build server");
  EXPECT_EQ(listener.changes, 1);

  // Without a watch (a system that gives none), every reload reads them, as it reads the file.
  platform.policy_keys->watched = false;
  start();
  const int unwatched = platform.policy_keys->looks;
  clock.advance(10s);
  EXPECT_GT(platform.policy_keys->looks, unwatched);
}

TEST_F(RecordKeeperTest, PolicyValuesStandOverTheFileAndARefreshReloadsAtOnce) {
  write_config("{\"role\": \"Rack 4\"}");
  RecordKeeper& keeper = start();
  platform.set_policy(RegistryHive::local_machine, "Role", std::string("Build server"));
  clock.advance(10s);
  EXPECT_EQ(keeper.record().role, "Build server");
  EXPECT_EQ(keeper.user_record().role, "Rack 4");
  EXPECT_TRUE(keeper.policies().is_set(Policy::role));
  EXPECT_EQ(listener.changes, 1);

  platform.remove_policy(RegistryHive::local_machine, "Role");
  clock.advance(4s);
  keeper.reload_now();
  EXPECT_EQ(keeper.record().role, "Rack 4");
  EXPECT_EQ(listener.changes, 2);
  EXPECT_EQ(clock.pending(), 1u);
  const int reads = platform.reads;
  clock.advance(RELOAD_INTERVAL);
  EXPECT_EQ(platform.reads, reads + 1);
}

TEST_F(RecordKeeperTest, ASaveThatCannotBeWrittenHoldsUntilTheFileItselfChanges) {
  RecordKeeper& keeper = start();
  platform.fail_writes = true;
  MachineConfig dropped = keeper.user_record();
  dropped.custom_position = {true, 5, 6};
  EXPECT_FALSE(keeper.save(dropped));
  EXPECT_EQ(keeper.record().custom_position, (CustomPosition{true, 5, 6}));
  clock.advance(30s);
  EXPECT_EQ(keeper.record().custom_position, (CustomPosition{true, 5, 6}));
  EXPECT_EQ(listener.changes, 0);

  platform.fail_writes = false;
  write_config("{\"role\": \"Edited\"}");
  clock.advance(10s);
  EXPECT_EQ(keeper.record().role, "Edited");
  EXPECT_FALSE(keeper.record().custom_position.enabled);
}

// An editor that saves in place: the file emptied, or half written, and the rest `pause` later.
TEST_F(RecordKeeperTest, AnInPlaceSaveOfAnySpeedIsTakenAndNeverRefused) {
  const std::string edited = format_json(JsonValue(JsonObject{{"role", JsonValue("Edited")}}), "\n");
  for (const bool half_first : {false, true}) {
    for (const auto pause : {250ms, 1000ms, 4900ms}) {
      SCOPED_TRACE(std::to_string(pause.count()) + (half_first ? " ms, half first" : " ms, emptied first"));
      write_config("{\"role\": \"Rack 4\"}");
      RecordKeeper& keeper = start();
      const int writes = platform.writes;
      write_config(half_first ? edited.substr(0, edited.size() / 2) : "");
      folder_changes();
      clock.advance(pause);
      EXPECT_EQ(keeper.record().role, "Rack 4");
      EXPECT_EQ(platform.writes, writes);
      write_config(edited);
      folder_changes();
      clock.advance(FOLDER_CHANGE_DELAY);
      EXPECT_EQ(keeper.record().role, "Edited");
      EXPECT_EQ(listener.changes, 1);
      EXPECT_FALSE(std::filesystem::exists(path_of(location().refused_copy)));
      listener.changes = 0;
    }
  }
}

TEST_F(RecordKeeperTest, AFileThatStaysUnparsedIsRefusedWithTheBytesItSettledOn) {
  RecordKeeper& keeper = start();
  clock.advance(2s);
  write_config("{\"role\": \"Admin's edit\",}");
  folder_changes();
  clock.advance(3s);
  // Another try, still not JSON: the wait starts again from it.
  const std::string second = "{\"role\": \"Admin's second edit\",}";
  write_config(second);
  folder_changes();
  clock.advance(FOLDER_CHANGE_DELAY + UNPARSED_SETTLE_TIME - 1ms);
  EXPECT_FALSE(std::filesystem::exists(path_of(location().refused_copy)));
  EXPECT_EQ(listener.changes, 0);
  EXPECT_EQ(events.ids(), std::vector<EventId>{});  // it may still be being written
  clock.advance(1ms);
  EXPECT_EQ(read_whole_file(location().refused_copy), second);
  EXPECT_EQ(events.ids(), std::vector<EventId>{EventId::settings_file_refused});
  EXPECT_EQ(keeper.record(), detected_machine_defaults("WS-01"));
  EXPECT_EQ(parse_json(read_config()), config_to_json(detected_machine_defaults("WS-01")));
  // Refused once: the reloads after it find the defaults it wrote.
  const int writes = platform.writes;
  clock.advance(30s);
  EXPECT_EQ(platform.writes, writes);
  EXPECT_EQ(events.ids(), std::vector<EventId>{EventId::settings_file_refused});
}

TEST_F(RecordKeeperTest, AFileThatKeepsChangingIsRefusedOnceItHoldsStillForASecondAfterTheBound) {
  start();
  const auto begin = clock.elapsed();
  std::string last;
  while (!std::filesystem::exists(path_of(location().refused_copy)) && clock.elapsed() - begin < 2min) {
    last = "{ never JSON, written at " + std::to_string(clock.elapsed().count()) + " ms";
    write_config(last);
    folder_changes();
    clock.advance(2s);
  }
  EXPECT_GE(clock.elapsed() - begin, UNPARSED_SETTLE_BOUND);
  EXPECT_LE(clock.elapsed() - begin, UNPARSED_SETTLE_BOUND + 2s);
  EXPECT_EQ(read_whole_file(location().refused_copy), last);
}

TEST_F(RecordKeeperTest, AStartDuringARewriteShowsTheDefaultsAndChangesNothingUntilTheFileIsWhole) {
  write_config("");
  RecordKeeper& keeper = start();
  EXPECT_FALSE(keeper.file_read());
  EXPECT_EQ(keeper.record(), detected_machine_defaults("WS-01"));
  EXPECT_FALSE(keeper.save(keeper.user_record()));  // not over a file whose record is unknown
  clock.advance(4s);
  EXPECT_EQ(platform.writes, 0);
  write_config("{\"role\": \"Mine\", \"start_with_windows\": false}");
  folder_changes();
  clock.advance(FOLDER_CHANGE_DELAY);
  EXPECT_TRUE(keeper.file_read());
  EXPECT_EQ(keeper.record().role, "Mine");
  EXPECT_EQ(listener.changes, 1);
  EXPECT_FALSE(std::filesystem::exists(path_of(location().refused_copy)));
}

TEST_F(RecordKeeperTest, AFileThatDoesNotParseAtStartIsRefusedOnceSettledAndThenFollowed) {
  write_config("not json");
  RecordKeeper& keeper = start();
  EXPECT_FALSE(keeper.file_read());
  clock.advance(UNPARSED_SETTLE_TIME - 1ms);
  EXPECT_EQ(platform.writes, 0);
  clock.advance(1ms);
  EXPECT_TRUE(keeper.file_read());
  EXPECT_EQ(read_whole_file(location().refused_copy), "not json");
  EXPECT_EQ(listener.changes, 1);  // the file's record is in: the desktop follows it from now on
  EXPECT_EQ(platform.writes, 2);   // the copy, then the defaults
}

TEST_F(RecordKeeperTest, AfterItsFolderIsMovedOrDeletedAndMadeAgainTheFolderWhereTheFileIsIsWatched) {
  RecordKeeper& keeper = start();
  const std::string folder = location().folder;
  platform.move_folder(folder, folder + ".moved");
  parent_changes();
  clock.advance(FOLDER_CHANGE_DELAY);
  // Made again, with the defaults.
  EXPECT_EQ(read_config(), format_config(detected_machine_defaults("WS-01")));
  edit_config("role", "After the move");
  folder_changes();
  clock.advance(FOLDER_CHANGE_DELAY);
  EXPECT_EQ(keeper.record().role, "After the move");

  // Deleted, and made again by hand with a file from a backup.
  const std::string backup = read_config();
  for (WaitHandle ended : platform.delete_folder(folder)) clock.signal(ended);
  parent_changes();
  std::filesystem::create_directories(path_of(folder));
  write_config("{\"role\": \"From the backup\"}");
  parent_changes();
  clock.advance(FOLDER_CHANGE_DELAY);
  EXPECT_EQ(keeper.record().role, "From the backup");
  edit_config("role", "After the restore");
  folder_changes();
  clock.advance(FOLDER_CHANGE_DELAY);
  EXPECT_EQ(keeper.record().role, "After the restore");
  EXPECT_EQ(platform.watching(folder, FolderChanges::files).size(), 1u);
}

}  // namespace
}  // namespace marquell
