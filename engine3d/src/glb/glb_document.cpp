// Preparing GLB bytes for gltfio 1.9: only images it can decode may reach it. In 1.9 an image
// that fails to decode leaves the asset so that a later instance crashes the process, and there
// is no KTX2 decoder at all, so such images are taken out of the document beforehand.
#include "glb_document.h"

#include "glb_buffers.h"
#include "glb_fields.h"
#include "glb_geometry.h"
#include "platform/image/decode_rgba.h"
#include "platform/json_nesting.h"
#include "platform/print_line.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <thread>

namespace creator3d {
namespace {

using nlohmann::json;

constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr size_t kHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

// Extensions whose textures name images in formats other than PNG and JPEG.
constexpr std::string_view kImageExtensions[] = {"KHR_texture_basisu", "EXT_texture_webp", "MSFT_texture_dds"};

uint32_t readU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

struct Chunks {
  std::span<const uint8_t> json;
  std::span<const uint8_t> bin;  // empty when there is none
  std::span<const uint8_t> rest;  // chunks after the BIN chunk, kept as they are
};

std::optional<Chunks> splitGlb(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize + kChunkHeaderSize) return std::nullopt;
  if (readU32(bytes.data()) != kMagic || readU32(bytes.data() + 4) != 2) return std::nullopt;
  const uint32_t total = readU32(bytes.data() + 8);
  if (total > bytes.size() || total < kHeaderSize + kChunkHeaderSize) return std::nullopt;
  bytes = bytes.first(total);
  Chunks chunks;
  size_t at = kHeaderSize;
  for (int index = 0; at + kChunkHeaderSize <= bytes.size(); ++index) {
    const size_t length = readU32(bytes.data() + at);
    const uint32_t type = readU32(bytes.data() + at + 4);
    if (length > bytes.size() - at - kChunkHeaderSize) return std::nullopt;
    const std::span<const uint8_t> data = bytes.subspan(at + kChunkHeaderSize, length);
    if (index == 0) {
      if (type != kJsonChunk) return std::nullopt;
      chunks.json = data;
    } else if (index == 1 && type == kBinChunk) {
      chunks.bin = data;
    } else {
      chunks.rest = bytes.subspan(at);
      break;
    }
    at += kChunkHeaderSize + length;
  }
  if (chunks.json.empty()) return std::nullopt;
  return chunks;
}

// An image's encoded bytes: where they lie in the GLB given to the check, else a copy.
struct EncodedImage {
  std::span<const uint8_t> bytes;
  std::vector<uint8_t> owned;
};

bool within(std::span<const uint8_t> part, std::span<const uint8_t> whole) {
  return !part.empty() && part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// Where an image's bytes come from: a buffer view (its bytes, which stay put while the buffers
// live) or a data URI; nothing for anything else.
struct ImageSource {
  std::span<const uint8_t> view;
  const std::string* uri = nullptr;
};

std::optional<ImageSource> imageSource(const json& image, GlbBuffers& buffers) {
  if (const auto view = whole(image, "bufferView")) {
    const std::optional<std::span<const uint8_t>> slice = buffers.view(*view);
    if (!slice) return std::nullopt;
    return ImageSource{*slice, nullptr};
  }
  if (!image.is_object() || !image.contains("uri") || !image["uri"].is_string()) return std::nullopt;
  const std::string& uri = image["uri"].get_ref<const std::string&>();
  if (!dataUriLength(uri)) return std::nullopt;
  return ImageSource{{}, &uri};
}

EncodedImage encodedBytes(const ImageSource& source, std::span<const uint8_t> glb) {
  EncodedImage encoded;
  if (source.uri != nullptr) {
    encoded.owned = decodeDataUri(*source.uri);
  } else if (within(source.view, glb)) {
    encoded.bytes = source.view;
  } else {
    encoded.owned.assign(source.view.begin(), source.view.end());
  }
  if (!encoded.owned.empty()) encoded.bytes = encoded.owned;
  return encoded;
}

bool isPngOrJpeg(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  const bool png = bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0;
  const bool jpeg = bytes.size() >= sizeof kJpeg && std::memcmp(bytes.data(), kJpeg, sizeof kJpeg) == 0;
  return png || jpeg;
}

// The pixel bytes that a model's images may decode to (glbPixelLimit), shared by the decoding
// threads: each image takes its share from the size in its header, before any pixel is decoded.
// Shares are never given back, so whether a model stays within does not depend on the order.
struct PixelBudget {
  explicit PixelBudget(uint64_t limit) : left(limit) {}
  bool take(int width, int height) {
    const uint64_t size = uint64_t(width) * uint64_t(height) * 4;
    uint64_t now = left.load();
    do {
      if (size > now) {
        exceeded = true;
        return false;
      }
    } while (!left.compare_exchange_weak(now, now - size));
    return true;
  }
  std::atomic<uint64_t> left;
  std::atomic<bool> exceeded{false};
};

// The image decoded, or nothing when it is no decodable PNG or JPEG (one that fails here would
// fail inside the loader) or its pixels are past the budget.
std::optional<GlbDecodedImage> decodeImage(EncodedImage encoded, PixelBudget& budget) {
  if (!isPngOrJpeg(encoded.bytes)) return std::nullopt;
  try {
    // Asked again after decoding, with the size decoded: the share is taken once.
    std::optional<std::pair<int, int>> taken;
    const auto allowed = [&budget, &taken](int width, int height) {
      if (taken) return *taken == std::pair{width, height};
      taken = std::pair{width, height};
      return budget.take(width, height);
    };
    std::optional<platform::image::DecodedRGBA> pixels = platform::image::decodeRGBA(encoded.bytes, allowed);
    if (!pixels) return std::nullopt;
    return GlbDecodedImage{encoded.bytes, std::move(encoded.owned), std::move(*pixels)};
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// The image with the size its header gives and its share of the budget taken, its pixels left for
// the loader to ask for; nothing when it is no PNG or JPEG whose header reads with a size the
// decoder takes, or its pixels are past the budget.
std::optional<GlbDecodedImage> readHeader(EncodedImage encoded, PixelBudget& budget) {
  if (!isPngOrJpeg(encoded.bytes)) return std::nullopt;
  std::optional<std::pair<int, int>> size;
  bool taken = false;
  // Asked for the header's size before any pixel: answered no, it decodes none.
  platform::image::decodeRGBA(encoded.bytes, [&size, &taken, &budget](int width, int height) {
    size = std::pair{width, height};
    taken = budget.take(width, height);
    return false;
  });
  if (!size || !taken) return std::nullopt;
  GlbDecodedImage image{encoded.bytes, std::move(encoded.owned), {}};
  image.pixels.width = size->first;
  image.pixels.height = size->second;
  image.decodeWhenAsked = true;
  return image;
}

// Every image decoded at once, as the loader would decode them, one per core (or only their
// headers read); once the budget is spent the rest are left.
std::vector<std::optional<GlbDecodedImage>> decodeImages(const std::vector<ImageSource>& sources,
                                                         std::span<const uint8_t> glb, PixelBudget& budget,
                                                         GlbImageCheck check) {
  std::vector<std::optional<GlbDecodedImage>> decoded(sources.size());
  if (check == GlbImageCheck::Header) {
    for (size_t i = 0; i < sources.size() && !budget.exceeded; ++i) {
      decoded[i] = readHeader(encodedBytes(sources[i], glb), budget);
    }
    return decoded;
  }
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < sources.size() && !budget.exceeded; i = next++) {
      decoded[i] = decodeImage(encodedBytes(sources[i], glb), budget);
    }
  };
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> helpers;
  for (size_t i = 1; i < std::min(sources.size(), cores); ++i) helpers.emplace_back(work);
  work();
  return decoded;
}

// Every buffer but the GLB's own chunk must be a data URI: nothing is read from files. (Buffers
// that are no objects, or URIs that are no text, are refused by the range check.)
bool buffersInside(const json& document) {
  const auto found = document.find("buffers");
  if (found == document.end() || !found->is_array()) return true;
  for (const json& buffer : *found) {
    if (!buffer.is_object() || !buffer.contains("uri") || !buffer["uri"].is_string()) continue;
    if (buffer["uri"].get_ref<const std::string&>().rfind("data:", 0) != 0) return false;
  }
  return true;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Texture references ({"index": n} under a key ending in "Texture") are renumbered; those whose
// texture went are removed.
void remapTextureReferences(json& node, const std::vector<long>& textureMap) {
  if (node.is_array()) {
    for (json& element : node) remapTextureReferences(element, textureMap);
    return;
  }
  if (!node.is_object()) return;
  for (auto entry = node.begin(); entry != node.end();) {
    if (endsWith(entry.key(), "Texture") && entry->is_object()) {
      const auto index = whole(*entry, "index");
      if (!index || *index >= textureMap.size() || textureMap[*index] < 0) {
        entry = node.erase(entry);
        continue;
      }
      (*entry)["index"] = textureMap[*index];
    }
    remapTextureReferences(*entry, textureMap);
    ++entry;
  }
}

void dropExtensionNames(json& document, const char* list) {
  if (!document.contains(list) || !document[list].is_array()) return;
  json& names = document[list];
  for (auto name = names.begin(); name != names.end();) {
    const bool imageFormat = name->is_string() && std::find(std::begin(kImageExtensions), std::end(kImageExtensions),
                                                            name->get_ref<const std::string&>()) != std::end(kImageExtensions);
    name = imageFormat ? names.erase(name) : name + 1;
  }
}

// Each distinct image (a byte range, or a data URI) decoded once, with the image of each entry
// of the document's list: the index of its decoded image, or -1 for one without bytes.
struct DistinctImages {
  std::vector<ImageSource> sources;
  std::vector<long> ofEntry;
};

DistinctImages distinctImages(const json& images, GlbBuffers& buffers) {
  DistinctImages distinct;
  std::map<std::pair<const uint8_t*, size_t>, long> byRange;
  std::map<std::string_view, long> byUri;
  for (const json& image : images) {
    const std::optional<ImageSource> source = imageSource(image, buffers);
    if (!source) {
      distinct.ofEntry.push_back(-1);
      continue;
    }
    const auto index = static_cast<long>(distinct.sources.size());
    const long first = source->uri != nullptr
                           ? byUri.emplace(*source->uri, index).first->second
                           : byRange.emplace(std::pair{source->view.data(), source->view.size()}, index).first->second;
    if (first == index) distinct.sources.push_back(*source);
    distinct.ofEntry.push_back(first);
  }
  return distinct;
}

// Drops the images it cannot decode, and the textures left without an image; true when the
// document changed. False in `withinBudget` when the images decode to more than `pixelLimit`.
bool dropUndecodableImages(json& document, GlbBuffers& buffers, std::span<const uint8_t> glb, uint64_t pixelLimit,
                           GlbImageCheck check, GlbDocument& prepared, bool& withinBudget) {
  bool changed = false;
  std::vector<long> imageMap;
  if (document.contains("images") && document["images"].is_array()) {
    const DistinctImages distinct = distinctImages(document["images"], buffers);
    PixelBudget budget(pixelLimit);
    std::vector<std::optional<GlbDecodedImage>> images = decodeImages(distinct.sources, glb, budget, check);
    if (budget.exceeded) {
      withinBudget = false;
      return false;
    }
    json kept = json::array();
    for (size_t i = 0; i < distinct.ofEntry.size(); ++i) {
      const long source = distinct.ofEntry[i];
      if (source >= 0 && images[static_cast<size_t>(source)]) {
        imageMap.push_back(static_cast<long>(kept.size()));
        json image = document["images"][i];
        // The loader would read a URI before the view the check read.
        if (image.contains("bufferView") && image.erase("uri") != 0) changed = true;
        kept.push_back(std::move(image));
      } else {
        imageMap.push_back(-1);
        ++prepared.droppedImages;
      }
    }
    for (std::optional<GlbDecodedImage>& image : images) {
      if (image) prepared.images.push_back(std::move(*image));
    }
    if (prepared.droppedImages != 0 || changed) {
      document["images"] = std::move(kept);
      changed = true;
    }
  }
  if (!document.contains("textures") || !document["textures"].is_array()) return changed;
  std::vector<long> textureMap;
  json kept = json::array();
  for (json texture : document["textures"]) {
    if (texture.is_object() && texture.contains("extensions") && texture["extensions"].is_object()) {
      for (std::string_view name : kImageExtensions) {
        if (texture["extensions"].erase(std::string(name)) != 0) changed = true;
      }
    }
    const auto source = whole(texture, "source");
    if (!source || *source >= imageMap.size() || imageMap[*source] < 0) {
      textureMap.push_back(-1);
      changed = true;
      continue;
    }
    texture["source"] = imageMap[*source];
    textureMap.push_back(static_cast<long>(kept.size()));
    kept.push_back(std::move(texture));
  }
  document["textures"] = std::move(kept);
  if (document.contains("materials")) remapTextureReferences(document["materials"], textureMap);
  return changed;
}

// Texture references to a coordinate set past 7 (or to one that is no whole number) go: gltfio
// 1.9 keeps eight sets per material in an array on the stack and writes past it for them. It
// draws two sets at most, so such a texture never showed.
size_t dropFarTextureSets(json& node) {
  size_t dropped = 0;
  if (node.is_array()) {
    for (json& element : node) dropped += dropFarTextureSets(element);
    return dropped;
  }
  if (!node.is_object()) return 0;
  for (auto entry = node.begin(); entry != node.end();) {
    if (endsWith(entry.key(), "Texture") && entry->is_object() && entry->contains("texCoord")) {
      const json& set = (*entry)["texCoord"];
      if (!set.is_number_unsigned() || set.get<uint64_t>() >= kGlbTextureSets) {
        entry = node.erase(entry);
        ++dropped;
        continue;
      }
    }
    dropped += dropFarTextureSets(*entry);
    ++entry;
  }
  return dropped;
}

// A document without scenes gets one holding every node that is no other node's child: gltfio
// 1.9 follows a null scene otherwise.
bool addDefaultScene(json& document) {
  if (document.contains("scenes") && !(document["scenes"].is_array() && document["scenes"].empty())) return false;
  const json* nodes = document.contains("nodes") && document["nodes"].is_array() ? &document["nodes"] : nullptr;
  std::vector<bool> child(nodes != nullptr ? nodes->size() : 0, false);
  for (size_t i = 0; i < child.size(); ++i) {
    const json& node = (*nodes)[i];
    if (!node.is_object() || !node.contains("children") || !node["children"].is_array()) continue;
    for (const json& index : node["children"]) {
      if (index.is_number_unsigned() && index.get<uint64_t>() < child.size()) child[index.get<uint64_t>()] = true;
    }
  }
  json roots = json::array();
  for (size_t i = 0; i < child.size(); ++i) {
    if (!child[i]) roots.push_back(i);
  }
  json scene = json::object();
  if (!roots.empty()) scene["nodes"] = std::move(roots);
  document["scenes"] = json::array({std::move(scene)});
  document["scene"] = uint64_t{0};
  return true;
}

// The GLB of the changed document: a grown BIN chunk gets the header and JSON put in front of it
// in place (it was reserved with room to spare), any other is copied after them.
std::vector<uint8_t> buildGlb(const std::string& text, GlbBuffers& buffers, const Chunks& chunks) {
  std::string jsonText = text;
  while (jsonText.size() % 4 != 0) jsonText.push_back(' ');
  const std::span<const uint8_t> bin = buffers.bin();
  const bool binChunk = !bin.empty() || !chunks.rest.empty();
  std::vector<uint8_t> front;
  const size_t frontSize = kHeaderSize + kChunkHeaderSize * 2 + jsonText.size();
  front.reserve(frontSize + (buffers.grown() ? 0 : bin.size() + chunks.rest.size()));
  appendU32(front, kMagic);
  appendU32(front, 2);
  appendU32(front, 0);  // total, below
  appendU32(front, static_cast<uint32_t>(jsonText.size()));
  appendU32(front, kJsonChunk);
  front.insert(front.end(), jsonText.begin(), jsonText.end());
  if (binChunk) {
    appendU32(front, static_cast<uint32_t>(bin.size()));
    appendU32(front, kBinChunk);
  }
  std::vector<uint8_t> out;
  if (buffers.grown()) {
    out = buffers.takeGrownBin();
    out.reserve(front.size() + out.size() + chunks.rest.size());
    out.insert(out.begin(), front.begin(), front.end());
  } else {
    out = std::move(front);
    out.insert(out.end(), bin.begin(), bin.end());
  }
  if (binChunk) out.insert(out.end(), chunks.rest.begin(), chunks.rest.end());
  const auto total = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(total >> (8 * i));
  return out;
}

// The JSON chunk as the checks read it, and whether the loader reads its text the same way.
struct ParsedJson {
  json document;
  bool readAsWritten = false;
};

// Entries of every object in the document, counted without recursion.
size_t objectEntries(const json& document) {
  size_t entries = 0;
  std::vector<const json*> pending{&document};
  while (!pending.empty()) {
    const json& at = *pending.back();
    pending.pop_back();
    if (!at.is_structured()) continue;
    if (at.is_object()) entries += at.size();
    for (const json& element : at) pending.push_back(&element);
  }
  return entries;
}

// Keys in JSON text without escapes: strings followed by a colon.
size_t keysWritten(std::string_view text) {
  size_t keys = 0;
  for (size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1)) {
    at = text.find('"', at + 1);  // the string's end (there are no escapes)
    if (at == std::string_view::npos) break;
    const size_t next = text.find_first_not_of(" \t\r\n", at + 1);
    if (next != std::string_view::npos && text[next] == ':') ++keys;
  }
  return keys;
}

// Text that is not UTF-8 is read with its bad bytes replaced (gltfio itself takes it as it is).
// The loader reads the text as the checks do when it holds no escape (it compares keys and
// strings as written), no key twice in an object (the checks keep the last) and starts with the
// object.
ParsedJson parseJson(std::span<const uint8_t> text) {
  const auto* chars = reinterpret_cast<const gchar*>(text.data());
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  ParsedJson parsed;
  if (!g_utf8_validate(chars, static_cast<gssize>(text.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(chars, static_cast<gssize>(text.size()));
    parsed.document = json::parse(std::string_view(valid), nullptr, false);
    g_free(valid);
    return parsed;
  }
  parsed.document = json::parse(view, nullptr, false);
  const size_t start = view.find_first_not_of(" \t\r\n");
  parsed.readAsWritten = !parsed.document.is_discarded() && start != std::string_view::npos && view[start] == '{' &&
                         view.find('\\') == std::string_view::npos &&
                         keysWritten(view) == objectEntries(parsed.document);
  return parsed;
}

}  // namespace

namespace {
std::optional<GlbDocument> prepareChecked(std::span<const uint8_t> bytes, bool copyWhenUnchanged, GlbImageCheck images);
}  // namespace

uint64_t glbPixelLimit(uint64_t glbSize) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  constexpr uint64_t kMost = 1024 * kMiB;
  return glbSize >= kMost / 32 ? kMost : std::min(kMost, 32 * glbSize + 64 * kMiB);
}

void refuseGlb(const std::string& reason) { platform::printLine("[GLB] model refused: " + reason); }

std::optional<GlbDocument> prepareGlb(std::span<const uint8_t> bytes, bool copyWhenUnchanged, GlbImageCheck images) {
  try {
    return prepareChecked(bytes, copyWhenUnchanged, images);
  } catch (const nlohmann::json::exception& error) {
    // A value of a kind no check foresaw: the loader is not given what was not checked.
    refuseGlb(std::string("its JSON holds a value of the wrong kind (") + error.what() + ")");
    return std::nullopt;
  }
}

namespace {

std::optional<GlbDocument> prepareChecked(std::span<const uint8_t> bytes, bool copyWhenUnchanged, GlbImageCheck images) {
  const std::optional<Chunks> chunks = splitGlb(bytes);
  if (!chunks) {
    refuseGlb("not a GLB 2.0 file");
    return std::nullopt;
  }
  const std::string_view jsonText(reinterpret_cast<const char*>(chunks->json.data()), chunks->json.size());
  if (!platform::jsonNestingWithin(jsonText, kGlbNestingLimit)) {
    refuseGlb("JSON nests deeper than " + std::to_string(kGlbNestingLimit) + " levels");
    return std::nullopt;
  }
  ParsedJson parsed = parseJson(chunks->json);
  json& document = parsed.document;
  if (document.is_discarded() || !document.is_object()) {
    refuseGlb("its JSON chunk holds no JSON object");
    return std::nullopt;
  }
  if (!buffersInside(document)) {
    refuseGlb("a buffer names data outside the GLB");
    return std::nullopt;
  }
  GlbBuffers buffers(document, chunks->bin, glbAddedLimit(readU32(bytes.data() + 8)));
  if (const std::optional<std::string> fault = glbRangeFault(document, buffers)) {
    refuseGlb(*fault);
    return std::nullopt;
  }
  GlbDocument prepared;
  bool withinBudget = true;
  const uint64_t pixelLimit = glbPixelLimit(readU32(bytes.data() + 8));
  bool changed = dropUndecodableImages(document, buffers, bytes, pixelLimit, images, prepared, withinBudget);
  if (!withinBudget) {
    refuseGlb("its images decode to more than " + std::to_string(pixelLimit >> 20) + " MiB of pixels");
    return std::nullopt;
  }
  const size_t requiredBefore = document.value("extensionsRequired", json::array()).size();
  const size_t usedBefore = document.value("extensionsUsed", json::array()).size();
  dropExtensionNames(document, "extensionsRequired");
  dropExtensionNames(document, "extensionsUsed");
  changed = changed || document.value("extensionsRequired", json::array()).size() != requiredBefore ||
            document.value("extensionsUsed", json::array()).size() != usedBefore;
  if (document.contains("materials")) prepared.droppedTextureSets = dropFarTextureSets(document["materials"]);
  changed = addDefaultScene(document) || prepared.droppedTextureSets != 0 || changed;
  if (const std::optional<std::string> fault = repairGeometry(document, buffers, changed, prepared.droppedPrimitives)) {
    refuseGlb(*fault);
    return std::nullopt;
  }
  if (const std::optional<std::string> fault = glbEngineNeeds(document, prepared.needs)) {
    refuseGlb(*fault);
    return std::nullopt;
  }
  if (!changed && parsed.readAsWritten) {
    prepared.asGiven = readU32(bytes.data() + 8);
    if (copyWhenUnchanged) prepared.bytes.assign(bytes.begin(), bytes.begin() + prepared.asGiven);
    return prepared;
  }
  // Written out again as the checks read it: keys and strings spelled plainly (escaped only where
  // JSON requires it), each key once, UTF-8.
  const std::string text = document.dump();
  prepared.bytes = buildGlb(text, buffers, *chunks);
  return prepared;
}

}  // namespace

}  // namespace creator3d
