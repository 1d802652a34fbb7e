#include "glb_buffers.h"

#include "glb_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace creator3d {

using nlohmann::json;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

uint64_t roundUp4(uint64_t size) { return (size + 3) / 4 * 4; }

}  // namespace

uint64_t glbAddedLimit(uint64_t glbSize) {
  constexpr uint64_t kMost = 256 * kMiB;
  return glbSize >= kMost / 16 ? kMost : std::min(kMost, 16 * glbSize + kMiB);
}

GlbBuffers::GlbBuffers(json& document, std::span<const uint8_t> bin, uint64_t addedLimit)
    : document_(document), original_(bin), addedLimit_(addedLimit) {}

std::span<const uint8_t> GlbBuffers::bin() const { return grown_ ? std::span<const uint8_t>(grownBin_) : original_; }

std::optional<std::span<const uint8_t>> GlbBuffers::view(uint64_t index) {
  const json* views = objectsOf(document_, "bufferViews");
  if (views == nullptr || index >= views->size()) return std::nullopt;
  const json& view = (*views)[index];
  const std::optional<uint64_t> buffer = whole(view, "buffer");
  const std::optional<uint64_t> offset = whole(view, "byteOffset", 0);
  const std::optional<uint64_t> length = whole(view, "byteLength");
  const json* buffers = objectsOf(document_, "buffers");
  if (!buffer || !offset || !length || buffers == nullptr || *buffer >= buffers->size()) return std::nullopt;
  std::span<const uint8_t> data = bin();
  const json& description = (*buffers)[*buffer];
  if (description.contains("uri")) {
    if (!description["uri"].is_string()) return std::nullopt;
    auto [found, fresh] = decoded_.try_emplace(*buffer);
    if (fresh) found->second = decodeDataUri(description["uri"].get_ref<const std::string&>());
    data = found->second;
  } else if (*buffer != 0) {
    return std::nullopt;
  }
  if (!fits(*offset, *length, data.size())) return std::nullopt;
  return data.subspan(*offset, *length);
}

// Views take whole 4-byte words.
bool GlbBuffers::canAdd(uint64_t size) const { return size <= addedLimit_ && fits(added_, roundUp4(size), addedLimit_); }

std::string GlbBuffers::limitFault() const {
  return "its accessors and primitives would need more than " + std::to_string(addedLimit_ / kMiB) +
         " MiB written out";
}

// Buffer 0 without a URI is the BIN chunk. A document without buffers gets one; one whose buffer 0
// is a data URI gets a new buffer 0 in front, every view moving to the next buffer number.
void GlbBuffers::makeBinBufferFirst() {
  json& buffers = document_["buffers"];
  if (!buffers.is_array()) buffers = json::array();
  const bool binFirst = !buffers.empty() && !buffers[0].contains("uri");
  const uint64_t start = binFirst ? roundUp4(original_.size()) : 0;
  // Address space for everything the limit allows: pages are only touched as they are written.
  grownBin_.reserve(start + addedLimit_);
  if (binFirst) {
    grownBin_.assign(original_.begin(), original_.end());
    grownBin_.resize(start, 0);
    return;
  }
  if (!buffers.empty()) {
    buffers.insert(buffers.begin(), json::object());
    if (document_.contains("bufferViews")) {
      for (json& view : document_["bufferViews"]) view["buffer"] = view["buffer"].get<uint64_t>() + 1;
    }
    // The decoded buffers move with their numbers; their bytes stay where they are.
    std::map<uint64_t, std::vector<uint8_t>> renumbered;
    for (auto& [index, bytes] : decoded_) renumbered.emplace(index + 1, std::move(bytes));
    decoded_ = std::move(renumbered);
  } else {
    buffers.push_back(json::object());
  }
}

GlbBuffers::AddedView GlbBuffers::addView(uint64_t size, uint64_t stride) {
  if (!grown_) {
    makeBinBufferFirst();
    grown_ = true;
  }
  // Views start on 4-byte boundaries, as the loader's vertex data must.
  const uint64_t offset = grownBin_.size();
  grownBin_.resize(offset + roundUp4(size), 0);
  added_ += roundUp4(size);
  document_["buffers"][0]["byteLength"] = grownBin_.size();
  // Numbers made here are unsigned, as parsed ones are: the checks read them so.
  json view = {{"buffer", uint64_t{0}}, {"byteOffset", offset}, {"byteLength", size}};
  if (stride != 0) view["byteStride"] = stride;
  json& views = document_["bufferViews"];
  if (!views.is_array()) views = json::array();
  views.push_back(std::move(view));
  return {views.size() - 1, std::span<uint8_t>(grownBin_).subspan(offset, size)};
}

}  // namespace creator3d
