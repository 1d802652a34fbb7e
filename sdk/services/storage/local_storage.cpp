#include "services/storage/local_storage.h"

#include "platform/print_line.h"
#include "services/storage/atomic_file.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Every live store, so that the process's exit flushes them all.
std::mutex& registryLock() {
  static auto* lock = new std::mutex();
  return *lock;
}
std::set<LocalStorage*>& liveStores() {
  static auto* stores = new std::set<LocalStorage*>();
  return *stores;
}
void flushAllAtExit() {
  std::lock_guard<std::mutex> guard(registryLock());
  for (LocalStorage* store : liveStores()) store->flush();
}

// A file read whole that is not a store is damaged: it is kept aside. So is one past the size a
// store is read at (tooLarge), unread. One that cannot be read (no file handle left, an I/O error,
// not a regular file) may well hold a store: it is left in place and not saved over.
enum class Load { missing, valid, damaged, tooLarge, unreadable };

std::string mebibytes(std::uintmax_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The most bytes an entry takes in a saved file: its key and value as JSON texts (a quote or a
// backslash escaped in 2 bytes, another control character in up to 6), the indentation, the
// separator, the comma and the line's end.
std::uintmax_t entryFileBytes(const std::string& key, const std::string& value) {
  std::uintmax_t bytes = 8;
  for (const std::string* text : {&key, &value}) {
    bytes += 2;
    for (const unsigned char c : *text) bytes += c == '"' || c == '\\' ? 2 : c < 0x20 ? 6 : 1;
  }
  return bytes;
}

// Braces and their lines.
constexpr std::uintmax_t kStoreFileFrame = 4;

// The whole file, without ever waiting: a FIFO or a device named like a store file is not read.
// Nothing, with the reason, when it cannot be read; `missing` tells a file that is not there and
// `tooLarge` one past the bound, of which nothing is read.
std::optional<std::string> readWholeFile(const fs::path& file, std::string& reason, bool& missing, bool& tooLarge) {
  missing = false;
  tooLarge = false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    reason = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  const auto stopTooLarge = [&]() -> std::optional<std::string> {
    tooLarge = true;
    reason = "it is larger than the " + mebibytes(LocalStorage::kMaxFileBytes) + " a store is read at";
    ::close(fd);
    return std::nullopt;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > LocalStorage::kMaxFileBytes) return stopTooLarge();
  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  char block[64 * 1024];
  while (true) {
    const ssize_t count = ::read(fd, block, sizeof block);
    if (count == 0) break;
    // A file that grows while it is read stops at the bound too.
    if (count > 0 && text.size() + static_cast<size_t>(count) > LocalStorage::kMaxFileBytes) {
      return stopTooLarge();
    }
    if (count < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    text.append(block, static_cast<size_t>(count));
  }
  ::close(fd);
  return text;
}

Load readProjectFile(const fs::path& file, std::map<std::string, std::string>& data, std::string& reason) {
  bool missing = false;
  bool tooLarge = false;
  const std::optional<std::string> text = readWholeFile(file, reason, missing, tooLarge);
  if (!text) return missing ? Load::missing : tooLarge ? Load::tooLarge : Load::unreadable;
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return Load::damaged;
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_string()) return Load::damaged;
  }
  for (const auto& [key, value] : parsed.items()) data[key] = value.get<std::string>();
  return Load::valid;
}

size_t fileNameLimit(const fs::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// Renames `from` to `to` unless `to` exists; errno tells why not.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that flag: a second link, which is never made over a file.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Renames a damaged file aside as its name + ".damaged-" + the time in seconds (then "-2", "-3"
// and so on while such a file exists). Where the whole would pass the folder's limit on names, the
// part before ".json" is cut short. The new name, or the reason it could not be renamed.
std::optional<std::string> keepAside(const fs::path& file, std::string& reason) {
  const std::string name = file.filename().string();
  const size_t limit = fileNameLimit(file.parent_path());
  const std::string extension = name.ends_with(".json") ? ".json" : "";
  const std::string stem = name.substr(0, name.size() - extension.size());
  const std::string stamp = ".damaged-" + std::to_string(g_get_real_time() / G_USEC_PER_SEC);
  for (int n = 1; n <= 100; ++n) {
    const std::string suffix = extension + (n == 1 ? stamp : stamp + "-" + std::to_string(n));
    const size_t kept = limit > suffix.size() ? std::min(stem.size(), limit - suffix.size()) : 0;
    const std::string aside = stem.substr(0, kept) + suffix;
    if (renameWithoutReplacing(file, file.parent_path() / aside)) return aside;
    if (errno != EEXIST) {
      reason = std::strerror(errno);
      return std::nullopt;
    }
  }
  reason = "every name for it is taken";
  return std::nullopt;
}

}  // namespace

fs::path LocalStorage::defaultFolder() { return fs::path(g_get_user_data_dir()) / "Vantrel" / "storage"; }

LocalStorage::LocalStorage(fs::path folder, std::chrono::milliseconds saveDelay)
    : folder_(std::move(folder)), saveDelay_(saveDelay), writer_([this] { writerLoop(); }) {
  static const bool registered = [] { return std::atexit(flushAllAtExit) == 0; }();
  (void)registered;
  // Saves interrupted by a kill or a crash leave their temporary files; nothing reads them.
  if (const int removed = removeLeftoverTemporaryFiles(folder_); removed > 0) {
    platform::printLine("LocalStorage: removed " + std::to_string(removed) +
                        (removed == 1 ? " temporary file" : " temporary files") + " of interrupted saves");
  }
  std::lock_guard<std::mutex> guard(registryLock());
  liveStores().insert(this);
}

LocalStorage::~LocalStorage() {
  {
    std::lock_guard<std::mutex> guard(registryLock());
    liveStores().erase(this);
  }
  flush();
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

fs::path LocalStorage::fileFor(const Selection& selection) const {
  return folder_ / selection.scope.fileName(selection.projectId);
}

LocalStorage::Selection* LocalStorage::selectionOf(World world) {
  if (ended_.count(world) != 0) return nullptr;
  return &worlds_[world];  // a world never selected starts in the local "default"
}

std::optional<LocalStorage::Selection> LocalStorage::selection(World world) const {
  if (ended_.count(world) != 0) return std::nullopt;
  const auto found = worlds_.find(world);
  return found != worlds_.end() ? found->second : Selection{};
}

void LocalStorage::select(World world, Selection selection) {
  flush();  // the last changes of every store reach their files
  ended_.erase(world);
  worlds_[world] = std::move(selection);
  closeUnselected();
}

void LocalStorage::forget(World world) {
  flush();
  worlds_.erase(world);
  ended_.insert(world);
  closeUnselected();
}

void LocalStorage::setProject(World world, const std::string& projectId) {
  Selection* selection = selectionOf(world);
  if (selection == nullptr || selection->projectId == projectId) return;
  flush();
  selection->projectId = projectId;
  closeUnselected();
}

void LocalStorage::closeUnselected() {
  std::set<fs::path> selected;
  for (const auto& [world, selection] : worlds_) selected.insert(fileFor(selection));
  for (auto it = open_.begin(); it != open_.end();) {
    it = selected.count(it->first) != 0 ? std::next(it) : open_.erase(it);
  }
}

LocalStorage::OpenStore* LocalStorage::storeOf(World world, fs::path& file) {
  const Selection* selection = selectionOf(world);
  if (selection == nullptr) return nullptr;
  file = fileFor(*selection);
  OpenStore& store = open_[file];
  if (!store.isLoaded) {
    store.projectId = selection->projectId;
    load(file, store);
  }
  return &store;
}

void LocalStorage::load(const fs::path& file, OpenStore& store) {
  store.isLoaded = true;
  store.data.clear();
  std::string reason;
  const Load outcome = readProjectFile(file, store.data, reason);
  if (outcome == Load::missing || outcome == Load::valid) {
    keptInPlace_.erase(file);
    store.fileBytes = kStoreFileFrame;
    for (const auto& [key, value] : store.data) store.fileBytes += entryFileBytes(key, value);
    return;
  }
  store.data.clear();
  store.fileBytes = kStoreFileFrame;
  if (outcome == Load::unreadable) {
    keepInPlace(file);
    platform::printLine("LocalStorage: the file for project " + store.projectId + " cannot be read (" + reason +
                        "); it is left as it is and not saved over while this process runs");
    return;
  }
  // A file too large to read is set aside unread, as a damaged one is.
  const std::string why = outcome == Load::tooLarge ? " (" + reason + ")" : "";
  if (const std::optional<std::string> aside = keepAside(file, reason)) {
    keptInPlace_.erase(file);
    platform::printLine("LocalStorage: unreadable file for project " + store.projectId + why + " kept as " + *aside);
    return;
  }
  keepInPlace(file);
  platform::printLine("LocalStorage: unreadable file for project " + store.projectId + why +
                      " could not be kept aside (" + reason + "); it is not saved over while this process runs");
}

void LocalStorage::keepInPlace(const fs::path& file) {
  keptInPlace_.insert(file);
  std::lock_guard<std::mutex> guard(lock_);
  pending_.erase(file);
}

std::optional<std::string> LocalStorage::get(World world, const std::string& key) {
  fs::path file;
  OpenStore* store = storeOf(world, file);
  if (store == nullptr) return std::nullopt;
  auto found = store->data.find(key);
  if (found == store->data.end()) return std::nullopt;
  return found->second;
}

void LocalStorage::set(World world, const std::string& key, const std::string& value) {
  fs::path file;
  OpenStore* store = storeOf(world, file);
  if (store == nullptr) return;
  const auto found = store->data.find(key);
  const std::uintmax_t before = found != store->data.end() ? entryFileBytes(key, found->second) : 0;
  const std::uintmax_t after = store->fileBytes - before + entryFileBytes(key, value);
  if (after > kMaxFileBytes) {
    platform::printLine("LocalStorage: localStorageSetValue refused: the file for project " + store->projectId +
                        " would be larger than the " + mebibytes(kMaxFileBytes) + " a store is read at");
    return;
  }
  store->fileBytes = after;
  store->data[key] = value;
  scheduleSave(file, *store);
}

void LocalStorage::remove(World world, const std::string& key) {
  fs::path file;
  OpenStore* store = storeOf(world, file);
  if (store == nullptr) return;
  if (const auto found = store->data.find(key); found != store->data.end()) {
    store->fileBytes -= entryFileBytes(key, found->second);
    store->data.erase(found);
  }
  scheduleSave(file, *store);
}

void LocalStorage::scheduleSave(const fs::path& file, const OpenStore& store) {
  if (keptInPlace_.count(file) != 0) return;  // its values live in memory only
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The deadline counts from the first change not yet saved: later changes only replace the
    // snapshots, so a script that keeps writing is still saved every `saveDelay`, never starved.
    if (pending_.empty()) deadline_ = std::chrono::steady_clock::now() + saveDelay_;
    pending_[file] = Snapshot{store.projectId, store.data};
  }
  wake_.notify_all();
}

void LocalStorage::flush() {
  std::unique_lock<std::mutex> guard(lock_);
  if (pending_.empty() && !writing_) return;
  deadline_ = std::chrono::steady_clock::now();
  wake_.notify_all();
  wake_.wait(guard, [this] { return pending_.empty() && !writing_; });
}

int LocalStorage::writeCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return writeCount_;
}

void LocalStorage::writerLoop() {
  std::unique_lock<std::mutex> guard(lock_);
  while (true) {
    if (!pending_.empty() && std::chrono::steady_clock::now() >= deadline_) {
      const std::map<fs::path, Snapshot> batch = std::exchange(pending_, {});
      writing_ = true;
      guard.unlock();
      for (const auto& [file, snapshot] : batch) write(file, snapshot);
      guard.lock();
      writing_ = false;
      writeCount_ += static_cast<int>(batch.size());
      wake_.notify_all();
      continue;
    }
    if (stopping_ && pending_.empty()) return;
    if (!pending_.empty()) {
      wake_.wait_until(guard, deadline_);
    } else {
      wake_.wait(guard);
    }
  }
}

void LocalStorage::write(const fs::path& file, const Snapshot& snapshot) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : snapshot.data) object[key] = value;
  std::string text;
  try {
    text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception& error) {
    platform::printLine("LocalStorage save error for project " + snapshot.projectId + ": " + error.what());
    return;
  }
  if (auto failure = writeFileAtomically(file, text)) {
    platform::printLine("LocalStorage save error for project " + snapshot.projectId + ": " + *failure);
  }
}

}  // namespace vantrel
