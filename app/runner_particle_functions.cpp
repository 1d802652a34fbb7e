/*
 * Turns one entity's particle emitter state from the 3D layer into a JSON object for
 * test.particleState. An argument that is not a usable entity id, or an entity that
 * getParticleState reports nothing for, yields JavaScript null rather than an error.
 */
#include "runner_particle_functions.h"

#include "creator3d.h"

#include <cmath>
#include <cstdint>

namespace vantrel::runner3d {

NativeResult particleState(JSContextRef context, std::span<const JSValueRef> arguments) {
  if (arguments.empty() || !JSValueIsNumber(context, arguments[0])) return JSValueMakeNull(context);
  const double entity = JSValueToNumber(context, arguments[0], nullptr);
  // The negated range test also rejects NaN, so NaN, -1 or 2.5 all return null.
  if (!(entity >= 0 && entity <= UINT32_MAX) || entity != std::trunc(entity)) return JSValueMakeNull(context);
  creator3d::ParticleState state;
  if (!creator3d::getParticleState(static_cast<uint32_t>(entity), &state)) return JSValueMakeNull(context);
  return nlohmann::json{{"count", state.count},
                        {"maxParticles", state.maxParticles},
                        {"capacity", state.capacity},
                        {"renderMode", state.renderMode},
                        {"indexCount", state.indexCount},
                        {"shown", state.shown},
                        {"visible", state.visible},
                        {"worldSpace", state.worldSpace},
                        {"positions", state.positions},
                        {"velocities", state.velocities},
                        {"ages", state.ages}};
}

}  // namespace vantrel::runner3d
