/*
 * Keeps byte buffers in a process-wide store that is never destroyed. A mutex-guarded map holds
 * each id's bytes as a shared, immutable vector, and a second map holds the source names.
 * putBuffer copies and adopt moves, and both go through keep, which hands out the next id. Readers
 * take the shared pointer under the lock and copy the bytes outside it. remove drops both the
 * bytes and the source.
 */
#include "services/buffers.h"

#include "platform/print_line.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace vantrel {
namespace {

// Stored bytes never change, so readers share them; copies happen outside the lock.
struct Store {
  // One lock guards both maps and nextId.
  std::mutex lock;
  std::unordered_map<int64_t, std::shared_ptr<const std::vector<uint8_t>>> map;
  std::unordered_map<int64_t, std::string> sources;
  int64_t nextId = 0;
};

int64_t keep(std::shared_ptr<const std::vector<uint8_t>> bytes);

Store& store() {
  static auto* shared = new Store();  // never destroyed: other threads may still store at exit
  return *shared;
}

int64_t keep(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  // Post-increment: the first buffer is 0, the next 1; remove never lowers nextId, so ids are not
  // reused.
  const int64_t id = s.nextId++;
  s.map.emplace(id, std::move(bytes));
  return id;
}

}  // namespace

int64_t Buffers::putBuffer(std::span<const uint8_t> bytes) {
  return keep(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

int64_t Buffers::adopt(std::vector<uint8_t>&& bytes) {
  return keep(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

std::shared_ptr<const std::vector<uint8_t>> Buffers::share(int64_t id) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.map.find(id);
  // Handing out the shared pointer keeps the bytes alive even after remove erases the map entry.
  return found != s.map.end() ? found->second : nullptr;
}

std::optional<std::vector<uint8_t>> Buffers::get(int64_t id) {
  std::shared_ptr<const std::vector<uint8_t>> bytes = share(id);
  if (!bytes) return std::nullopt;
  // The copy is made after share has released the lock.
  return *bytes;
}

void Buffers::remove(int64_t id) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  s.map.erase(id);
  s.sources.erase(id);
}

void Buffers::setSource(int64_t id, std::string source) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  // A stale id is ignored, so sources gains no entry for an id that has no bytes.
  if (s.map.count(id) != 0) s.sources[id] = std::move(source);
}

std::string Buffers::source(int64_t id) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.sources.find(id);
  return found != s.sources.end() ? found->second : std::string();
}

void Buffers::reportStale(std::string_view operation, int64_t id) {
  platform::printLine("[Buffers] " + std::string(operation) + ": stale id " + std::to_string(id));
}

}  // namespace vantrel
