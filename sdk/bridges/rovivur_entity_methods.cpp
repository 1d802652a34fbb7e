// `_creator` methods of entities, the hierarchy, transforms and visibility.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_callbacks.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// The most children getChildren fetches; it also fits the uint16_t count handed to
// getChildrenIter.
constexpr uint32_t kMaxChildrenFetched = 65535;

// A matrix or vector written by the layer into the script's array.
template <size_t Floats, typename Read>
JSValueRef readInto(Call call, size_t arrayIndex, Read read) {
  const auto entity = id(call, 0);
  std::span<uint8_t> bytes = floatBytes(call, arrayIndex, Floats);
  // An invalid entity or a too-short array leaves the array as it is and answers undefined.
  if (!entity || bytes.empty()) return call.undefined();
  float values[Floats];
  std::span<uint8_t> original = bytes;
  readFloats(original, values, Floats);  // what the layer leaves untouched stays as it was
  read(*entity, values);
  // All Floats values are written back, so the array's bytes change only where the layer changed a
  // value.
  writeFloats(bytes, values, Floats);
  return call.undefined();
}

// Entity followed by three or four finite floats.
template <size_t Count, typename Apply>
JSValueRef withFloats(Call call, Apply apply) {
  const auto entity = id(call, 0);
  if (!entity) return call.undefined();
  float values[Count];
  // Arguments 1 to Count are read in order. The first missing or non-finite one ends the call
  // before apply runs, so nothing is half applied.
  for (size_t i = 0; i < Count; ++i) {
    const auto value = real(call, i + 1);
    if (!value) return call.undefined();
    values[i] = *value;
  }
  apply(*entity, values);
  return call.undefined();
}

constexpr CreatorMethod kEntityMethods[] = {
    {"createEntity", [](Bridge, Call call) { return call.result(static_cast<double>(creator3d::createEntity())); }},
    {"cloneEntity",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       // Zero is the answer when the argument is not an id.
       return call.result(static_cast<double>(entity ? creator3d::cloneEntity(*entity) : 0));
     }},
    {"destroyEntity",
     [](Bridge, Call call) {
       if (const auto entity = id(call, 0)) creator3d::destroyEntity(*entity);
       return call.undefined();
     }},
    {"getName",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       // The unique_ptr takes the string the layer returns and frees it with delete[]. No entity
       // or a null name gives "".
       std::unique_ptr<char[]> name(entity ? creator3d::getName(*entity) : nullptr);
       return call.result(std::string_view(name ? name.get() : ""));
     }},
    {"setName",
     [](Bridge, Call call) {
       if (const auto entity = id(call, 0)) creator3d::setName(*entity, call.text(1).c_str());
       return call.undefined();
     }},
    {"setParent",
     [](Bridge, Call call) {
       const auto child = id(call, 0);
       const auto parent = id(call, 1);
       // Both ids must be valid, or nothing is changed.
       if (child && parent) creator3d::setParent(*child, *parent, call.boolean(2));
       return call.undefined();
     }},
    {"setParentNull",
     [](Bridge, Call call) {
       if (const auto entity = id(call, 0)) creator3d::setParentNull(*entity, call.boolean(1));
       return call.undefined();
     }},
    {"getParent",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       return call.result(static_cast<double>(entity ? creator3d::getParent(*entity) : 0));
     }},
    {"getChildCount",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       return call.result(static_cast<double>(entity ? creator3d::getChildCount(*entity) : 0));
     }},
    {"getChild",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto index = u16(call, 1);
       // The index must fit uint16_t, so an index of 70000 gives 0, just like an invalid entity.
       return call.result(static_cast<double>(entity && index ? creator3d::getChild(*entity, *index) : 0));
     }},
    {"getChildren",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       std::vector<uint32_t> children;
       if (entity) {
         // The vector is sized to the child count, capped at kMaxChildrenFetched, and then cut to
         // the number the layer reports writing. For example, a count of 5 with 4 written leaves
         // 4.
         children.resize(std::min(creator3d::getChildCount(*entity), kMaxChildrenFetched));
         children.resize(creator3d::getChildrenIter(*entity, children.data(), 0,
                                                    static_cast<uint16_t>(children.size())));
       }
       // The ids become doubles because numberArray takes doubles. An invalid entity gives an
       // empty array.
       const std::vector<double> numbers(children.begin(), children.end());
       return numberArray(call.context(), numbers);
     }},
    {"traverse",
     [](Bridge, Call call) {
       const auto root = id(call, 0);
       if (!root) return call.undefined();
       // A second argument that is not a function ends the call before anything is pushed.
       if (call.function(1) == nullptr) return call.undefined();
       std::vector<ProtectedValue>& walks = creatorCallbacks().traverse;
       // The function is pushed before the walk and popped after it. traverseEntry reaches it
       // through walks.back(), so a traverse nested inside the callback uses its own function
       // until it returns.
       walks.emplace_back(call.context(), call.arg(1));
       creator3d::traverse(*root, &traverseEntry);
       walks.pop_back();
       return call.undefined();
     }},
    {"setMatrix",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       std::span<uint8_t> bytes = floatBytes(call, 1, 16);
       if (!entity || bytes.empty()) return call.undefined();
       float values[16];
       // A matrix with any non-finite value is not applied at all.
       if (readFiniteFloats(bytes, values, 16)) creator3d::setMatrix(*entity, values);
       return call.undefined();
     }},
    {"getMatrix", [](Bridge, Call call) { return readInto<16>(call, 1, creator3d::getMatrix); }},
    {"getWorldMatrix", [](Bridge, Call call) { return readInto<16>(call, 1, creator3d::getWorldMatrix); }},
    {"getWorldMatrixInverse",
     [](Bridge, Call call) { return readInto<16>(call, 1, creator3d::getWorldMatrixInverse); }},
    {"getWorldPosition", [](Bridge, Call call) { return readInto<3>(call, 1, creator3d::getWorldPosition); }},
    {"getWorldDirection",
     [](Bridge, Call call) {
       const auto axis = u8(call, 1);
       // The axis is checked before readInto, so a bad axis also leaves the array untouched.
       if (!axis) return call.undefined();
       return readInto<3>(call, 2, [axis](uint32_t entity, float* out) {
         creator3d::getWorldDirection(entity, *axis, out);
       });
     }},
    {"setPosition",
     [](Bridge, Call call) {
       return withFloats<3>(call, [](uint32_t e, const float* v) { creator3d::setPosition(e, v[0], v[1], v[2]); });
     }},
    {"setQuaternion",
     [](Bridge, Call call) {
       return withFloats<4>(call,
                            [](uint32_t e, const float* v) { creator3d::setQuaternion(e, v[0], v[1], v[2], v[3]); });
     }},
    {"setScale",
     [](Bridge, Call call) {
       return withFloats<3>(call, [](uint32_t e, const float* v) { creator3d::setScale(e, v[0], v[1], v[2]); });
     }},
    {"setEulerAngles",
     [](Bridge, Call call) {
       // The order comes from argument 4, after the three angles, and is checked before them.
       const auto order = u8(call, 4);
       if (!order) return call.undefined();
       return withFloats<3>(
           call, [order](uint32_t e, const float* v) { creator3d::setEulerAngles(e, v[0], v[1], v[2], *order); });
     }},
    {"setVisible",
     [](Bridge, Call call) {
       if (const auto entity = id(call, 0)) creator3d::setVisible(*entity, call.boolean(1));
       return call.undefined();
     }},
    {"isVisible",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       // An invalid entity reads as not visible.
       return call.result(entity ? creator3d::isVisible(*entity) : false);
     }},
};

}  // namespace

std::span<const CreatorMethod> creatorEntityMethods() { return kEntityMethods; }

}  // namespace vantrel
