#include "services/storage/local_storage.h"

#include "platform/print_line.h"
#include "services/storage/atomic_file.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace vantrel {
namespace {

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

enum class Load { missing, valid, damaged };

Load readProjectFile(const std::filesystem::path& file, std::map<std::string, std::string>& data) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Load::missing;
  std::ostringstream text;
  text << in.rdbuf();
  const nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (!parsed.is_object()) return Load::damaged;
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_string()) return Load::damaged;
  }
  for (const auto& [key, value] : parsed.items()) data[key] = value.get<std::string>();
  return Load::valid;
}

void keepAside(const std::filesystem::path& file, const std::string& projectId) {
  std::filesystem::path aside = file;
  aside += ".damaged-" + std::to_string(g_get_real_time() / G_USEC_PER_SEC);
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  if (!error) {
    platform::printLine("LocalStorage: unreadable file for project " + projectId + " kept as " +
                        aside.filename().string());
  }
}

}  // namespace

std::filesystem::path LocalStorage::defaultFolder() {
  return std::filesystem::path(g_get_user_data_dir()) / "Vantrel" / "storage";
}

LocalStorage::LocalStorage(std::filesystem::path folder, std::chrono::milliseconds saveDelay)
    : folder_(std::move(folder)), saveDelay_(saveDelay), writer_([this] { writerLoop(); }) {
  static const bool registered = [] { return std::atexit(flushAllAtExit) == 0; }();
  (void)registered;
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

std::filesystem::path LocalStorage::fileFor(const std::string& projectId) const {
  return folder_ / scope_.fileName(projectId);
}

void LocalStorage::setProject(const std::string& projectId) {
  if (projectId == projectId_) return;
  select({scope_, projectId});
}

LocalStorage::Selection LocalStorage::select(Selection selection) {
  flush();  // the previous store's last changes reach its file
  Selection previous{scope_, projectId_};
  if (selection == previous) return previous;
  scope_ = std::move(selection.scope);
  projectId_ = std::move(selection.projectId);
  data_.clear();
  isLoaded_ = false;
  return previous;
}

void LocalStorage::ensureLoaded() {
  if (isLoaded_) return;
  isLoaded_ = true;
  data_.clear();
  const std::filesystem::path file = fileFor(projectId_);
  if (readProjectFile(file, data_) == Load::damaged) {
    data_.clear();
    keepAside(file, projectId_);
  }
}

std::optional<std::string> LocalStorage::get(const std::string& key) {
  ensureLoaded();
  auto found = data_.find(key);
  if (found == data_.end()) return std::nullopt;
  return found->second;
}

void LocalStorage::set(const std::string& key, const std::string& value) {
  ensureLoaded();
  data_[key] = value;
  scheduleSave();
}

void LocalStorage::remove(const std::string& key) {
  ensureLoaded();
  data_.erase(key);
  scheduleSave();
}

void LocalStorage::scheduleSave() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The deadline counts from the first change not yet saved: later changes only replace the
    // snapshot, so a script that keeps writing is still saved every `saveDelay`, never starved.
    if (!pending_) deadline_ = std::chrono::steady_clock::now() + saveDelay_;
    pending_ = Snapshot{fileFor(projectId_), projectId_, data_};
  }
  wake_.notify_all();
}

void LocalStorage::flush() {
  std::unique_lock<std::mutex> guard(lock_);
  if (!pending_ && !writing_) return;
  deadline_ = std::chrono::steady_clock::now();
  wake_.notify_all();
  wake_.wait(guard, [this] { return !pending_ && !writing_; });
}

int LocalStorage::writeCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return writeCount_;
}

void LocalStorage::writerLoop() {
  std::unique_lock<std::mutex> guard(lock_);
  while (true) {
    if (pending_ && std::chrono::steady_clock::now() >= deadline_) {
      Snapshot snapshot = std::move(*pending_);
      pending_.reset();
      writing_ = true;
      guard.unlock();
      write(snapshot);
      guard.lock();
      writing_ = false;
      ++writeCount_;
      wake_.notify_all();
      continue;
    }
    if (stopping_ && !pending_) return;
    if (pending_) {
      wake_.wait_until(guard, deadline_);
    } else {
      wake_.wait(guard);
    }
  }
}

void LocalStorage::write(const Snapshot& snapshot) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : snapshot.data) object[key] = value;
  std::string text;
  try {
    text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception& error) {
    platform::printLine("LocalStorage save error for project " + snapshot.projectId + ": " + error.what());
    return;
  }
  if (auto failure = writeFileAtomically(snapshot.file, text)) {
    platform::printLine("LocalStorage save error for project " + snapshot.projectId + ": " + *failure);
  }
}

}  // namespace vantrel
