// Store selections belong to worlds: a world reads and writes only the store it selected, in its
// own scope, whatever another world selects meanwhile; a world that has ended touches nothing.

#include "services/storage/local_storage.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Only the addresses matter: each one names a world, and the three ints are never read.
const int worlds[3] = {};
const LocalStorage::World kLauncher = &worlds[0];
const LocalStorage::World kProject = &worlds[1];
const LocalStorage::World kOther = &worlds[2];

class StoreWorldsTest : public ::testing::Test {
 protected:
  // The storage folder is not made here; the storage makes it when it first saves.
  void SetUp() override {
    gchar* made = g_dir_make_tmp("vantrel-store-worlds-XXXXXX", nullptr);
    root = made;
    g_free(made);
    folder = root / "storage";
  }
  void TearDown() override { fs::remove_all(root); }

  // Parsing without exceptions turns a missing or broken file into a discarded value, so the
  // comparison fails instead of the test throwing.
  nlohmann::json readJson(const std::string& name) const {
    std::ifstream in(folder / name);
    std::ostringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
  }

  const StorageScope remote = StorageScope::ofProject("http://127.0.0.1:8080/app.js");
  fs::path root;
  fs::path folder;
};

TEST_F(StoreWorldsTest, EachWorldReadsAndWritesOnlyItsOwnSelection) {
  LocalStorage storage(folder, 10s);
  // A world the store was never told of starts in the local "default".
  EXPECT_EQ(storage.selection(kLauncher), (LocalStorage::Selection{StorageScope::local(), "default"}));
  storage.setProject(kLauncher, "notes");
  storage.set(kLauncher, "secret", "local secret");

  storage.select(kProject, {remote, "default"});
  // Selecting a store for another world has already saved the launcher's change, with no flush.
  EXPECT_EQ(readJson("project_notes.json")["secret"], "local secret");  // on disk before the project starts
  storage.setProject(kProject, "notes");
  // Same store name in another scope: a separate file, so the launcher's value is not seen.
  EXPECT_EQ(storage.get(kProject, "secret"), std::nullopt);
  storage.set(kProject, "secret", "the project's");

  // Neither world's choice moved the other.
  EXPECT_EQ(storage.selection(kLauncher), (LocalStorage::Selection{StorageScope::local(), "notes"}));
  EXPECT_EQ(storage.get(kLauncher, "secret"), "local secret");
  storage.setProject(kLauncher, "default");
  EXPECT_EQ(storage.get(kProject, "secret"), "the project's");
  storage.flush();
  // The two stores called "notes" land in two files, one for each scope.
  EXPECT_EQ(readJson("project_notes.json"), nlohmann::json({{"secret", "local secret"}}));
  EXPECT_EQ(readJson("origin_http_127.0.0.1_8080_notes.json"), nlohmann::json({{"secret", "the project's"}}));
}

TEST_F(StoreWorldsTest, WorldsSelectingTheSameStoreShareItsValues) {
  LocalStorage storage(folder, 10s);
  storage.select(kProject, {remote, "todo"});
  storage.select(kOther, {remote, "todo"});
  storage.set(kProject, "item", "milk");
  EXPECT_EQ(storage.get(kOther, "item"), "milk");
  storage.set(kOther, "item", "bread");
  storage.set(kProject, "count", "2");
  storage.flush();
  // Writes from both worlds end in one file, the later "item" replacing the earlier.
  EXPECT_EQ(readJson("origin_http_127.0.0.1_8080_todo.json"), nlohmann::json({{"item", "bread"}, {"count", "2"}}));
}

TEST_F(StoreWorldsTest, AnEndedWorldReadsAndWritesNothingUntilAWorldTakesItsPlace) {
  LocalStorage storage(folder, 10s);
  storage.select(kProject, {remote, "default"});
  storage.set(kProject, "kept", "yes");
  // Ending the world saved its store, as the read before any flush shows.
  storage.forget(kProject);
  EXPECT_EQ(readJson("origin_http_127.0.0.1_8080_default.json"), nlohmann::json({{"kept", "yes"}}));

  EXPECT_EQ(storage.selection(kProject), std::nullopt);
  EXPECT_EQ(storage.get(kProject, "kept"), std::nullopt);
  // An ended world has no selection, so these calls are ignored: no file of either scope is made,
  // and "kept" stays in the remote file.
  storage.setProject(kProject, "notes");
  storage.set(kProject, "late", "write");
  storage.remove(kProject, "kept");
  storage.flush();
  EXPECT_FALSE(fs::exists(folder / "origin_http_127.0.0.1_8080_notes.json"));
  EXPECT_FALSE(fs::exists(folder / "project_notes.json"));
  EXPECT_FALSE(fs::exists(folder / "project_default.json"));
  EXPECT_EQ(readJson("origin_http_127.0.0.1_8080_default.json"), nlohmann::json({{"kept", "yes"}}));

  // A new world at that address is served again, from its own selection.
  storage.select(kProject, {StorageScope::local(), "default"});
  // The new selection is the local default, a different file from the remote store that holds
  // "kept".
  EXPECT_EQ(storage.get(kProject, "kept"), std::nullopt);
  storage.set(kProject, "fresh", "1");
  storage.flush();
  EXPECT_EQ(readJson("project_default.json"), nlohmann::json({{"fresh", "1"}}));
}

}  // namespace
}  // namespace vantrel
