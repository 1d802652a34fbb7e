// `_creator` methods of meshes, their shadow and culling switches, pick colliders and the view pick.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "engine/typed_array.h"

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// Vertex cap: the indices are uint16_t, so 65,536 vertices (0 to 65535) is the most one index
// array can address.
constexpr size_t kMaxMeshVertices = 65536;

// Every array typed; n = positions / 3 from 1 to 65,536; normals and uvs long enough. The layer
// checks the indices against n.
JSValueRef setMesh(Bridge, Call call) {
  const auto entity = id(call, 0);
  const auto instance = id(call, 1);
  const auto primitive = u8(call, 6);
  // If any of the three ids is missing, the arrays are never read.
  if (!entity || !instance || !primitive) return call.undefined();
  JSContextRef context = call.context();
  const std::span<float> positions = getArrayPtrLen<float>(context, call.arg(2));
  const std::span<float> normals = getArrayPtrLen<float>(context, call.arg(3));
  const std::span<uint16_t> indices = getArrayPtrLen<uint16_t>(context, call.arg(4));
  const std::span<float> uvs = getArrayPtrLen<float>(context, call.arg(5));
  // Trailing floats that do not fill a vertex are dropped: 10 positions give n = 3.
  const size_t n = positions.size() / 3;
  // With n = 3, normals need at least 9 floats and uvs at least 6; longer arrays pass, and one
  // missing or short array drops the whole call.
  if (n == 0 || n > kMaxMeshVertices || normals.size() < 3 * n || uvs.size() < 2 * n || indices.empty()) {
    return call.undefined();
  }
  // n fits uint32_t by the check above.
  creator3d::createMesh(*entity, *instance, positions.data(), normals.data(), indices.data(), uvs.data(),
                        static_cast<uint32_t>(n), static_cast<uint32_t>(indices.size()), *primitive);
  return call.undefined();
}

// One body serves every per-entity boolean setter in the table; the flag is argument 1, and a
// missing entity id calls nothing.
template <void (*Set)(creator3d::EntityId, bool)>
JSValueRef entitySwitch(Bridge, Call call) {
  if (const auto entity = id(call, 0)) Set(*entity, call.boolean(1));
  return call.undefined();
}

constexpr CreatorMethod kMeshMethods[] = {
    {"setMesh", setMesh},
    {"setCastShadowsGlobal",
     [](Bridge, Call call) {
       // The global switches take no entity: the flag is argument 0.
       creator3d::setCastShadowsGlobal(call.boolean(0));
       return call.undefined();
     }},
    {"setReceiveShadowsGlobal",
     [](Bridge, Call call) {
       creator3d::setReceiveShadowsGlobal(call.boolean(0));
       return call.undefined();
     }},
    {"setCulling", entitySwitch<creator3d::setCulling>},
    {"setCastShadows", entitySwitch<creator3d::setCastShadows>},
    {"setReceiveShadows", entitySwitch<creator3d::setReceiveShadows>},
    {"hasMesh",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       // A missing id answers false without asking the layer.
       return call.result(entity ? creator3d::hasMesh(*entity) : false);
     }},
};

}  // namespace

std::span<const CreatorMethod> creatorMeshMethods() { return kMeshMethods; }

}  // namespace vantrel
