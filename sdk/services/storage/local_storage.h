#pragma once
// The script's persistent key/value store: text keys to text values, one JSON file per project,
// read once per project selection and written shortly after each change.
//
// Changes are never lost: writes are coalesced (the changes made within `saveDelay` of the
// first unsaved one are written together, at that deadline, as the latest snapshot), switching
// project and destroying the store flush what is pending, and so does the process's exit. One writer thread writes every file, each atomically. A file that
// is not a JSON object of texts is renamed aside, not overwritten.
//
// Stores live in a scope (storage_scope.h): the local one at first. A world swap selects the
// new world's own "default" store in that world's scope; a script names stores only within it.

#include "services/storage/storage_scope.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {

class LocalStorage {
 public:
  // The user data folder's "Vantrel/storage".
  static std::filesystem::path defaultFolder();

  explicit LocalStorage(std::filesystem::path folder = defaultFolder(),
                        std::chrono::milliseconds saveDelay = std::chrono::milliseconds(200));
  ~LocalStorage();
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  // Which store is served: a scope and a store name in it.
  struct Selection {
    StorageScope scope;
    std::string projectId = "default";
    bool operator==(const Selection& other) const = default;
  };

  // Serves another store of the current scope ("default" at first); the same id changes nothing.
  void setProject(const std::string& projectId);
  // Serves `selection` from now on, once what is pending is on disk (also when the selection
  // stays, keeping its values in memory then). Returns the selection it replaces.
  Selection select(Selection selection);
  void set(const std::string& key, const std::string& value);
  std::optional<std::string> get(const std::string& key);
  void remove(const std::string& key);

  // Writes what is pending now and waits until it is on disk.
  void flush();

  const std::string& projectId() const { return projectId_; }
  const StorageScope& scope() const { return scope_; }
  // The file of the store `projectId` in the current scope.
  std::filesystem::path fileFor(const std::string& projectId) const;
  int writeCount() const;  // saves run so far, for tests and diagnostics

 private:
  struct Snapshot {
    std::filesystem::path file;
    std::string projectId;
    std::map<std::string, std::string> data;
  };

  void ensureLoaded();
  void scheduleSave();
  void writerLoop();
  void write(const Snapshot& snapshot);

  const std::filesystem::path folder_;
  const std::chrono::milliseconds saveDelay_;

  // Caller side (main thread).
  StorageScope scope_;
  std::string projectId_ = "default";
  std::map<std::string, std::string> data_;
  bool isLoaded_ = false;

  // Shared with the writer thread.
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::optional<Snapshot> pending_;
  std::chrono::steady_clock::time_point deadline_;
  bool writing_ = false;
  bool stopping_ = false;
  int writeCount_ = 0;
  std::thread writer_;
};

}  // namespace vantrel
