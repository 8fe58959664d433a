#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_store.h"
#include "config/json.h"
#include "support/test_platform.h"

namespace marquell {
namespace {

using testing::read_whole_file;
using testing::write_whole_file;

std::string with_line_endings(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += TEXT_LINE_ENDING;
    else out += c;
  }
  return out;
}

const std::string WS01_FIRST_START = with_line_endings(R"({
  "machine_id": "ws-01",
  "display_name": "WS-01",
  "role": "Computer",
  "purpose": "Local machine",
  "hostname": "WS-01",
  "accent_mode": "system",
  "accent": "cyan",
  "widget_position": "custom",
  "custom_position": {
    "enabled": false,
    "x": null,
    "y": null
  },
  "safe_shutdown_delay_seconds": 30,
  "start_with_windows": true,
  "always_on_top": false
}
)");

class ConfigStoreTest : public ::testing::Test {
 protected:
  static testing::TestPlatform platform_for(const testing::ScratchFolder& scratch) {
    testing::TestPlatform platform;
    platform.environment["COMPUTERNAME"] = "WS-01";
    platform.environment["LOCALAPPDATA"] = scratch.path("J\xC3\xBCrgen");
    return platform;
  }
  std::string file() const { return store.location().file; }

  testing::ScratchFolder scratch;
  testing::TestPlatform platform = platform_for(scratch);
  ConfigStore store{platform};
};

TEST_F(ConfigStoreTest, FindsTheFileUnderLocalAppDataOrTheHomeFolder) {
  EXPECT_EQ(store.location().folder, join_path(join_path(scratch.path("J\xC3\xBCrgen"), "Tavrolen"), "Marquell"));
  EXPECT_EQ(store.location().file, join_path(store.location().folder, "machine_status.json"));

  platform.environment["LOCALAPPDATA"] = "";
  platform.home = "H";
  EXPECT_EQ(locate_config(platform).file,
            join_path(join_path(join_path(join_path(join_path("H", "AppData"), "Local"), "Tavrolen"), "Marquell"),
                      "machine_status.json"));
}

TEST_F(ConfigStoreTest, FirstStartWritesTheDefaultRecordInCanonicalLayout) {
  const LoadedConfig loaded = store.load_config();
  EXPECT_TRUE(loaded.saved);
  EXPECT_EQ(loaded.config, detected_machine_defaults("WS-01"));
  EXPECT_EQ(read_whole_file(file()), WS01_FIRST_START);
}

TEST_F(ConfigStoreTest, LoadingRepairsAndRewritesAHandEditedFile) {
  ASSERT_TRUE(platform.create_folders(store.location().folder));
  write_whole_file(file(), "\xEF\xBB\xBF{\"machine_role\": \"Build server\", \"extra\": [1], \"hostname\": \"OTHER\","
                           " \"role\": \"Lab \xC3\xBC \xF0\x9F\x98\x80\"}");
  const MachineConfig config = store.load_config().config;
  EXPECT_EQ(config.role, "Lab \xC3\xBC \xF0\x9F\x98\x80");
  EXPECT_EQ(config.hostname, "WS-01");
  const std::string written = read_whole_file(file());
  EXPECT_EQ(written.substr(0, 1), "{");
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(written.find("machine_role"), std::string::npos);
  EXPECT_NE(written.find(R"("role": "Lab \u00fc \ud83d\ude00",)"), std::string::npos);
  EXPECT_EQ(store.load_config().config, config);
  EXPECT_EQ(read_whole_file(file()), written);

  write_whole_file(file(), "{\"machine_role\": \"Build server\"}");
  EXPECT_EQ(store.load_config().config.role, "Build server");
}

TEST_F(ConfigStoreTest, UnusableFilesAreReplacedByTheDefaults) {
  ASSERT_TRUE(platform.create_folders(store.location().folder));
  const std::string bad_files[] = {"not json", "", "\xEF\xBB\xBF", "[1, 2]", "{\"role\": \"\xFF\"}",
                                   std::string(MAX_JSON_INPUT_BYTES + 1, ' ') + "{}"};
  for (const std::string& content : bad_files) {
    write_whole_file(file(), content);
    EXPECT_EQ(store.load_config().config, detected_machine_defaults("WS-01")) << content.substr(0, 20);
    EXPECT_EQ(read_whole_file(file()), WS01_FIRST_START);
  }
}

TEST_F(ConfigStoreTest, SavingNormalizesAndIsRepeatable) {
  MachineConfig config = store.load_config().config;
  config.role = "   ";
  config.hostname = "elsewhere";
  config.custom_position = {true, -50, 5000};
  ASSERT_TRUE(store.save_config(config));
  const std::string once = read_whole_file(file());
  ASSERT_TRUE(store.save_config(config));
  EXPECT_EQ(read_whole_file(file()), once);
  const MachineConfig loaded = store.load_config().config;
  EXPECT_EQ(loaded.role, "Computer");
  EXPECT_EQ(loaded.hostname, "WS-01");
  EXPECT_EQ(loaded.custom_position, (CustomPosition{true, -50, 5000}));
  EXPECT_EQ(config.hostname, "elsewhere");  // the caller's record is left alone
}

TEST_F(ConfigStoreTest, AFileDeletedMeanwhileComesBackWithTheDefaults) {
  MachineConfig config = store.load_config().config;
  config.role = "Edited";
  ASSERT_TRUE(store.save_config(config));
  ASSERT_TRUE(platform.delete_file(file()));
  EXPECT_EQ(store.load_config().config, detected_machine_defaults("WS-01"));
  EXPECT_TRUE(platform.file_exists(file()));
}

TEST_F(ConfigStoreTest, AFailedWriteIsReportedAndLeavesNoStrayFile) {
  MachineConfig config = store.load_config().config;
  // A folder standing in the file's place makes every write fail.
  ASSERT_TRUE(platform.delete_file(file()));
  std::filesystem::create_directories(testing::path_of(file()));
  config.role = "New role";
  EXPECT_FALSE(store.save_config(config));
  EXPECT_FALSE(store.load_config().saved);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(testing::path_of(store.location().folder))) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(ConfigStoreTest, AFolderThatCannotBeCreatedIsReported) {
  write_whole_file(scratch.path("plain-file"), "x");
  platform.environment["LOCALAPPDATA"] = join_path(scratch.path("plain-file"), "below");
  ConfigStore blocked(platform);
  const LoadedConfig loaded = blocked.load_config();
  EXPECT_FALSE(loaded.saved);
  EXPECT_EQ(loaded.config, detected_machine_defaults("WS-01"));
  EXPECT_FALSE(blocked.save_config(loaded.config));
}

}  // namespace
}  // namespace marquell
