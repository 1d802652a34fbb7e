// The chunk container of a compiled material: chunks of (64-bit type, 32-bit size, data), little
// endian, one after the other up to the last byte. Filament 1.9 trusts the contents of several
// chunks (counts, enums, string ends, shader line indexes) and crashes or aborts on bad ones, so
// those are decoded here, with bounds checks, before Filament sees the package.
#include "material_package.h"

#include <backend/DriverEnums.h>
#include <backend/TargetBufferInfo.h>
#include <filament/MaterialChunkType.h>
#include <filament/MaterialEnums.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace creator3d {
namespace {

constexpr size_t kChunkHeader = sizeof(uint64_t) + sizeof(uint32_t);

template <typename T>
T readLittle(const uint8_t* at) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(at[i]) << (8 * i);
  return value;
}

struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

using Chunks = std::map<uint64_t, Span>;

// Reads one chunk front to back; every read past the end fails and leaves the reader failed.
class ChunkReader {
 public:
  explicit ChunkReader(Span span) : start_(span.data), at_(span.data), end_(span.data + span.size) {}

  template <typename T>
  bool read(T& value) {
    if (!ok_ || static_cast<size_t>(end_ - at_) < sizeof(T)) return ok_ = false;
    value = readLittle<T>(at_);
    at_ += sizeof(T);
    return true;
  }
  // A string that ends with a NUL inside the chunk.
  bool read(std::string_view& text) {
    if (!ok_) return false;
    const void* nul = std::memchr(at_, 0, static_cast<size_t>(end_ - at_));
    if (nul == nullptr) return ok_ = false;
    text = std::string_view(reinterpret_cast<const char*>(at_), static_cast<const uint8_t*>(nul) - at_);
    at_ = static_cast<const uint8_t*>(nul) + 1;
    return true;
  }
  bool seek(size_t offset) {
    if (!ok_ || offset > static_cast<size_t>(end_ - start_)) return ok_ = false;
    at_ = start_ + offset;
    return true;
  }
  size_t offset() const { return static_cast<size_t>(at_ - start_); }
  size_t left() const { return static_cast<size_t>(end_ - at_); }
  bool atEnd() const { return ok_ && at_ == end_; }

 private:
  const uint8_t* start_;
  const uint8_t* at_;
  const uint8_t* end_;
  bool ok_ = true;
};

struct Required {
  filamat::ChunkType type;
  const char* name;
};

// What Filament's material parser reads without checking that it is there.
constexpr Required kRequired[] = {
    {filamat::MaterialVersion, "version"},
    {filamat::MaterialName, "name"},
    {filamat::MaterialUib, "uniform block"},
    {filamat::MaterialSib, "sampler block"},
    {filamat::MaterialSubpass, "subpass block"},
    {filamat::MaterialShaderModels, "shader models"},
    {filamat::MaterialGlsl, "GLSL shaders"},
    {filamat::DictionaryText, "shader text dictionary"},
};

// A chunk holding one value: its exact size and, for enums and flags, the largest value Filament
// has a case for (a switch over an unknown value is undefined behaviour in Filament).
struct Simple {
  filamat::ChunkType type;
  uint32_t size;
  uint32_t largest;
  const char* name;
};

constexpr uint32_t kAny = UINT32_MAX;
constexpr uint32_t kFlag = 1;
constexpr uint32_t largestOf(auto last) { return static_cast<uint32_t>(last); }

const Simple kSimple[] = {
    {filamat::MaterialShaderModels, 4, kAny, "shader models"},
    {filamat::MaterialDomain, 1, largestOf(filament::MaterialDomain::POST_PROCESS), "domain"},
    {filamat::MaterialRefraction, 1, largestOf(filament::RefractionMode::SCREEN_SPACE), "refraction mode"},
    {filamat::MaterialRefractionType, 1, largestOf(filament::RefractionType::THIN), "refraction type"},
    {filamat::MaterialBlendingMode, 1, largestOf(filament::BlendingMode::SCREEN), "blending mode"},
    {filamat::MaterialTransparencyMode, 1, largestOf(filament::TransparencyMode::TWO_PASSES_TWO_SIDES),
     "transparency mode"},
    {filamat::MaterialCullingMode, 1, largestOf(filament::backend::CullingMode::FRONT_AND_BACK), "culling mode"},
    {filamat::MaterialShading, 1, largestOf(filament::Shading::SPECULAR_GLOSSINESS), "shading"},
    {filamat::MaterialVertexDomain, 1, largestOf(filament::VertexDomain::DEVICE), "vertex domain"},
    {filamat::MaterialInterpolation, 1, largestOf(filament::Interpolation::FLAT), "interpolation"},
    {filamat::MaterialDoubleSidedSet, 1, kFlag, "double-sided set"},
    {filamat::MaterialDoubleSided, 1, kFlag, "double-sided"},
    {filamat::MaterialDepthWriteSet, 1, kFlag, "depth write set"},
    {filamat::MaterialColorWrite, 1, kFlag, "color write"},
    {filamat::MaterialDepthWrite, 1, kFlag, "depth write"},
    {filamat::MaterialDepthTest, 1, kFlag, "depth test"},
    {filamat::MaterialShadowMultiplier, 1, kFlag, "shadow multiplier"},
    {filamat::MaterialClearCoatIorChange, 1, kFlag, "clear coat IOR change"},
    {filamat::MaterialSpecularAntiAliasing, 1, kFlag, "specular anti-aliasing"},
    {filamat::MaterialHasCustomDepthShader, 1, kFlag, "custom depth shader"},
    {filamat::MaterialRequiredAttributes, 4, (1u << filament::backend::MAX_VERTEX_ATTRIBUTE_COUNT) - 1,
     "required attributes"},
    {filamat::MaterialProperties, 8, kAny, "properties"},
    {filamat::MaterialMaskThreshold, 4, kAny, "mask threshold"},
    {filamat::MaterialSpecularAntiAliasingVariance, 4, kAny, "specular anti-aliasing variance"},
    {filamat::MaterialSpecularAntiAliasingThreshold, 4, kAny, "specular anti-aliasing threshold"},
};

// The float chunks Filament hands to the default instance as uniforms.
constexpr filamat::ChunkType kFloats[] = {
    filamat::MaterialMaskThreshold,
    filamat::MaterialSpecularAntiAliasingVariance,
    filamat::MaterialSpecularAntiAliasingThreshold,
};

std::string checkSimpleChunks(const Chunks& chunks) {
  for (const Simple& simple : kSimple) {
    const auto found = chunks.find(simple.type);
    if (found == chunks.end()) continue;
    const Span span = found->second;
    if (span.size != simple.size) return "the " + std::string(simple.name) + " chunk has the wrong size";
    if (simple.size > 4 || simple.largest == kAny) continue;
    const uint32_t value = simple.size == 1 ? span.data[0] : readLittle<uint32_t>(span.data);
    if (value > simple.largest) return "the " + std::string(simple.name) + " value is out of range";
  }
  for (const filamat::ChunkType type : kFloats) {
    const auto found = chunks.find(type);
    if (found == chunks.end()) continue;
    float value = 0;
    std::memcpy(&value, found->second.data, sizeof value);
    if (!std::isfinite(value)) return "a material float is not finite";
  }
  return {};
}

uint8_t flagOf(const Chunks& chunks, filamat::ChunkType type) {
  const auto found = chunks.find(type);
  return found == chunks.end() ? 0 : found->second.data[0];
}

// Words (4 bytes) one uniform takes, as Filament lays out the block: arrays round each element
// to four words; the three words of padding cover the worst alignment.
constexpr uint64_t kStrides[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 12, 16};
static_assert(std::size(kStrides) == largestOf(filament::backend::UniformType::MAT4) + 1);

// Filament keeps uniform offsets in 16 bits of words; 16 KiB is also the smallest block size an
// OpenGL implementation must accept.
constexpr uint64_t kMostUniformWords = 16 * 1024 / 4;
constexpr uint64_t kLargestPrecision = largestOf(filament::backend::Precision::DEFAULT);

std::string checkUniformBlock(Span span, std::set<std::string_view>& names) {
  ChunkReader reader(span);
  std::string_view blockName;
  uint64_t count = 0;
  if (!reader.read(blockName) || !reader.read(count)) return "the uniform block is cut off";
  // Each uniform is at least a NUL, a size, a type and a precision.
  if (count > reader.left() / (1 + 8 + 1 + 1)) return "the uniform block counts more uniforms than it holds";
  uint64_t words = 0;
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view name;
    uint64_t arraySize = 0;
    uint8_t type = 0;
    uint8_t precision = 0;
    if (!reader.read(name) || !reader.read(arraySize) || !reader.read(type) || !reader.read(precision)) {
      return "the uniform block is cut off";
    }
    if (type >= std::size(kStrides)) return "a uniform has an unknown type";
    if (precision > kLargestPrecision) return "a uniform has an unknown precision";
    if (arraySize == 0 || arraySize > kMostUniformWords) return "a uniform has a bad array size";
    if (!names.insert(name).second) return "a uniform is named twice";
    const uint64_t stride = arraySize > 1 ? (kStrides[type] + 3) / 4 * 4 : kStrides[type];
    words += 3 + stride * arraySize;
    if (words > kMostUniformWords) return "the uniform block is too large";
  }
  if (!reader.atEnd()) return "the uniform block has bytes after its last uniform";
  return {};
}

std::string checkSamplerBlock(Span span) {
  ChunkReader reader(span);
  std::string_view blockName;
  uint64_t count = 0;
  if (!reader.read(blockName) || !reader.read(count)) return "the sampler block is cut off";
  if (count > filament::backend::MAX_SAMPLER_COUNT) return "the sampler block has too many samplers";
  std::set<std::string_view> names;
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view name;
    uint8_t type = 0;
    uint8_t format = 0;
    uint8_t precision = 0;
    uint8_t multisample = 0;
    if (!reader.read(name) || !reader.read(type) || !reader.read(format) || !reader.read(precision) ||
        !reader.read(multisample)) {
      return "the sampler block is cut off";
    }
    if (type > largestOf(filament::backend::SamplerType::SAMPLER_3D)) return "a sampler has an unknown type";
    if (format > largestOf(filament::backend::SamplerFormat::SHADOW)) return "a sampler has an unknown format";
    if (precision > kLargestPrecision) return "a sampler has an unknown precision";
    if (multisample > kFlag) return "a sampler has a bad multisample flag";
    if (!names.insert(name).second) return "a sampler is named twice";
  }
  if (!reader.atEnd()) return "the sampler block has bytes after its last sampler";
  return {};
}

// Filament 1.9 keeps at most one subpass input.
std::string checkSubpassBlock(Span span) {
  ChunkReader reader(span);
  std::string_view blockName;
  uint64_t count = 0;
  if (!reader.read(blockName) || !reader.read(count)) return "the subpass block is cut off";
  if (count > 1) return "the subpass block has more than one subpass";
  if (count == 1) {
    std::string_view name;
    uint8_t type = 0;
    uint8_t format = 0;
    uint8_t precision = 0;
    uint8_t attachment = 0;
    uint8_t binding = 0;
    if (!reader.read(name) || !reader.read(type) || !reader.read(format) || !reader.read(precision) ||
        !reader.read(attachment) || !reader.read(binding)) {
      return "the subpass block is cut off";
    }
    if (type > largestOf(filament::backend::SubpassType::SUBPASS_INPUT) ||
        format > largestOf(filament::backend::SamplerFormat::SHADOW) || precision > kLargestPrecision ||
        attachment >= filament::backend::MRT::MAX_SUPPORTED_RENDER_TARGET_COUNT ||
        binding >= filament::backend::MAX_SAMPLER_COUNT) {
      return "the subpass has a value out of range";
    }
  }
  if (!reader.atEnd()) return "the subpass block has bytes after its subpass";
  return {};
}

// The uniforms Filament sets on every material's default instance when a flag asks for them; a
// missing one ends the process.
std::string checkImpliedUniforms(const Chunks& chunks, const std::set<std::string_view>& uniforms) {
  std::vector<std::string_view> needed;
  if (flagOf(chunks, filamat::MaterialBlendingMode) == largestOf(filament::BlendingMode::MASKED)) {
    needed.push_back("_maskThreshold");
  }
  if (flagOf(chunks, filamat::MaterialDoubleSidedSet) != 0) needed.push_back("_doubleSided");
  if (flagOf(chunks, filamat::MaterialSpecularAntiAliasing) != 0) {
    needed.push_back("_specularAntiAliasingVariance");
    needed.push_back("_specularAntiAliasingThreshold");
  }
  for (const std::string_view name : needed) {
    if (!uniforms.contains(name)) return "no uniform " + std::string(name) + " for the material's flags";
  }
  return {};
}

// The dictionary: a count, then that many NUL-terminated lines filling the chunk. Returns the
// line lengths (each with its line break), empty with `problem` set when it is bad.
std::vector<uint32_t> readDictionary(Span span, std::string& problem) {
  ChunkReader reader(span);
  uint32_t count = 0;
  if (!reader.read(count) || count > reader.left()) {
    problem = "the shader text dictionary counts more lines than it holds";
    return {};
  }
  std::vector<uint32_t> lengths;
  lengths.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view line;
    if (!reader.read(line)) {
      problem = "a shader text line is not terminated";
      return {};
    }
    lengths.push_back(static_cast<uint32_t>(line.size() + 1));
  }
  if (!reader.atEnd()) problem = "the shader text dictionary has bytes after its last line";
  return lengths;
}

// The variant bits of Filament 1.9's surface shaders.
constexpr uint8_t kDirectionalVariant = 0x01;
constexpr uint8_t kDynamicVariant = 0x02;
constexpr uint8_t kShadowReceiverVariant = 0x04;
constexpr uint8_t kSkinningVariant = 0x08;
constexpr uint8_t kDepthVariant = 0x10;
constexpr uint8_t kFogVariant = 0x20;
constexpr uint8_t kVsmVariant = 0x40;
constexpr uint8_t kVariantCount = 0x80;
constexpr uint8_t kLightVariants = kDirectionalVariant | kDynamicVariant;

// Whether matc 1.9 ever writes this (variant, stage) for a surface material: skinning is
// vertex-only and fog fragment-only, depth shaders carry only skinning and VSM, shadows need a
// light, VSM needs shadows or depth (and depth on the vertex side), unlit materials without a
// shadow multiplier carry no lighting bits. A key matc never writes stands for one Filament will
// ask for and not find.
bool surfaceVariantFits(uint8_t variant, uint8_t stage, bool lit) {
  const bool vertex = stage == 0;
  if (vertex ? (variant & kFogVariant) != 0 : (variant & kSkinningVariant) != 0) return false;
  if ((variant & kDepthVariant) != 0 && (variant & ~(kDepthVariant | kSkinningVariant | kVsmVariant)) != 0) {
    return false;
  }
  if ((variant & kShadowReceiverVariant) != 0 && (variant & kLightVariants) == 0) return false;
  if ((variant & kVsmVariant) != 0) {
    if ((variant & (kShadowReceiverVariant | kDepthVariant)) == 0) return false;
    if (vertex && (variant & kDepthVariant) == 0) return false;
  }
  return lit || (variant & (kLightVariants | kShadowReceiverVariant)) == 0;
}

// The GLSL chunk: an index of (shader model, variant, stage, offset) entries, then the shader
// bodies it points to, each a text size and that many dictionary line numbers. Filament reads a
// body only when it first draws with it, without bounds checks; so every body is read here.
struct ShaderKinds {
  uint32_t models = 0;   // bit per shader model
  bool surface = true;   // not a post-processing material
  bool lit = true;       // lit, or unlit with a shadow multiplier
};

std::string checkShaders(Span span, const ShaderKinds& kinds, const std::vector<uint32_t>& lines) {
  ChunkReader reader(span);
  uint64_t count = 0;
  if (!reader.read(count) || count == 0 || count > reader.left() / 7) return "the shader index is bad";
  struct Entry {
    uint8_t model, variant, stage;
    uint32_t offset;
  };
  std::vector<Entry> entries(count);
  std::set<uint32_t> modelsSeen;
  bool anyLit = false;
  for (Entry& entry : entries) {
    reader.read(entry.model);
    reader.read(entry.variant);
    reader.read(entry.stage);
    reader.read(entry.offset);
    if (entry.model >= filament::backend::SHADER_MODEL_COUNT || (kinds.models & (1u << entry.model)) == 0) {
      return "a shader is for a shader model the material does not list";
    }
    if (entry.variant >= kVariantCount || entry.stage > 1) return "a shader has a bad variant or stage";
    if (kinds.surface && !surfaceVariantFits(entry.variant, entry.stage, kinds.lit)) {
      return "a shader has a variant matc never writes";
    }
    modelsSeen.insert(entry.model);
    anyLit = anyLit || (entry.variant & kLightVariants) != 0;
  }
  // Filament draws a lit material in light with its lit variants: without any, the package is not
  // what its shading chunk says.
  if (kinds.surface && kinds.lit && !anyLit) return "a lit material has no lit shaders";
  // Entries come grouped by shader model, each group in rising (variant, stage) order; a changed
  // key breaks the order and would leave a variant Filament asks for without its shader.
  std::set<uint8_t> groupsClosed;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (i > 0 && entries[i - 1].model == entry.model) {
      const Entry& before = entries[i - 1];
      if (std::pair(before.variant, before.stage) >= std::pair(entry.variant, entry.stage)) {
        return "the shader index is out of order";
      }
    } else if (!groupsClosed.insert(entry.model).second) {
      return "the shader index is out of order";
    }
  }
  if (modelsSeen.size() != static_cast<size_t>(std::popcount(kinds.models))) {
    return "a listed shader model has no shaders";
  }
  // The bodies, shared between entries, must tile the rest of the chunk.
  const size_t indexEnd = reader.offset();
  std::map<uint32_t, size_t> ends;
  for (const Entry& entry : entries) {
    if (ends.contains(entry.offset)) continue;
    ChunkReader body(span);
    uint32_t textSize = 0;
    uint32_t lineCount = 0;
    if (entry.offset < indexEnd || !body.seek(entry.offset) || !body.read(textSize) || !body.read(lineCount) ||
        lineCount > body.left() / 2) {
      return "a shader lies outside its chunk";
    }
    uint64_t size = 1;  // the text's terminating NUL
    for (uint32_t i = 0; i < lineCount; ++i) {
      uint16_t line = 0;
      body.read(line);
      if (line >= lines.size()) return "a shader names a text line the dictionary lacks";
      size += lines[line];
    }
    if (size != textSize) return "a shader's text size does not match its lines";
    ends[entry.offset] = body.offset();
  }
  size_t next = indexEnd;
  for (const auto& [offset, end] : ends) {
    if (offset != next) return "the shaders do not fill their chunk";
    next = end;
  }
  if (next != span.size) return "the shaders do not fill their chunk";
  return {};
}

std::string checkContents(const Chunks& chunks) {
  std::string problem = checkSimpleChunks(chunks);
  if (!problem.empty()) return problem;
  std::string_view name;
  if (!ChunkReader(chunks.at(filamat::MaterialName)).read(name)) return "the material name is not terminated";
  std::set<std::string_view> uniforms;
  problem = checkUniformBlock(chunks.at(filamat::MaterialUib), uniforms);
  if (problem.empty()) problem = checkImpliedUniforms(chunks, uniforms);
  if (problem.empty()) problem = checkSamplerBlock(chunks.at(filamat::MaterialSib));
  if (problem.empty()) problem = checkSubpassBlock(chunks.at(filamat::MaterialSubpass));
  if (!problem.empty()) return problem;
  const std::vector<uint32_t> lines = readDictionary(chunks.at(filamat::DictionaryText), problem);
  if (!problem.empty()) return problem;
  ShaderKinds kinds;
  kinds.models = readLittle<uint32_t>(chunks.at(filamat::MaterialShaderModels).data);
  kinds.surface = flagOf(chunks, filamat::MaterialDomain) == largestOf(filament::MaterialDomain::SURFACE);
  kinds.lit = !chunks.contains(filamat::MaterialShading) ||
              flagOf(chunks, filamat::MaterialShading) != largestOf(filament::Shading::UNLIT) ||
              flagOf(chunks, filamat::MaterialShadowMultiplier) != 0;
  return checkShaders(chunks.at(filamat::MaterialGlsl), kinds, lines);
}

}  // namespace

std::string checkMaterialPackage(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return "no bytes";
  Chunks chunks;
  size_t at = 0;
  while (at < size) {
    if (size - at < kChunkHeader) return "a chunk header is cut off";
    const uint64_t type = readLittle<uint64_t>(bytes + at);
    const uint32_t length = readLittle<uint32_t>(bytes + at + sizeof(uint64_t));
    at += kChunkHeader;
    if (length > size - at) return "a chunk runs past the end";
    if (!chunks.emplace(type, Span{bytes + at, length}).second) return "a chunk appears twice";
    at += length;
  }
  for (const Required& required : kRequired) {
    if (!chunks.contains(required.type)) return std::string("no ") + required.name + " chunk";
  }
  const Span versionChunk = chunks.at(filamat::MaterialVersion);
  if (versionChunk.size != sizeof(uint32_t)) return "the version chunk has the wrong size";
  const uint32_t version = readLittle<uint32_t>(versionChunk.data);
  if (version != kMaterialVersion) {
    return "material version " + std::to_string(version) + ", expected " + std::to_string(kMaterialVersion);
  }
  return checkContents(chunks);
}

}  // namespace creator3d
