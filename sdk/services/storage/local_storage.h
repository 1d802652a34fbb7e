#pragma once
// The script's persistent key/value store: text keys to text values, one JSON file per project,
// read once per project selection and written shortly after each change.
//
// Changes are never lost: writes are coalesced (the changes made within `saveDelay` of the
// first unsaved one are written together, at that deadline, as the latest snapshots), switching
// project and destroying the store flush what is pending, and so does the process's exit. One
// writer thread writes every file, each atomically; temporary files that an interrupted save
// left in the folder go when the folder is opened again. A file read whole that is not a JSON
// object of texts, and one past kMaxFileBytes (unread), is renamed aside, not overwritten; when
// it cannot be renamed it is not saved over. A file that cannot be read (no file handle left, an
// I/O error, not a regular file) is left where it is and not saved over while this process runs;
// nothing waits on it.
//
// Each world has its own selection: a scope (storage_scope.h) and a store name in it. A world
// the store was never told of (the boot world) starts in the local scope's "default"; a world
// swap gives the new world its own "default" in the new world's scope, and a world that has
// ended reads nothing and writes nothing. A world therefore never reaches another world's scope,
// also while it is being replaced and its listeners still run. Worlds selecting the same store
// share its values.

#include "services/storage/storage_scope.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace vantrel {

class LocalStorage {
 public:
  // The calling world as the store knows it (its global script context), never dereferenced.
  using World = const void*;

  // A store file larger than this is set aside unread, as a damaged one is. A store is read
  // whole on the caller's thread and held about three times over while it is parsed, and every
  // save writes it whole again: 256 MiB keeps the first read within a second or two and well
  // under a gigabyte, far above what key/value settings take.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

  // The user data folder's "Vantrel/storage".
  static std::filesystem::path defaultFolder();

  explicit LocalStorage(std::filesystem::path folder = defaultFolder(),
                        std::chrono::milliseconds saveDelay = std::chrono::milliseconds(200));
  ~LocalStorage();
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  // Which store a world is served: a scope and a store name in it.
  struct Selection {
    StorageScope scope;
    std::string projectId = "default";
    bool operator==(const Selection& other) const = default;
  };

  // Serves `world` the store `selection` from now on, once what is pending is on disk (also when
  // its selection stays, keeping the values in memory then). A world that had ended is served
  // again: a new world may take an ended one's place.
  void select(World world, Selection selection);
  // `world` has ended: what is pending is written, and its calls do nothing from now on.
  void forget(World world);
  // The world's selection; none once it has ended.
  std::optional<Selection> selection(World world) const;

  // Serves `world` another store of its scope; the same name changes nothing.
  void setProject(World world, const std::string& projectId);
  // A value that would make the store's file larger than kMaxFileBytes is refused with a line: it
  // could not be read back.
  void set(World world, const std::string& key, const std::string& value);
  std::optional<std::string> get(World world, const std::string& key);
  void remove(World world, const std::string& key);

  // Writes what is pending now and waits until it is on disk.
  void flush();

  // The file of the store `selection`.
  std::filesystem::path fileFor(const Selection& selection) const;
  int writeCount() const;  // saves run so far, for tests and diagnostics

 private:
  // A store some world selects, in memory.
  struct OpenStore {
    std::string projectId;
    std::map<std::string, std::string> data;
    // What the file of `data` takes at most, as a save writes it.
    std::uintmax_t fileBytes = 0;
    bool isLoaded = false;
  };
  struct Snapshot {
    std::string projectId;
    std::map<std::string, std::string> data;
  };

  Selection* selectionOf(World world);
  // The world's store, loaded; null once the world has ended.
  OpenStore* storeOf(World world, std::filesystem::path& file);
  void load(const std::filesystem::path& file, OpenStore& store);
  // The file stays as it is: nothing pending for it is written, nor anything later in this run.
  void keepInPlace(const std::filesystem::path& file);
  // Drops the values of stores no world selects any more: a later selection reads its file again.
  void closeUnselected();
  void scheduleSave(const std::filesystem::path& file, const OpenStore& store);
  void writerLoop();
  void write(const std::filesystem::path& file, const Snapshot& snapshot);

  const std::filesystem::path folder_;
  const std::chrono::milliseconds saveDelay_;

  // Caller side (main thread).
  std::unordered_map<World, Selection> worlds_;
  std::unordered_set<World> ended_;
  std::map<std::filesystem::path, OpenStore> open_;
  // Damaged files that could not be renamed aside: never saved over while this process runs.
  std::set<std::filesystem::path> keptInPlace_;

  // Shared with the writer thread.
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::map<std::filesystem::path, Snapshot> pending_;
  std::chrono::steady_clock::time_point deadline_;
  bool writing_ = false;
  bool stopping_ = false;
  int writeCount_ = 0;
  std::thread writer_;
};

}  // namespace vantrel
