#pragma once
// Compiled material packages with a few bytes changed inside one chunk, made from the real
// "test_params.filamat" (five uniforms, the sampler "sky", no subpass input, an unlit shader
// set): each change is one Filament 1.9 crashes or aborts on when it reads the package or first
// draws with it.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testing {

struct PackageChange {
  std::string what;
  std::string chunk;                                   // the chunk's name, like "MAT_UIB "
  std::function<size_t(std::string_view data)> where;  // where in the chunk's data to write
  std::vector<uint8_t> bytes;
  std::string reason;  // part of the refusal line
};

// Where the data of the named chunk starts, or npos.
inline size_t chunkData(const std::vector<uint8_t>& package, std::string_view name, size_t* size = nullptr) {
  const std::string tag(name.rbegin(), name.rend());  // stored little-endian
  size_t at = 0;
  while (at + 12 <= package.size()) {
    uint32_t length = 0;
    std::memcpy(&length, &package[at + 8], 4);
    if (std::memcmp(&package[at], tag.data(), 8) == 0) {
      if (size != nullptr) *size = length;
      return at + 12;
    }
    at += 12 + length;
  }
  return std::string_view::npos;
}

inline std::vector<uint8_t> changed(std::vector<uint8_t> package, const PackageChange& change) {
  size_t size = 0;
  const size_t start = chunkData(package, change.chunk, &size);
  if (start == std::string_view::npos) return {};
  const std::string_view data(reinterpret_cast<const char*>(package.data() + start), size);
  const size_t at = change.where(data);
  if (at + change.bytes.size() > size) return {};
  std::memcpy(package.data() + start + at, change.bytes.data(), change.bytes.size());
  return package;
}

// The position just after a NUL-terminated name in a block.
inline std::function<size_t(std::string_view)> after(std::string name) {
  return [name](std::string_view data) {
    return data.find(std::string_view(name.c_str(), name.size() + 1)) + name.size() + 1;
  };
}
inline std::function<size_t(std::string_view)> atOffset(size_t offset) {
  return [offset](std::string_view) { return offset; };
}
// A little-endian 32-bit value in the data.
inline uint32_t word(std::string_view data, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, data.data() + offset, 4);
  return value;
}
// The shader index of the GLSL chunk: a 64-bit count, then 7-byte entries (model, variant,
// stage, 32-bit offset of the shader body); a body is a text size, a line count and 16-bit lines.
constexpr size_t kFirstEntry = 8;
constexpr size_t kEntry = 7;
inline std::function<size_t(std::string_view)> firstBody(size_t plus) {
  return [plus](std::string_view data) { return word(data, kFirstEntry + 3) + plus; };
}

inline std::vector<PackageChange> paramsPackageChanges() {
  const size_t blockCount = std::string_view("MaterialParams").size() + 1;  // after the block name
  return {
      {"uniform count past the chunk", "MAT_UIB ", atOffset(blockCount + 7), {0x7F}, "counts more uniforms"},
      {"uniform type unknown",
       "MAT_UIB ",
       [](std::string_view d) { return after("tint")(d) + 8; },
       {0x7F},
       "unknown type"},
      {"uniform precision unknown",
       "MAT_UIB ",
       [](std::string_view d) { return after("tint")(d) + 9; },
       {0x7F},
       "unknown precision"},
      {"uniform array of none", "MAT_UIB ", after("tint"), {0}, "bad array size"},
      {"uniform array of millions",
       "MAT_UIB ",
       [](std::string_view d) { return after("tint")(d) + 3; },
       {0x01},
       "bad array size"},
      {"uniform block name not terminated", "MAT_UIB ", atOffset(blockCount - 1), {'x'}, "uniform"},
      {"uniform named twice",
       "MAT_UIB ",
       [](std::string_view d) { return d.find("shift"); },
       {'g', 'l', 'a', 'z', 'e'},
       "named twice"},
      {"specular anti-aliasing without its uniforms", "MAT_SPAA", atOffset(0), {1}, "_specularAntiAliasingVariance"},
      {"double-sided without its uniform", "MAT_DOSS", atOffset(0), {1}, "_doubleSided"},
      {"masked blending without its uniform", "MAT_BLEN", atOffset(0), {3}, "_maskThreshold"},
      {"unlit package marked lit", "MAT_SHAD", atOffset(0), {1}, "no lit shaders"},
      {"unlit package marked shadow-receiving", "MAT_SHML", atOffset(0), {1}, "no lit shaders"},
      {"blending mode unknown", "MAT_BLEN", atOffset(0), {0x7F}, "blending mode"},
      {"culling mode unknown", "MAT_CUMO", atOffset(0), {9}, "culling mode"},
      {"flag neither 0 nor 1", "MAT_DWRI", atOffset(0), {2}, "depth write"},
      {"variance not a number", "MAT_SVAR", atOffset(0), {0x00, 0x00, 0xC0, 0x7F}, "not finite"},
      {"sampler count past the chunk", "MAT_SIB ", atOffset(blockCount), {0x20}, "too many samplers"},
      {"sampler type unknown", "MAT_SIB ", after("sky"), {0x7F}, "unknown type"},
      {"sampler format unknown",
       "MAT_SIB ",
       [](std::string_view d) { return after("sky")(d) + 1; },
       {9},
       "unknown format"},
      {"sampler multisample flag 2",
       "MAT_SIB ",
       [](std::string_view d) { return after("sky")(d) + 3; },
       {2},
       "multisample"},
      {"two subpasses", "MAT_SUB ", atOffset(blockCount), {2}, "more than one subpass"},
      {"a subpass the block lacks", "MAT_SUB ", atOffset(blockCount), {1}, "subpass block is cut off"},
      {"dictionary counting billions of lines", "DIC_TEXT", atOffset(0), {0xFF, 0xFF, 0xFF, 0x7F}, "counts more lines"},
      {"dictionary line not terminated",
       "DIC_TEXT",
       [](std::string_view d) { return d.size() - 1; },
       {'x'},
       "not terminated"},
      {"shader count past the chunk", "MAT_GLSL", atOffset(4), {0x01}, "shader index is bad"},
      {"shader for an unlisted shader model", "MAT_GLSL", atOffset(kFirstEntry), {1}, "shader model"},
      {"fog variant of a vertex shader", "MAT_GLSL", atOffset(kFirstEntry + 1), {0x20}, "variant matc never writes"},
      // The index holds (2,0,0) (2,0,1) (2,8,0) (2,16,0) (2,16,1) (2,24,0) (2,32,1) ...: these two
      // keep it in order but name a variant an unlit material never has, in place of one it needs.
      {"depth fragment shader turned into a lit one",
       "MAT_GLSL",
       atOffset(kFirstEntry + 4 * kEntry + 1),
       {0x11},
       "variant matc never writes"},
      {"fog shader of an unlit material turned into a lit one",
       "MAT_GLSL",
       atOffset(kFirstEntry + 6 * kEntry + 1),
       {0x21},
       "variant matc never writes"},
      {"two shaders for one variant", "MAT_GLSL", atOffset(kFirstEntry + kEntry + 2), {0}, "out of order"},
      {"shader body past the chunk",
       "MAT_GLSL",
       atOffset(kFirstEntry + 3),
       {0xFF, 0xFF, 0x00, 0x00},
       "outside its chunk"},
      {"shader line the dictionary lacks", "MAT_GLSL", firstBody(8), {0xFF, 0xFF}, "dictionary lacks"},
      {"shader text size wrong", "MAT_GLSL", firstBody(0), {0x00, 0x00}, "text size"},
      {"shader line count past the chunk", "MAT_GLSL", firstBody(4 + 2), {0xFF}, "outside its chunk"},
  };
}

}  // namespace vantrel::testing
