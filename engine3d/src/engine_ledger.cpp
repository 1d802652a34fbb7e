// The per-engine count of handles, entities and frame bytes under keys, what the driver has yet
// to free, and the refusal lines.
#include "engine_ledger.h"

#include "layer_state.h"

#include "platform/print_line.h"
#include "platform/throttled_count.h"

#include <filament/Engine.h>
#include <filament/Fence.h>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

namespace creator3d {

namespace {

constexpr uint64_t kRecordedBeforeDrain = 512u << 10;
constexpr uint64_t kHandedOverBeforeDrain = 64u << 20;
// The command that destroys a handle, counted from above.
constexpr uint64_t kDestroyCommands = 32;
// Frame ends whose driver progress is looked for at once; older ones are merged into the next.
constexpr size_t kMostMarks = 4;

// What waits for the driver: handles of what was destroyed, commands recorded and bytes handed
// over with them.
struct Pending {
  EngineCost handles;  // only the handle counts are used
  uint64_t commands = 0;
  uint64_t handedOver = 0;

  Pending& operator+=(const Pending& more) {
    handles += more.handles;
    commands += more.commands;
    handedOver += more.handedOver;
    return *this;
  }
  bool empty() const {
    return (handles.smallHandles | handles.mediumHandles | handles.largeHandles | commands | handedOver) == 0;
  }
};

// What was pending when a frame was about to end, free once the driver has passed the fence made
// then.
struct Mark {
  filament::Fence* fence = nullptr;
  Pending pending;
};

struct KeyHash {
  size_t operator()(const LedgerKey& key) const {
    return std::hash<uint64_t>()(key.id * 16 + static_cast<uint64_t>(key.made));
  }
};
struct KeyEqual {
  bool operator()(const LedgerKey& a, const LedgerKey& b) const { return a.made == b.made && a.id == b.id; }
};

struct Ledger {
  uint64_t engineSerial = 0;
  EngineCost held;
  std::unordered_map<LedgerKey, EngineCost, KeyHash, KeyEqual> keyed;
  // Since the newest mark, and at each mark before it (oldest first).
  Pending pending;
  std::deque<Mark> marks;
  uint64_t waits = 0;
  // One count of refusals per line start.
  std::map<std::string, platform::ThrottledCount, std::less<>> refusals;
};

Ledger& ledger() {
  static auto* table = new Ledger();
  if (table->engineSerial != layer().engineSerial) {
    // The fences went with the engine they were made on.
    *table = Ledger{};
    table->engineSerial = layer().engineSerial;
  }
  return *table;
}

EngineCost handlesOf(const EngineCost& cost) {
  return {.smallHandles = cost.smallHandles, .mediumHandles = cost.mediumHandles, .largeHandles = cost.largeHandles};
}

// Saturating, as what was held may have been counted otherwise by a test.
EngineCost without(EngineCost held, const EngineCost& given) {
  for (uint64_t EngineCost::*field : {&EngineCost::entities, &EngineCost::smallHandles, &EngineCost::mediumHandles,
                                      &EngineCost::largeHandles, &EngineCost::frameBytes}) {
    held.*field -= std::min(held.*field, given.*field);
  }
  return held;
}

Pending waiting(const Ledger& table) {
  Pending all = table.pending;
  for (const Mark& mark : table.marks) all += mark.pending;
  return all;
}

// A cost rounded up, what is held rounded down: a refusal never reads as fitting.
std::string kib(uint64_t bytes) { return std::to_string((bytes + 1023) >> 10) + " KiB"; }
std::string costBytes(uint64_t bytes) { return bytes < 10240 ? std::to_string(bytes) + " bytes" : kib(bytes); }
std::string heldKib(uint64_t bytes) { return std::to_string(bytes >> 10) + " KiB"; }

std::optional<std::string> faultBeside(const EngineCost& cost, const EngineCost& held) {
  if (cost.commands > kEngineBounds.commands) {
    return "loading it would record " + kib(cost.commands) + " of engine commands, past the " +
           kib(kEngineBounds.commands) + " one load may";
  }
  const std::pair<const char*, uint64_t EngineCost::*> kinds[] = {
      {"entities", &EngineCost::entities},
      {"index and attribute buffers", &EngineCost::smallHandles},
      {"drawn primitives and uniform buffers", &EngineCost::mediumHandles},
      {"vertex buffers and textures", &EngineCost::largeHandles},
  };
  for (const auto& [what, field] : kinds) {
    const uint64_t bound = kEngineBounds.*field;
    if (cost.*field <= bound && held.*field <= bound - cost.*field) continue;
    return "it needs " + std::to_string(cost.*field) + " " + what + ", the engine holds " + std::to_string(held.*field) +
           ", and may hold " + std::to_string(bound);
  }
  const uint64_t frame = kEngineBounds.frameBytes;
  if (cost.frameBytes > frame || held.frameBytes > frame - cost.frameBytes) {
    return "each frame would record " + costBytes(cost.frameBytes) + " more for it, the engine's frames record " +
           heldKib(held.frameBytes) + ", and a frame may record " + kib(frame);
  }
  return std::nullopt;
}

void forgetMark(const Mark& mark) {
  if (filament::Engine* engine = layer().engine) engine->destroy(mark.fence);
}

// Lets go of the marks the driver has passed, oldest first.
void collect(Ledger& table, filament::Fence::Mode mode) {
  while (!table.marks.empty()) {
    const Mark& oldest = table.marks.front();
    if (oldest.fence->wait(mode, 0) == filament::Fence::FenceStatus::TIMEOUT_EXPIRED) return;
    forgetMark(oldest);
    table.marks.pop_front();
  }
}

void drain(Ledger& table) {
  if (filament::Engine* engine = layer().engine) engine->flushAndWait();
  for (const Mark& mark : table.marks) forgetMark(mark);
  table.marks.clear();
  table.pending = {};
}

uint64_t handleCount(const EngineCost& cost) { return cost.smallHandles + cost.mediumHandles + cost.largeHandles; }

// Why `cost` does not fit beside `held` and the handles the driver has yet to free. When only
// those stand in the way, the marks the driver has passed are let go first, and at last the
// driver is waited for.
std::optional<std::string> faultNow(Ledger& table, const EngineCost& cost, const EngineCost& held) {
  const auto besideWaiting = [&] {
    EngineCost all = held;
    all += waiting(table).handles;
    return faultBeside(cost, all);
  };
  std::optional<std::string> fault = besideWaiting();
  if (!fault || handleCount(waiting(table).handles) == 0) return fault;
  collect(table, filament::Fence::Mode::FLUSH);
  if (!besideWaiting()) return std::nullopt;
  if (auto own = faultBeside(cost, held)) return own;  // no waiting would make room
  ++table.waits;
  drain(table);
  return std::nullopt;
}

// Records commands and bytes about to wait for the driver; waits first when they would be too many.
void record(Ledger& table, uint64_t commands, uint64_t handedOver) {
  const Pending all = waiting(table);
  if (all.commands + commands > kRecordedBeforeDrain || all.handedOver + handedOver > kHandedOverBeforeDrain) {
    collect(table, filament::Fence::Mode::FLUSH);
    const Pending left = waiting(table);
    if (left.commands + commands > kRecordedBeforeDrain || left.handedOver + handedOver > kHandedOverBeforeDrain) {
      ++table.waits;
      drain(table);
    }
  }
  table.pending.commands += commands;
  table.pending.handedOver += handedOver;
}

void refuse(Ledger& table, LedgerKey key, std::string_view who, const std::string& why) {
  const bool model = key.made == Made::Model || key.made == Made::Clone;
  std::string start = std::string(model ? "[GLB] " : "[creator-gl] ") + std::string(who) + " refused: ";
  // A model's load answers on a turn of its own with a line of its own ("GLB load time"): its
  // refusal is told each time, beside that line.
  if (key.made == Made::Model) {
    platform::printLine(start + why);
    return;
  }
  auto count = table.refusals.find(start);
  if (count == table.refusals.end()) count = table.refusals.emplace(start, platform::ThrottledCount()).first;
  if (!count->second.note()) return;
  std::string line = std::move(start) + why;
  if (count->second.count() > 1) line += " (" + std::to_string(count->second.count()) + " refused so far)";
  platform::printLine(line);
}

}  // namespace

bool ledgerTake(std::string_view who, LedgerKey key, const EngineCost& cost) {
  Ledger& table = ledger();
  const auto found = table.keyed.find(key);
  const EngineCost before = found == table.keyed.end() ? EngineCost{} : found->second;
  // What the key held goes as soon as this is made: its entities and frame bytes at once, its
  // handles once the driver has run its destruction. Until then they stand beside the new ones.
  EngineCost held = without(table.held, before);
  held += handlesOf(before);
  if (const auto fault = faultNow(table, cost, held)) {
    refuse(table, key, who, *fault);
    return false;
  }
  record(table, cost.commands + kDestroyCommands * handleCount(before), 0);
  table.held = without(table.held, before);
  table.held += EngineCost{cost.entities, cost.smallHandles, cost.mediumHandles, cost.largeHandles, cost.frameBytes};
  table.pending.handles += handlesOf(before);
  table.keyed[key] = cost;
  return true;
}

void ledgerGiveBack(LedgerKey key) {
  Ledger& table = ledger();
  const auto found = table.keyed.find(key);
  if (found == table.keyed.end()) return;
  const EngineCost given = found->second;
  table.keyed.erase(found);
  // Before the handles wait: a wait for the driver here frees only what was destroyed before.
  record(table, kDestroyCommands * handleCount(given), 0);
  table.held = without(table.held, given);
  table.pending.handles += handlesOf(given);
}

std::optional<std::string> ledgerFault(const EngineCost& cost) {
  Ledger& table = ledger();
  return faultNow(table, cost, table.held);
}

void ledgerRecorded(uint64_t commands, uint64_t handedOver) { record(ledger(), commands, handedOver); }

void ledgerDrain() { drain(ledger()); }

void ledgerFrameEnds() {
  Ledger& table = ledger();
  filament::Engine* engine = layer().engine;
  if (engine == nullptr) return;
  // The frame's end flushes: what the driver has passed by now is let go without a flush.
  collect(table, filament::Fence::Mode::DONT_FLUSH);
  if (table.pending.empty()) return;
  Pending pending = table.pending;
  if (table.marks.size() >= kMostMarks) {
    // The newest mark's fence is passed no later than a new one: it waits for this one instead.
    pending += table.marks.back().pending;
    forgetMark(table.marks.back());
    table.marks.pop_back();
  }
  table.marks.push_back({engine->createFence(), pending});
  table.pending = {};
}

EngineCost ledgerHeld() { return ledger().held; }

EngineHeld engineHeld() {
  if (layer().engine == nullptr) return {};
  const Ledger& table = ledger();
  return {table.held.entities,     table.held.smallHandles, table.held.mediumHandles,
          table.held.largeHandles, table.held.frameBytes,   table.waits};
}

uint64_t ledgerWaits() { return ledger().waits; }

}  // namespace creator3d
