// `_creator` methods of pick colliders and the view pick.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// raycastView is listed in drawsNothing; the collider setters are not, so each of their calls
// counts as a frame change.
constexpr CreatorMethod kPickMethods[] = {
    {"setColliderBox",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       float box[6];
       // The six box floats are arguments 1 to 6; a missing id or any bad float sets nothing.
       if (entity && floats(call, 1, box)) creator3d::setColliderBox(*entity, box[0], box[1], box[2], box[3], box[4], box[5]);
       return call.undefined();
     }},
    {"setColliderSphere",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       float sphere[4];
       // The four sphere floats are arguments 1 to 4, checked the same way.
       if (entity && floats(call, 1, sphere)) creator3d::setColliderSphere(*entity, sphere[0], sphere[1], sphere[2], sphere[3]);
       return call.undefined();
     }},
    {"setColliderFromMesh",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto meshEntity = id(call, 1);
       const auto kind = u8(call, 2);
       // All three arguments must pass, the kind through u8.
       if (entity && meshEntity && kind) creator3d::setColliderFromMesh(*entity, *meshEntity, *kind);
       return call.undefined();
     }},
    {"raycastView",
     [](Bridge, Call call) {
       float point[2];
       // The view point is arguments 0 and 1; a bad coordinate answers 0 without picking.
       return call.result(floats(call, 0, point) ? creator3d::raycastView(point[0], point[1]) : 0.0);
     }},
};

}  // namespace

// Exposes the static table, valid for the whole run.
std::span<const CreatorMethod> creatorPickMethods() { return kPickMethods; }

}  // namespace vantrel
