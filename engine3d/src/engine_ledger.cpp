// The per-engine count of handles, entities and frame bytes, and the refusal lines.
#include "engine_ledger.h"

#include "layer_state.h"

#include "platform/print_line.h"

#include <filament/Engine.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace creator3d {

EngineCost& EngineCost::operator+=(const EngineCost& more) {
  entities += more.entities;
  smallHandles += more.smallHandles;
  mediumHandles += more.mediumHandles;
  largeHandles += more.largeHandles;
  frameBytes += more.frameBytes;
  loadBytes += more.loadBytes;
  return *this;
}

namespace {

constexpr uint64_t kRecordedBeforeFlush = 512u << 10;

struct Ledger {
  uint64_t engineSerial = 0;
  EngineCost held;
  // Given back, but still held by the driver until it has run the destruction's commands.
  EngineCost returning;
  std::unordered_map<uint64_t, EngineCost> keyed;
  uint64_t recorded = 0;
};

Ledger& ledger() {
  static auto* table = new Ledger();
  if (table->engineSerial != layer().engineSerial) {
    *table = Ledger{};
    table->engineSerial = layer().engineSerial;
  }
  return *table;
}

uint64_t keyOf(LedgerKind kind, uint64_t id) { return (uint64_t{static_cast<uint8_t>(kind)} << 56) | id; }

// Saturating: what was given back may have been drained already.
EngineCost without(EngineCost held, const EngineCost& given) {
  for (uint64_t EngineCost::*field : {&EngineCost::entities, &EngineCost::smallHandles, &EngineCost::mediumHandles,
                                      &EngineCost::largeHandles, &EngineCost::frameBytes}) {
    held.*field -= std::min(held.*field, given.*field);
  }
  return held;
}

// A cost rounded up, what is held rounded down: a refusal never reads as fitting.
std::string kib(uint64_t bytes) { return std::to_string((bytes + 1023) >> 10) + " KiB"; }
std::string costBytes(uint64_t bytes) { return bytes < 10240 ? std::to_string(bytes) + " bytes" : kib(bytes); }
std::string heldKib(uint64_t bytes) { return std::to_string(bytes >> 10) + " KiB"; }

std::optional<std::string> faultBeside(const EngineCost& cost, const EngineCost& held) {
  if (cost.loadBytes > kEngineBounds.loadBytes) {
    return "loading it would record " + kib(cost.loadBytes) + " of engine commands, past the " +
           kib(kEngineBounds.loadBytes) + " one load may";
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

void refuse(std::string_view who, const std::string& why) {
  platform::printLine("[creator-gl] " + std::string(who) + " refused: " + why);
}

EngineCost plus(EngineCost held, const EngineCost& more) {
  held += EngineCost{more.entities, more.smallHandles, more.mediumHandles, more.largeHandles, more.frameBytes};
  return held;
}

// Why `cost` does not fit beside `held` and what is being given back; when only the latter is in
// the way, the driver is drained first, which frees it.
std::optional<std::string> faultNow(Ledger& table, const EngineCost& cost, const EngineCost& held) {
  const EngineCost& back = table.returning;
  const bool returning = (back.entities | back.smallHandles | back.mediumHandles | back.largeHandles | back.frameBytes) != 0;
  auto fault = faultBeside(cost, plus(held, back));
  if (!fault || !returning) return fault;
  if (filament::Engine* engine = layer().engine) engine->flushAndWait();
  table.returning = {};
  table.recorded = 0;
  return faultBeside(cost, held);
}

}  // namespace

std::optional<std::string> ledgerFault(const EngineCost& cost) {
  Ledger& table = ledger();
  return faultNow(table, cost, table.held);
}

bool ledgerRefuses(std::string_view who, const EngineCost& cost) {
  const auto fault = ledgerFault(cost);
  if (fault) refuse(who, *fault);
  return fault.has_value();
}

bool ledgerTake(std::string_view who, const EngineCost& cost) {
  if (ledgerRefuses(who, cost)) return false;
  ledgerHold(cost);
  return true;
}

bool ledgerTakeFor(std::string_view who, LedgerKind kind, uint64_t id, const EngineCost& cost) {
  Ledger& table = ledger();
  const uint64_t key = keyOf(kind, id);
  const auto old = table.keyed.find(key);
  const EngineCost before = old == table.keyed.end() ? EngineCost{} : old->second;
  // What the key held before is destroyed once this is made: the driver frees it later, so it
  // counts as being given back.
  table.held = without(table.held, before);
  table.returning = plus(table.returning, before);
  if (const auto fault = faultNow(table, cost, table.held)) {
    table.held = plus(table.held, before);
    table.returning = without(table.returning, before);
    refuse(who, *fault);
    return false;
  }
  table.held = plus(table.held, cost);
  table.keyed[key] = cost;
  return true;
}

void ledgerHold(const EngineCost& cost) {
  Ledger& table = ledger();
  table.held = plus(table.held, cost);
}

void ledgerGiveBack(LedgerKind kind, uint64_t id) {
  Ledger& table = ledger();
  const auto found = table.keyed.find(keyOf(kind, id));
  if (found == table.keyed.end()) return;
  table.held = without(table.held, found->second);
  table.returning = plus(table.returning, found->second);
  table.keyed.erase(found);
}

void ledgerRelease(const EngineCost& cost) {
  Ledger& table = ledger();
  table.held = without(table.held, cost);
  table.returning = plus(table.returning, cost);
}

EngineCost ledgerHeld() { return ledger().held; }

void ledgerRecorded(uint64_t bytes) {
  Ledger& table = ledger();
  table.recorded += bytes;
  if (table.recorded < kRecordedBeforeFlush) return;
  table.recorded = 0;
  if (filament::Engine* engine = layer().engine) engine->flushAndWait();
}

}  // namespace creator3d
