#pragma once
// One count, per engine, of what everything made on it holds of Filament 1.9's fixed resources,
// and what each frame records for it. Internal.
//
// The GL backend keeps the handles of its objects in one arena of 2 MiB cut into three pools by
// object size: 8,192 small handles (index buffers, the buffer objects of vertex attributes and
// morph targets, material sampler groups), 10,240 medium ones (drawn primitives, uniform buffers
// of views, renderables, bones and material instances, programs) and 6,301 large ones (vertex
// buffers, textures, render targets). A full pool gives out a handle that points nowhere, and the
// driver thread then writes through it. Commands for the driver go through a queue of 3 MiB that
// nothing checks before a write; only about 1 MiB of it is sure to be free when a frame starts,
// and a frame copies into it the uniform block of every renderable, every dirty material
// instance and the bones of every skinned renderable. Entities come from a process-wide manager
// of 131,071 that hands out null entities once they are used up.
//
// So every creation that takes from these asks here first, with its cost counted from above, and
// is refused, with a line naming what, the count and the limit, when it does not fit. What the
// engine frees again (a script's entity, mesh or emitter) gives its share back; everything else
// is held until the engine goes (createEngine starts a new count).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace creator3d {

struct EngineCost {
  uint64_t entities = 0;
  uint64_t smallHandles = 0;
  uint64_t mediumHandles = 0;
  uint64_t largeHandles = 0;
  // Bytes of driver commands each frame records for it while it lives.
  uint64_t frameBytes = 0;
  // Bytes of driver commands its creation records at once, between a flush before and after
  // (a model's load); not held.
  uint64_t loadBytes = 0;

  EngineCost& operator+=(const EngineCost& more);
};

// What one engine may hold: each pool less what Filament keeps for itself (its default and
// post-processing materials and their programs, the frame's render targets and textures), the
// entities less those of the engine's own objects, the bytes of a frame less a margin for what
// is not counted (views, lights, passes), and the commands of one load.
inline constexpr EngineCost kEngineBounds = {.entities = 120000,
                                             .smallHandles = 7680,
                                             .mediumHandles = 9216,
                                             .largeHandles = 5632,
                                             .frameBytes = 768u << 10,
                                             .loadBytes = 2u << 20};

// What the engine frees before it goes, each held under its entity or id.
enum class LedgerKind : uint8_t { Entity, Mesh, Particles };

// Why `cost` does not fit beside what the engine holds, or nothing.
std::optional<std::string> ledgerFault(const EngineCost& cost);

// Whether `cost` does not fit, printing then "[creator-gl] <who> refused: <why>".
bool ledgerRefuses(std::string_view who, const EngineCost& cost);
// Holds `cost` when it fits; else prints "[creator-gl] <who> refused: <why>" and answers false.
bool ledgerTake(std::string_view who, const EngineCost& cost);
// The same, held under `key` in place of what the key held before (given back by ledgerGiveBack);
// refused, the key keeps what it held.
bool ledgerTakeFor(std::string_view who, LedgerKind kind, uint64_t id, const EngineCost& cost);
// Holds a cost already found to fit (ledgerFault) until the engine goes.
void ledgerHold(const EngineCost& cost);
// Gives back what the key holds, if anything.
void ledgerGiveBack(LedgerKind kind, uint64_t id);
// Gives back a cost held with ledgerHold whose objects were destroyed (a load that is not kept).
void ledgerRelease(const EngineCost& cost);

// What the engine holds now.
EngineCost ledgerHeld();

// Creations record their commands outside any frame: after about 512 KiB of them the queue is
// flushed and drained, so that a loop of creations never fills it.
void ledgerRecorded(uint64_t bytes);

}  // namespace creator3d
