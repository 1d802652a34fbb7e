// A model's node hierarchy walked without recursion, its skins and primitives held to the
// engine's limits, and what it takes from the engine counted the way gltfio 1.9 builds it.
#include "glb_limits.h"

#include "glb_fields.h"
#include "hierarchy_depth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace creator3d {
namespace {

using nlohmann::json;

// Bytes of driver commands gltfio records, measured on Filament 1.9 with some room: per
// primitive of a mesh (its vertex and index buffers, the upload of its indices), per vertex
// buffer of it, per drawn primitive, per renderable (and its bones), per material instance, per
// texture (made, filled, mipmapped).
constexpr uint64_t kPrimitiveCommands = 256, kBufferCommands = 128, kDrawnCommands = 96, kRenderableCommands = 64,
                   kMaterialCommands = 96, kTextureCommands = 512;

// Bytes each frame records, counted from above: the uniform block of a renderable and the draw
// commands of a primitive in the passes that draw it; a material instance of gltfio's ubershaders
// (its uniform block, when dirty); the bones of a skinned renderable (one block of 64 bytes per
// joint); the morph weights of a morphed one.
constexpr uint64_t kRenderableFrameBytes = 256, kDrawnFrameBytes = 128, kMaterialFrameBytes = 512,
                   kBoneFrameBytes = 64, kMorphWeightFrameBytes = 16;

constexpr uint64_t kNoParent = UINT64_MAX;

std::string node(uint64_t index) { return "node " + std::to_string(index); }

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The vertex buffers gltfio gives a primitive, counted from above: one per attribute it uploads
// (tangents in place of normals, or made up for a lit primitive without normals; at most the two
// texture coordinate sets a material maps; every colour, joints and weights set, which it does
// not tell apart), one for the made-up data of what the material asks and the primitive lacks,
// and for each of the first four morph targets one for positions and one for normals or
// tangents.
uint64_t vertexBuffers(const json& primitive, bool lit) {
  uint64_t buffers = 1;  // the made-up data
  uint64_t sets = 0;
  bool normals = false;
  if (const auto attributes = primitive.find("attributes"); attributes != primitive.end() && attributes->is_object()) {
    for (const auto& [semantic, accessor] : attributes->items()) {
      if (semantic == "TANGENT") continue;
      if (semantic == "NORMAL") normals = true;
      if (startsWith(semantic, "TEXCOORD_")) {
        if (++sets > 2) continue;
      }
      ++buffers;
    }
  }
  if (!normals && lit) ++buffers;
  if (const auto targets = primitive.find("targets"); targets != primitive.end() && targets->is_array()) {
    const size_t morphed = std::min<size_t>(targets->size(), 4);
    for (size_t t = 0; t < morphed; ++t) {
      const json& target = (*targets)[t];
      if (!target.is_object()) continue;
      if (target.contains("POSITION")) ++buffers;
      if (target.contains("NORMAL") || target.contains("TANGENT")) ++buffers;
    }
  }
  return buffers;
}

bool hasColours(const json& primitive) {
  const auto attributes = primitive.find("attributes");
  if (attributes == primitive.end() || !attributes->is_object()) return false;
  for (const auto& [semantic, accessor] : attributes->items()) {
    if (startsWith(semantic, "COLOR_")) return true;
  }
  return false;
}

bool unlit(const json& material) {
  const auto extensions = material.find("extensions");
  return extensions != material.end() && extensions->is_object() && extensions->contains("KHR_materials_unlit");
}

// Texture references ({"index": n} under a key ending in "Texture") anywhere in a material.
void textureReferences(const json& value, std::set<std::pair<std::string, uint64_t>>& found) {
  std::vector<const json*> pending{&value};
  while (!pending.empty()) {
    const json& at = *pending.back();
    pending.pop_back();
    if (at.is_array()) {
      for (const json& element : at) pending.push_back(&element);
    } else if (at.is_object()) {
      for (const auto& [key, element] : at.items()) {
        const std::string_view name = key;
        if (name.size() >= 7 && name.substr(name.size() - 7) == "Texture" && element.is_object()) {
          if (const auto index = whole(element, "index")) found.emplace(key, *index);
        }
        pending.push_back(&element);
      }
    }
  }
}

// What every instance of the asset holds once, whatever its scene reaches: a vertex buffer, an
// index buffer and the vertex buffers of each primitive of every mesh, a material instance for
// each material (and whether the primitive has colours), a texture for each reference.
// The animator, made once the model is accepted, adds a buffer object for every morph target of
// every primitive; `meshTargets` gets each mesh's most targets, whose weights its renderables
// take every frame.
std::optional<std::string> assetNeeds(const json& document, GlbEngineNeeds& needs, std::vector<uint64_t>& meshPrimitives,
                                      std::vector<uint64_t>& meshTargets) {
  const json* meshes = objectsOf(document, "meshes");
  const json* materials = objectsOf(document, "materials");
  if (meshes == nullptr || materials == nullptr) return "meshes or materials are no list of objects";
  std::set<std::pair<int64_t, bool>> instances;
  for (size_t m = 0; m < meshes->size(); ++m) {
    const json* primitives = objectsOf((*meshes)[m], "primitives");
    if (primitives == nullptr) return "mesh " + std::to_string(m) + " has no list of primitives";
    meshPrimitives.push_back(primitives->size());
    meshTargets.push_back(0);
    for (const json& primitive : *primitives) {
      int64_t material = -1;  // gltfio's default material is unlit
      bool lit = false;
      if (primitive.contains("material")) {
        const std::optional<uint64_t> index = whole(primitive, "material");
        if (!index || *index >= materials->size()) return "mesh " + std::to_string(m) + " names no material";
        material = static_cast<int64_t>(*index);
        lit = !unlit((*materials)[*index]);
      }
      const uint64_t buffers = vertexBuffers(primitive, lit);
      if (buffers > kGlbMaxVertexBuffers) {
        return "mesh " + std::to_string(m) + " has a primitive of " + std::to_string(buffers) +
               " vertex buffers, and the engine takes " + std::to_string(kGlbMaxVertexBuffers);
      }
      instances.emplace(material, hasColours(primitive));
      const auto targets = primitive.find("targets");
      const uint64_t morphs = targets != primitive.end() && targets->is_array() ? targets->size() : 0;
      meshTargets.back() = std::max(meshTargets.back(), morphs);
      needs.smallHandles += 1 + buffers + morphs;
      needs.largeHandles += 1;
      needs.commands += kPrimitiveCommands + kBufferCommands * (buffers + morphs);
    }
  }
  std::set<std::pair<std::string, uint64_t>> textures;
  for (const auto& [material, colours] : instances) {
    if (material >= 0) textureReferences((*materials)[static_cast<size_t>(material)], textures);
  }
  needs.smallHandles += instances.size();
  needs.mediumHandles += instances.size();
  needs.largeHandles += textures.size();
  needs.commands += kMaterialCommands * instances.size() + kTextureCommands * textures.size();
  needs.frameBytes += kMaterialFrameBytes * instances.size();
  return std::nullopt;
}

// What the nodes below a root make, counted once per root and used for each time a scene
// names it.
struct Subtree {
  uint64_t entities = 0;
  uint64_t drawn = 0;        // primitives of renderables
  uint64_t renderables = 0;  // each with a uniform buffer, and one more for its bones
  uint64_t bones = 0;
  uint64_t boneBytes = 0;   // of the skinned renderables' bones, each frame
  uint64_t morphBytes = 0;  // of the morphed renderables' weights, each frame

  Subtree& operator+=(const Subtree& more) {
    entities += more.entities;
    drawn += more.drawn;
    renderables += more.renderables;
    bones += more.bones;
    boneBytes += more.boneBytes;
    morphBytes += more.morphBytes;
    return *this;
  }
};

uint64_t jointsOf(const json& skin) {
  const auto joints = skin.find("joints");
  return joints != skin.end() && joints->is_array() ? joints->size() : 0;
}

class Hierarchy {
 public:
  Hierarchy(const json& nodes, const json& skins, const std::vector<uint64_t>& meshPrimitives,
            const std::vector<uint64_t>& meshTargets)
      : nodes_(nodes), skins_(skins), meshPrimitives_(meshPrimitives), meshTargets_(meshTargets),
        parent_(nodes.size(), kNoParent), subtrees_(nodes.size()) {}

  std::optional<std::string> fault() {
    if (auto found = parents()) return found;
    if (auto found = ownNodes()) return found;
    return walk();
  }

  const Subtree& subtree(uint64_t root) const { return subtrees_[root]; }
  bool hasParent(uint64_t index) const { return parent_[index] != kNoParent; }

 private:
  // Every child is a node, and no node is the child of two (cgltf refuses such a model; the
  // walks below rely on it).
  std::optional<std::string> parents() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const auto children = nodes_[i].find("children");
      if (children == nodes_[i].end()) continue;
      if (!children->is_array()) return node(i) + " has children that are no list";
      for (const json& child : *children) {
        const std::optional<uint64_t> index = child.is_number_unsigned() ? child.get<uint64_t>() : std::optional<uint64_t>();
        if (!index || *index >= nodes_.size()) return node(i) + " names a child that is no node";
        if (*index == i) return node(i) + " is its own ancestor";
        if (parent_[*index] != kNoParent) return node(*index) + " has more than one parent";
        parent_[*index] = i;
      }
    }
    return std::nullopt;
  }

  // Meshes and skins that nodes name exist; a skin on a mesh has joints the engine takes.
  std::optional<std::string> ownNodes() const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const json& at = nodes_[i];
      const bool mesh = at.contains("mesh");
      if (mesh && !(whole(at, "mesh") && *whole(at, "mesh") < meshPrimitives_.size())) return node(i) + " names no mesh";
      if (!at.contains("skin")) continue;
      const std::optional<uint64_t> skin = whole(at, "skin");
      if (!skin || *skin >= skins_.size()) return node(i) + " names no skin";
      const uint64_t count = jointsOf(skins_[*skin]);
      if (mesh && count > kGlbMaxSkinJoints) {
        return "skin " + std::to_string(*skin) + " has " + std::to_string(count) + " joints, and the engine takes " +
               std::to_string(kGlbMaxSkinJoints) + " per mesh";
      }
    }
    return std::nullopt;
  }

  // From each root down, parents before their children: depths; then back up, children before
  // their parents: what each subtree makes. A node the walk never meets hangs in a cycle.
  std::optional<std::string> walk() {
    std::vector<uint64_t> order;
    order.reserve(nodes_.size());
    std::vector<std::pair<uint64_t, size_t>> pending;  // node, depth below the model's root
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (parent_[i] == kNoParent) pending.emplace_back(i, 1);
    }
    while (!pending.empty()) {
      const auto [at, depth] = pending.back();
      pending.pop_back();
      if (depth > kMaxHierarchyDepth) {
        return node(at) + " lies " + std::to_string(depth) + " levels deep, past the " +
               std::to_string(kMaxHierarchyDepth) + " a hierarchy may have";
      }
      order.push_back(at);
      const auto children = nodes_[at].find("children");
      if (children == nodes_[at].end()) continue;
      for (const json& child : *children) pending.emplace_back(child.get<uint64_t>(), depth + 1);
    }
    if (order.size() != nodes_.size()) {
      std::vector<bool> met(nodes_.size(), false);
      for (const uint64_t at : order) met[at] = true;
      const size_t first = static_cast<size_t>(std::find(met.begin(), met.end(), false) - met.begin());
      return node(first) + " is its own ancestor";
    }
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
      Subtree& own = subtrees_[*at];
      own.entities += 1;
      if (const auto mesh = whole(nodes_[*at], "mesh")) {
        own.drawn += meshPrimitives_[*mesh];
        own.renderables += 1;
        if (const auto skin = whole(nodes_[*at], "skin")) {
          own.bones += 1;
          own.boneBytes += kBoneFrameBytes * (1 + jointsOf(skins_[*skin]));
        }
        if (meshTargets_[*mesh] != 0) own.morphBytes += kMorphWeightFrameBytes * (1 + meshTargets_[*mesh]);
      }
      if (parent_[*at] != kNoParent) subtrees_[parent_[*at]] += own;
    }
    return std::nullopt;
  }

  const json& nodes_;
  const json& skins_;
  const std::vector<uint64_t>& meshPrimitives_;
  const std::vector<uint64_t>& meshTargets_;
  std::vector<uint64_t> parent_;
  std::vector<Subtree> subtrees_;
};

}  // namespace

std::optional<std::string> glbEngineNeeds(const json& document, GlbEngineNeeds& needs) {
  needs = {};
  std::vector<uint64_t> meshPrimitives;
  std::vector<uint64_t> meshTargets;
  if (auto fault = assetNeeds(document, needs, meshPrimitives, meshTargets)) return fault;
  const json* nodes = objectsOf(document, "nodes");
  const json* skins = objectsOf(document, "skins");
  const json* scenes = objectsOf(document, "scenes");
  if (nodes == nullptr || skins == nullptr || scenes == nullptr) return "nodes, skins or scenes are no list of objects";
  Hierarchy hierarchy(*nodes, *skins, meshPrimitives, meshTargets);
  if (auto fault = hierarchy.fault()) return fault;
  // The loader builds one scene, each of its nodes with everything below it as often as the
  // scene names it; which scene it builds is read as the loader reads numbers, so the one that
  // makes most counts.
  GlbEngineNeeds most;
  for (size_t s = 0; s < scenes->size(); ++s) {
    const json* roots = &(*scenes)[s];
    const auto list = roots->find("nodes");
    if (list == roots->end()) continue;
    if (!list->is_array()) return "scene " + std::to_string(s) + " has nodes that are no list";
    Subtree made{.entities = 2};  // the instance's root, and the asset's root above it
    for (const json& root : *list) {
      const std::optional<uint64_t> index = root.is_number_unsigned() ? root.get<uint64_t>() : std::optional<uint64_t>();
      if (!index || *index >= nodes->size()) return "scene " + std::to_string(s) + " names no node";
      if (hierarchy.hasParent(*index)) return "scene " + std::to_string(s) + " names " + node(*index) + ", which has a parent";
      made += hierarchy.subtree(*index);
    }
    most.entities = std::max(most.entities, made.entities);
    most.mediumHandles = std::max(most.mediumHandles, made.drawn + made.renderables + made.bones);
    most.commands = std::max(most.commands, kDrawnCommands * made.drawn +
                                                  kRenderableCommands * (made.renderables + made.bones));
    most.frameBytes = std::max(most.frameBytes, kDrawnFrameBytes * made.drawn + kRenderableFrameBytes * made.renderables +
                                                    made.boneBytes + made.morphBytes);
  }
  needs.entities += std::max<uint64_t>(most.entities, 2);
  needs.mediumHandles += most.mediumHandles;
  needs.commands += most.commands;
  needs.frameBytes += most.frameBytes;
  return std::nullopt;
}

}  // namespace creator3d
