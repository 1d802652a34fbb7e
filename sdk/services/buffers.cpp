#include "services/buffers.h"

#include "platform/print_line.h"

#include <string>
#include <unordered_map>

namespace vantrel {
namespace {

struct Store {
  std::mutex lock;
  std::unordered_map<int64_t, std::vector<uint8_t>> map;
  int64_t nextId = 0;
};

Store& store() {
  static auto* shared = new Store();  // never destroyed: other threads may still store at exit
  return *shared;
}

}  // namespace

int64_t Buffers::putBuffer(std::span<const uint8_t> bytes) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  const int64_t id = s.nextId++;
  s.map.emplace(id, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return id;
}

std::optional<std::vector<uint8_t>> Buffers::get(int64_t id) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.map.find(id);
  if (found == s.map.end()) return std::nullopt;
  return found->second;
}

void Buffers::remove(int64_t id) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.lock);
  s.map.erase(id);
}

void Buffers::reportStale(std::string_view operation, int64_t id) {
  platform::printLine("[Buffers] " + std::string(operation) + ": stale id " + std::to_string(id));
}

}  // namespace vantrel
