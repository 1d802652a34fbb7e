#include "glb_image_handover.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace creator3d {
namespace {

using Load = unsigned char* (*)(const unsigned char*, int, int*, int*, int*, int);
using Info = int (*)(const unsigned char*, int, int*, int*, int*);

struct Offered {
  std::mutex lock;
  std::vector<GlbDecodedImage>* images = nullptr;  // the live handover's, or null
  std::atomic<bool> active{false};
  GlbLoaderDecodes decodes;
};

Offered& offered() {
  static auto* state = new Offered();
  return *state;
}

// stb_image as the rest of the process would reach it without this file.
template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The pixels of an offered image equal to these bytes, or null. The size gltfio gave the texture
// comes from its own reading of the header, so an image whose header reads otherwise there stays
// with the loader.
unsigned char* takeOffered(const unsigned char* bytes, int length, int* x, int* y, int* comp, int channels) {
  Offered& state = offered();
  if (!state.active.load(std::memory_order_acquire) || bytes == nullptr || length <= 0 || channels != 4) {
    return nullptr;
  }
  static const Info info = next<Info>("stbi_info_from_memory");
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.images == nullptr) return nullptr;
  for (GlbDecodedImage& image : *state.images) {
    platform::image::DecodedRGBA& decoded = image.pixels;
    if (!decoded.pixels || image.encoded.size() != static_cast<size_t>(length) ||
        std::memcmp(image.encoded.data(), bytes, image.encoded.size()) != 0) {
      continue;
    }
    int width = 0, height = 0, fileChannels = 0;
    if (info == nullptr || info(bytes, length, &width, &height, &fileChannels) == 0 || width != decoded.width ||
        height != decoded.height) {
      return nullptr;
    }
    if (x != nullptr) *x = decoded.width;
    if (y != nullptr) *y = decoded.height;
    if (comp != nullptr) *comp = decoded.channels;
    ++state.decodes.handedOver;
    return decoded.pixels.release();
  }
  return nullptr;
}

}  // namespace

GlbImageHandover::GlbImageHandover(std::vector<GlbDecodedImage> images) {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  state.images = new std::vector<GlbDecodedImage>(std::move(images));
  state.active.store(!state.images->empty(), std::memory_order_release);
}

GlbImageHandover::~GlbImageHandover() {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  state.active.store(false, std::memory_order_release);
  delete state.images;
  state.images = nullptr;
}

GlbLoaderDecodes glbLoaderDecodes() {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.decodes;
}

}  // namespace creator3d

// gltfio's decoder entry (see the header). Exported from the executable by the link option that
// vantrel_engine3d carries.
extern "C" __attribute__((visibility("default"))) unsigned char* stbi_load_from_memory(
    const unsigned char* buffer, int len, int* x, int* y, int* comp, int req_comp);

unsigned char* stbi_load_from_memory(const unsigned char* buffer, int len, int* x, int* y, int* comp, int req_comp) {
  if (unsigned char* pixels = creator3d::takeOffered(buffer, len, x, y, comp, req_comp)) return pixels;
  static const creator3d::Load load = creator3d::next<creator3d::Load>("stbi_load_from_memory");
  if (load == nullptr) return nullptr;
  {
    creator3d::Offered& state = creator3d::offered();
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.decodes.decodedByLoader;
  }
  return load(buffer, len, x, y, comp, req_comp);
}
