#include "glb_buffers.h"

#include "glb_fields.h"

#include <nlohmann/json.hpp>

namespace creator3d {

using nlohmann::json;

GlbBuffers::GlbBuffers(json& document, std::span<const uint8_t> bin) : document_(document), original_(bin) {}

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

bool GlbBuffers::canAdd(uint64_t size) const { return fits(added_, size, kGlbAddedLimit); }

// Buffer 0 without a URI is the BIN chunk. A document without buffers gets one; one whose buffer 0
// is a data URI gets a new buffer 0 in front, every view moving to the next buffer number.
void GlbBuffers::makeBinBufferFirst() {
  json& buffers = document_["buffers"];
  if (!buffers.is_array()) buffers = json::array();
  if (!buffers.empty() && !buffers[0].contains("uri")) {
    grownBin_.assign(original_.begin(), original_.end());
    return;
  }
  if (!buffers.empty()) {
    buffers.insert(buffers.begin(), json::object());
    if (document_.contains("bufferViews")) {
      for (json& view : document_["bufferViews"]) view["buffer"] = view["buffer"].get<uint64_t>() + 1;
    }
    decoded_.clear();
  } else {
    buffers.push_back(json::object());
  }
  grownBin_.clear();
}

uint64_t GlbBuffers::addView(std::span<const uint8_t> bytes, uint64_t stride) {
  if (!grown_) {
    makeBinBufferFirst();
    grown_ = true;
  }
  // Views start on 4-byte boundaries, as the loader's vertex data must.
  while (grownBin_.size() % 4 != 0) grownBin_.push_back(0);
  const uint64_t offset = grownBin_.size();
  grownBin_.insert(grownBin_.end(), bytes.begin(), bytes.end());
  while (grownBin_.size() % 4 != 0) grownBin_.push_back(0);
  added_ += bytes.size();
  document_["buffers"][0]["byteLength"] = grownBin_.size();
  // Numbers made here are unsigned, as parsed ones are: the checks read them so.
  json view = {{"buffer", uint64_t{0}}, {"byteOffset", offset}, {"byteLength", bytes.size()}};
  if (stride != 0) view["byteStride"] = stride;
  json& views = document_["bufferViews"];
  if (!views.is_array()) views = json::array();
  views.push_back(std::move(view));
  return views.size() - 1;
}

}  // namespace creator3d
