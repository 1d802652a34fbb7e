#pragma once
// The script's persistent key/value store: text keys to text values, one JSON file per project,
// read once per project selection and written shortly after each change.
//
// Changes are never lost: writes are coalesced (the changes made within `saveDelay` of the
// first unsaved one are written together, at that deadline, as the latest snapshot), switching
// project and destroying the store flush what is pending, and so does the process's exit. One writer thread writes every file, each atomically. A file that
// is not a JSON object of texts is renamed aside, not overwritten.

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

  // Serves another project ("default" at first); the same id changes nothing.
  void setProject(const std::string& projectId);
  void set(const std::string& key, const std::string& value);
  std::optional<std::string> get(const std::string& key);
  void remove(const std::string& key);

  // Writes what is pending now and waits until it is on disk.
  void flush();

  const std::string& projectId() const { return projectId_; }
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
