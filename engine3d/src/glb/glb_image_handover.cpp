#include "glb_image_handover.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

namespace creator3d {
namespace {

using Load = unsigned char* (*)(const unsigned char*, int, int*, int*, int*, int);
using Info = int (*)(const unsigned char*, int, int*, int*, int*);

struct Offered {
  std::mutex lock;
  std::vector<GlbDecodedImage>* images = nullptr;  // the live handover's, or null
  std::atomic<bool> active{false};
  bool decodeFailed = false;  // by the live handover's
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

// Blank pixels of the size the loader made the texture, for an image decoded when asked that did
// not decode there: a failed decode would leave the asset broken, and this load is not kept.
// Called with the lock held.
template <typename Answer>
unsigned char* blank(Offered& state, int width, int height, int fileChannels, const Answer& answer) {
  state.decodeFailed = true;
  answer(width, height, fileChannels);
  return static_cast<unsigned char*>(std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 4));
}

// The pixels of an offered image equal to these bytes, or null. The size gltfio gave the texture
// comes from its own reading of the header, so an image whose header reads otherwise there stays
// with the loader. An image offered undecoded is decoded here, in the loader's job and outside
// the lock, so that the loader's jobs decode their images side by side.
unsigned char* takeOffered(const unsigned char* bytes, int length, int* x, int* y, int* comp, int channels) {
  Offered& state = offered();
  if (!state.active.load(std::memory_order_acquire) || bytes == nullptr || length <= 0 || channels != 4) {
    return nullptr;
  }
  static const Info info = next<Info>("stbi_info_from_memory");
  const auto answer = [x, y, comp](int width, int height, int fileChannels) {
    if (x != nullptr) *x = width;
    if (y != nullptr) *y = height;
    if (comp != nullptr) *comp = fileChannels;
  };
  const GlbDecodedImage* asked = nullptr;
  int fileChannels = 0;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.images == nullptr) return nullptr;
    for (GlbDecodedImage& image : *state.images) {
      platform::image::DecodedRGBA& decoded = image.pixels;
      // The loader reads the bytes the check read, or a copy of them.
      if ((!decoded.pixels && !image.decodeWhenAsked) || image.encoded.size() != static_cast<size_t>(length) ||
          (image.encoded.data() != bytes && std::memcmp(image.encoded.data(), bytes, image.encoded.size()) != 0)) {
        continue;
      }
      int width = 0, height = 0;
      if (info == nullptr || info(bytes, length, &width, &height, &fileChannels) == 0 || width != decoded.width ||
          height != decoded.height) {
        // Unchecked pixels never reach the loader's decoder: this load is not kept.
        if (!image.decodeWhenAsked) return nullptr;
        if (width > 0 && height > 0) return blank(state, width, height, fileChannels, answer);
        state.decodeFailed = true;
        return nullptr;
      }
      if (decoded.pixels) {
        answer(decoded.width, decoded.height, decoded.channels);
        ++state.decodes.handedOver;
        return decoded.pixels.release();
      }
      image.decodeWhenAsked = false;  // decoded once, below
      asked = &image;
      break;
    }
  }
  if (asked == nullptr) return nullptr;
  const int width = asked->pixels.width, height = asked->pixels.height;
  std::optional<platform::image::DecodedRGBA> decoded;
  try {
    decoded = platform::image::decodeRGBA(asked->encoded, [width, height](int w, int h) { return w == width && h == height; });
  } catch (const std::bad_alloc&) {
    decoded.reset();
  }
  std::lock_guard<std::mutex> guard(state.lock);
  if (!decoded) return blank(state, width, height, fileChannels, answer);
  answer(decoded->width, decoded->height, decoded->channels);
  ++state.decodes.handedOver;
  return decoded->pixels.release();
}

}  // namespace

GlbImageHandover::GlbImageHandover(std::vector<GlbDecodedImage> images) {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  state.images = new std::vector<GlbDecodedImage>(std::move(images));
  state.decodeFailed = false;
  state.active.store(!state.images->empty(), std::memory_order_release);
}

GlbImageHandover::~GlbImageHandover() {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  state.active.store(false, std::memory_order_release);
  delete state.images;
  state.images = nullptr;
}

bool GlbImageHandover::decodeFailed() const {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.decodeFailed;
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
