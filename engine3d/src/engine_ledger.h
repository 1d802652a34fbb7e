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
// So every creation takes its cost (engine_costs.h) under its key here before it makes anything,
// and is refused, with a line naming what, the count and the limit, when it does not fit; every
// destruction gives its key back. A key given back frees its entities and frame bytes at once
// (they are gone from the next frame); its handles only once the driver has run the destruction's
// commands, which every frame's end marks and the ledger looks for before it waits on the driver.
// createEngine starts a new count.

#include "engine_costs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace creator3d {

// What one engine may hold: each pool less what Filament keeps for itself (its default and
// post-processing materials and their programs, the frame's render targets and textures), the
// entities less those of the engine's own objects, the bytes of a frame less a margin for what
// is not counted (views, lights, passes), and the commands of one creation (a model's load).
inline constexpr EngineCost kEngineBounds = {.entities = 120000,
                                             .smallHandles = 7680,
                                             .mediumHandles = 9216,
                                             .largeHandles = 5632,
                                             .frameBytes = 768u << 10,
                                             .commands = 2u << 20};

// Holds `cost` under `key` in place of what the key held, whose destruction the caller then
// records (its commands counted here, with the creation's). Refused, the key keeps what it held,
// and a line "<tag> <who> refused: <why>" is printed ("[GLB]" for models and clones,
// "[creator-gl]" for the rest): the first of a `who` at once, then at most one a second with the
// count of refusals so far; a model's load, which answers on a turn of its own with a line of its
// own, each time.
bool ledgerTake(std::string_view who, LedgerKey key, const EngineCost& cost);
// Gives back what the key holds, if anything, with the commands that destroy it; the caller
// destroys it.
void ledgerGiveBack(LedgerKey key);
// Why `cost` would not fit beside what is held, or nothing; no line.
std::optional<std::string> ledgerFault(const EngineCost& cost);

// Commands recorded outside a creation (an upload into what exists), and bytes handed over with
// them that the driver frees once it has run them. Once about 512 KiB of commands or 64 MiB of
// bytes wait for the driver, the queue is flushed and drained, so that a loop of calls in one
// turn never fills the queue or the memory.
void ledgerRecorded(uint64_t commands, uint64_t handedOver = 0);
// Flushes the queue and waits for the driver: everything recorded has run, every handle given
// back is free.
void ledgerDrain();
// A frame is about to end, and its flush carries a mark: what was given back and recorded before
// it is free once the driver has run past the mark, which the ledger looks for before it ever
// waits.
void ledgerFrameEnds();

// What the engine holds now.
EngineCost ledgerHeld();
// How often the ledger waited on the driver for this engine (creations that needed the room
// given back, or too much recorded).
uint64_t ledgerWaits();

}  // namespace creator3d
