// The ranges a glTF document names, checked against the data it has. gltfio 1.9 and its cgltf
// follow indices into the document's lists but read buffer views, accessors, sparse indices and
// animation keys without comparing them with the bytes behind them, so a document that lies about
// a length makes the loader read (and for sparse accessors write) past its buffers.
#include "glb_buffers.h"
#include "glb_document.h"
#include "glb_fields.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace creator3d {
namespace {

using nlohmann::json;

// Builds the label that fault messages start with, such as "accessor 3" for list "accessor" and
// index 3.
std::string at(const char* list, size_t index) { return std::string(list) + " " + std::to_string(index); }

// Walks the document's lists in the order they refer to each other, each pass recording the
// lengths that later passes index into. It holds references to the document and buffers, so both
// must outlive it. Its recorded lists only grow, so one Checker serves one check.
class Checker {
 public:
  Checker(const json& document, GlbBuffers& buffers) : document_(document), buffers_(buffers) {}

  // The order is required: views index bufferLengths_ from buffers(), accessors index viewLengths_
  // and viewStrides_ from views(), and primitives, skins and animations index accessors_. The
  // first fault found is returned and no later pass runs.
  std::optional<std::string> fault() {
    if (auto found = buffers()) return found;
    if (auto found = views()) return found;
    if (auto found = accessors()) return found;
    if (auto found = primitives()) return found;
    if (auto found = skins()) return found;
    return animations();
  }

 private:
  // Only what the later passes need of an accessor. An entry is pushed only once its accessor
  // passed, and any fault stops the walk, so accessors_[i] is always document accessor i.
  struct Accessor {
    uint64_t count = 0;
    std::string type;
    uint64_t componentType = 0;
  };

  // A buffer may claim fewer bytes than it holds but never more. For example, byteLength 100 over
  // a 96-byte BIN chunk is refused, while 90 is accepted and 90 is recorded.
  std::optional<std::string> buffers() {
    const json* list = objectsOf(document_, "buffers");
    if (list == nullptr) return "buffers are no list of objects";
    for (size_t i = 0; i < list->size(); ++i) {
      const json& buffer = (*list)[i];
      const std::optional<uint64_t> length = whole(buffer, "byteLength");
      if (!length) return at("buffer", i) + " has no valid byteLength";
      uint64_t available = 0;
      // Without a URI only buffer 0 is accepted, and its bytes are the BIN chunk that bin()
      // answers.
      if (!buffer.contains("uri")) {
        if (i != 0) return at("buffer", i) + " has neither a URI nor the BIN chunk";
        available = buffers_.bin().size();
      } else {
        const std::optional<uint64_t> decoded =
            buffer["uri"].is_string() ? dataUriLength(buffer["uri"].get_ref<const std::string&>()) : std::nullopt;
        if (!decoded) return at("buffer", i) + " is no base64 data URI";
        available = *decoded;
      }
      if (*length > available) return at("buffer", i) + " claims more bytes than it holds";
      bufferLengths_.push_back(*length);
    }
    return std::nullopt;
  }

  // Each view must lie wholly inside the recorded length of its buffer. A stride of 0 is recorded
  // as the absence of one.
  std::optional<std::string> views() {
    const json* list = objectsOf(document_, "bufferViews");
    if (list == nullptr) return "bufferViews are no list of objects";
    for (size_t i = 0; i < list->size(); ++i) {
      const json& view = (*list)[i];
      const std::optional<uint64_t> buffer = whole(view, "buffer");
      const std::optional<uint64_t> length = whole(view, "byteLength");
      const std::optional<uint64_t> offset = whole(view, "byteOffset", 0);
      const std::optional<uint64_t> stride = whole(view, "byteStride", 0);
      if (!buffer || !length || !offset || !stride) return at("buffer view", i) + " has an invalid field";
      if (*buffer >= bufferLengths_.size()) return at("buffer view", i) + " names no buffer";
      if (!fits(*offset, *length, bufferLengths_[*buffer])) return at("buffer view", i) + " reaches past its buffer";
      viewLengths_.push_back(*length);
      viewStrides_.push_back(*stride);
    }
    return std::nullopt;
  }

  // offset + stride * (count - 1) + element <= limit, without wrapping; count >= 1.
  static bool elementsFit(uint64_t offset, uint64_t stride, uint64_t count, uint64_t element, uint64_t limit) {
    // Worked example: offset 8, stride 12, count 3 and element 12 give span 12 * 2 + 12 = 36, so
    // the limit must be at least 44. A count of 0 would wrap count - 1, which is why callers
    // refuse it first.
    uint64_t span = 0;
    if (__builtin_mul_overflow(stride, count - 1, &span)) return false;
    if (__builtin_add_overflow(span, element, &span)) return false;
    return fits(offset, span, limit);
  }

  // The index and value ranges are checked before the indices themselves are read, so the loop
  // below stays inside bytes already known to be in the view.
  std::optional<std::string> sparse(const json& sparse, size_t index, uint64_t count, uint64_t element) {
    const std::string name = at("accessor", index);
    if (!sparse.is_object() || !sparse.contains("indices") || !sparse.contains("values") ||
        !sparse["indices"].is_object() || !sparse["values"].is_object()) {
      return name + " has an invalid sparse part";
    }
    const json& indices = sparse["indices"];
    const json& values = sparse["values"];
    const std::optional<uint64_t> entries = whole(sparse, "count");
    const std::optional<uint64_t> indexView = whole(indices, "bufferView");
    const std::optional<uint64_t> indexOffset = whole(indices, "byteOffset", 0);
    const std::optional<uint64_t> indexType = whole(indices, "componentType");
    const std::optional<uint64_t> valueView = whole(values, "bufferView");
    const std::optional<uint64_t> valueOffset = whole(values, "byteOffset", 0);
    // Zero entries, or more entries than the accessor has elements, are refused. This also keeps
    // elementsFit's count at 1 or more.
    if (!entries || !indexView || !indexOffset || !indexType || !valueView || !valueOffset || *entries == 0 ||
        *entries > count) {
      return name + " has an invalid sparse part";
    }
    // Sparse indices must use one of the three unsigned integer component types that glTF allows
    // for them.
    if (*indexType != 5121 && *indexType != 5123 && *indexType != 5125) return name + " has invalid sparse indices";
    if (*indexView >= viewLengths_.size() || *valueView >= viewLengths_.size()) return name + " names no buffer view";
    // Indices and values are packed: the indices step by their own size, and the values step by
    // the accessor's element size, whatever stride the views declare.
    const uint64_t indexSize = componentSize(*indexType);
    if (!elementsFit(*indexOffset, indexSize, *entries, indexSize, viewLengths_[*indexView]) ||
        !elementsFit(*valueOffset, element, *entries, element, viewLengths_[*valueView])) {
      return name + " has sparse data reaching past its buffer view";
    }
    // The loader writes each value at the element its index names.
    const std::optional<std::span<const uint8_t>> bytes = buffers_.view(*indexView);
    if (!bytes) return name + " has sparse indices in unreadable data";
    // The index offset lies within the view, as elementsFit above confirmed, so the subspan does
    // not go past it.
    const std::span<const uint8_t> read = bytes->subspan(*indexOffset);
    for (uint64_t entry = 0; entry < *entries; ++entry) {
      if (readUnsigned(&read[entry * indexSize], indexSize) >= count) {
        return name + " has a sparse index past its elements";
      }
    }
    return std::nullopt;
  }

  // Every accessor is checked against its view. The count must be at least 1, and the component
  // type and type must give a known element size.
  std::optional<std::string> accessors() {
    const json* list = objectsOf(document_, "accessors");
    if (list == nullptr) return "accessors are no list of objects";
    for (size_t i = 0; i < list->size(); ++i) {
      const json& accessor = (*list)[i];
      const std::optional<uint64_t> componentType = whole(accessor, "componentType");
      const std::optional<uint64_t> count = whole(accessor, "count");
      const std::optional<uint64_t> offset = whole(accessor, "byteOffset", 0);
      const auto type = accessor.find("type");
      if (!componentType || !count || !offset || *count == 0 || type == accessor.end() || !type->is_string()) {
        return at("accessor", i) + " has an invalid field";
      }
      const std::string& typeName = type->get_ref<const std::string&>();
      const uint64_t element = elementSize(*componentType, typeName);
      if (element == 0) return at("accessor", i) + " has an unknown component type or type";
      // An accessor without a buffer view has no bytes to check; only its sparse part, if any, is
      // read.
      if (accessor.contains("bufferView")) {
        const std::optional<uint64_t> view = whole(accessor, "bufferView");
        if (!view || *view >= viewLengths_.size()) return at("accessor", i) + " names no buffer view";
        // A view without a stride holds tightly packed elements, so the element size serves as the
        // step.
        const uint64_t stride = viewStrides_[*view] != 0 ? viewStrides_[*view] : element;
        if (!elementsFit(*offset, stride, *count, element, viewLengths_[*view])) {
          return at("accessor", i) + " reaches past its buffer view";
        }
      }
      if (accessor.contains("sparse")) {
        if (auto found = sparse(accessor["sparse"], i, *count, element)) return found;
      }
      accessors_.push_back({*count, typeName, *componentType});
    }
    return std::nullopt;
  }

  // The accessor under key, or nothing when the index is missing or names none.
  const Accessor* accessorOf(const json& object, const char* key) const {
    const std::optional<uint64_t> index = whole(object, key);
    return index && *index < accessors_.size() ? &accessors_[*index] : nullptr;
  }

  // Every attribute of a primitive (and of its morph targets) has as many elements as POSITION:
  // the loader sizes the vertex buffer by one and copies each.
  std::optional<std::string> primitives() const {
    const json* meshes = objectsOf(document_, "meshes");
    if (meshes == nullptr) return "meshes are no list of objects";
    for (size_t m = 0; m < meshes->size(); ++m) {
      const json* list = objectsOf((*meshes)[m], "primitives");
      if (list == nullptr) return at("mesh", m) + " has no list of primitives";
      for (const json& primitive : *list) {
        // The first attribute sets vertices and every later one must match it. For example,
        // POSITION with 24 and NORMAL with 24 pass, but a TEXCOORD_0 with 23 is refused; morph
        // target attributes are compared against the same count.
        std::optional<uint64_t> vertices;
        std::vector<const json*> sets;
        if (primitive.contains("attributes")) sets.push_back(&primitive["attributes"]);
        if (const json* targets = objectsOf(primitive, "targets")) {
          for (const json& target : *targets) sets.push_back(&target);
        } else {
          return at("mesh", m) + " has invalid morph targets";
        }
        for (const json* set : sets) {
          if (!set->is_object()) return at("mesh", m) + " has invalid attributes";
          for (const auto& [semantic, value] : set->items()) {
            // Only an unsigned JSON number counts as an accessor index; negative or fractional
            // values are refused as naming none.
            const std::optional<uint64_t> index =
                value.is_number_unsigned() ? value.get<uint64_t>() : std::optional<uint64_t>();
            if (!index || *index >= accessors_.size()) return at("mesh", m) + " names no accessor for " + semantic;
            const uint64_t count = accessors_[*index].count;
            if (vertices && *vertices != count) return at("mesh", m) + " has attributes of different lengths";
            vertices = count;
          }
        }
      }
    }
    return std::nullopt;
  }

  // The inverse bind matrices cover every joint.
  std::optional<std::string> skins() const {
    const json* list = objectsOf(document_, "skins");
    if (list == nullptr) return "skins are no list of objects";
    for (size_t i = 0; i < list->size(); ++i) {
      const json& skin = (*list)[i];
      // A skin without inverseBindMatrices is skipped, since the loader then has no matrices to
      // read.
      if (!skin.contains("inverseBindMatrices")) continue;
      const Accessor* matrices = accessorOf(skin, "inverseBindMatrices");
      const auto joints = skin.find("joints");
      if (matrices == nullptr || joints == skin.end() || !joints->is_array())
        return at("skin", i) + " has an invalid field";
      // More matrices than joints are accepted; fewer are not.
      if (matrices->type != "MAT4" || matrices->count < joints->size()) return at("skin", i) + " has too few matrices";
    }
    return std::nullopt;
  }

  // Each channel's keys: float times, as many values as times (three per time for cubic splines), of the
  // shape its path takes, since the animator reads value i for time i.
  std::optional<std::string> animations() const {
    const json* list = objectsOf(document_, "animations");
    if (list == nullptr) return "animations are no list of objects";
    for (size_t a = 0; a < list->size(); ++a) {
      const json* samplers = objectsOf((*list)[a], "samplers");
      const json* channels = objectsOf((*list)[a], "channels");
      if (samplers == nullptr || channels == nullptr) return at("animation", a) + " has an invalid field";
      for (const json& channel : *channels) {
        const std::optional<uint64_t> index = whole(channel, "sampler");
        if (!index || *index >= samplers->size()) return at("animation", a) + " names no sampler";
        const json& sampler = (*samplers)[*index];
        const Accessor* times = accessorOf(sampler, "input");
        const Accessor* values = accessorOf(sampler, "output");
        if (times == nullptr || values == nullptr) return at("animation", a) + " names no accessor";
        // The animator reads the times as packed floats, one per key, whatever the accessor says.
        if (times->type != "SCALAR" || times->componentType != 5126) {
          return at("animation", a) + " has times that are no floats";
        }
        // When interpolation is missing it compares as null, not "CUBICSPLINE", so one value per
        // time is expected.
        const bool cubic = sampler.value("interpolation", json()) == "CUBICSPLINE";
        uint64_t needed = 0;  // an accessor without a buffer view may claim any count
        // Example: a cubic sampler with 10 times needs at least 30 values. A product that
        // overflows is refused as well.
        if (__builtin_mul_overflow(times->count, cubic ? 3 : 1, &needed) || values->count < needed) {
          return at("animation", a) + " has fewer values than times";
        }
        const json* target = channel.contains("target") && channel["target"].is_object() ? &channel["target"] : nullptr;
        const std::string path = target != nullptr && target->contains("path") && (*target)["path"].is_string()
                                     ? (*target)["path"].get<std::string>()
                                     : std::string();
        // Rotation needs VEC4 and weights need SCALAR. Every other path, including a missing one
        // (the empty string), needs VEC3.
        const char* shape = path == "rotation" ? "VEC4" : path == "weights" ? "SCALAR" : "VEC3";
        if (values->type != shape) return at("animation", a) + " has values of the wrong type";
      }
    }
    return std::nullopt;
  }

  // Borrowed for the Checker's life; buffers_ is used only to read sparse index bytes.
  const json& document_;
  GlbBuffers& buffers_;
  // Each of these lists is indexed like the document list it records, since an entry is pushed
  // only for an item that passed.
  std::vector<uint64_t> bufferLengths_;
  std::vector<uint64_t> viewLengths_;
  std::vector<uint64_t> viewStrides_;
  std::vector<Accessor> accessors_;
};

}  // namespace

// Answers nothing when every pass succeeds, otherwise the message of the first fault. A fresh
// Checker is built on each call, so nothing recorded carries over from an earlier document.
std::optional<std::string> glbRangeFault(const json& document, GlbBuffers& buffers) {
  return Checker(document, buffers).fault();
}

}  // namespace creator3d
