#include "glb_image_handover.h"

#include "platform/print_line.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>

namespace creator3d {
namespace {

using Load = unsigned char* (*)(const unsigned char*, int, int*, int*, int*, int);
using Info = int (*)(const unsigned char*, int, int*, int*, int*);

struct Offered {
  std::mutex lock;
  std::vector<GlbDecodedImage>* images = nullptr;  // the live handover's, or null
  std::atomic<bool> active{false};
  bool decodeFailed = false;  // by the live handover's
  size_t unchecked = 0;       // images the live handover's loader asked for that it does not hold
  bool reportDrops = true;    // the live handover's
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

void answer(int* x, int* y, int* comp, int width, int height, int fileChannels) {
  if (x != nullptr) *x = width;
  if (y != nullptr) *y = height;
  if (comp != nullptr) *comp = fileChannels;
}

bool untaken(const GlbDecodedImage& image) { return image.pixels.pixels || image.decodeWhenAsked; }

// The offered image whose bytes these are (the bytes the check read, or a copy of them), one
// whose pixels the loader has not taken yet first (two images may hold equal bytes); or null.
// Called with the lock held.
GlbDecodedImage* offeredImage(Offered& state, const unsigned char* bytes, int length) {
  if (state.images == nullptr || bytes == nullptr || length <= 0) return nullptr;
  GlbDecodedImage* found = nullptr;
  for (GlbDecodedImage& image : *state.images) {
    if (image.encoded.size() != static_cast<size_t>(length)) continue;
    if (image.encoded.data() != bytes && std::memcmp(image.encoded.data(), bytes, image.encoded.size()) != 0) continue;
    if (untaken(image)) return &image;
    found = &image;
  }
  return found;
}

// The size of an offered image, as the check counted it: the loader makes its texture that size,
// whatever it would read in the header itself. Nothing without a live handover.
//
// Any other image is one the check did not count: bytes it never read (the loader's own copy of
// the model differs there, as where gltfio normalises skin weights lying over an image) or an
// image it did not see. It gets no size, so the loader makes no texture for it and never decodes
// it: the image is dropped, with its line when the handover goes.
std::optional<bool> headerOffered(const unsigned char* bytes, int length, int* x, int* y, int* comp) {
  Offered& state = offered();
  if (!state.active.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.images == nullptr) return std::nullopt;
  const GlbDecodedImage* image = offeredImage(state, bytes, length);
  if (image == nullptr) {
    ++state.unchecked;
    return false;
  }
  const platform::image::DecodedRGBA& size = image->pixels;
  // Read from the header only, the file's channels are not known: the loader asks for four.
  answer(x, y, comp, size.width, size.height, size.channels != 0 ? size.channels : 4);
  return true;
}

// Blank pixels of the counted size, for an image decoded when asked that did not decode there: a
// failed decode would leave the asset broken, and this load is not kept. Called with the lock held.
unsigned char* blank(Offered& state, const GlbDecodedImage& image, int* x, int* y, int* comp) {
  state.decodeFailed = true;
  answer(x, y, comp, image.pixels.width, image.pixels.height, 4);
  return static_cast<unsigned char*>(
      std::calloc(static_cast<size_t>(image.pixels.width) * static_cast<size_t>(image.pixels.height), 4));
}

struct Taken {
  bool handled = false;  // false: no handover lives, the call is stb_image's
  unsigned char* pixels = nullptr;
};

// The pixels of an offered image, at the size the check counted (the loader's texture has that
// size, from headerOffered). An image offered undecoded is decoded here, in the loader's job and
// outside the lock, so that the loader's jobs decode their images side by side. Any other image
// gets no pixels: while a handover lives, nothing reaches the loader's own decoder.
Taken takeOffered(const unsigned char* bytes, int length, int* x, int* y, int* comp, int channels) {
  Offered& state = offered();
  if (!state.active.load(std::memory_order_acquire)) return {};
  GlbDecodedImage* asked = nullptr;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.images == nullptr) return {};
    GlbDecodedImage* image = offeredImage(state, bytes, length);
    if (image == nullptr || channels != 4) {
      ++state.unchecked;
      return {true, nullptr};
    }
    platform::image::DecodedRGBA& decoded = image->pixels;
    if (decoded.pixels) {
      answer(x, y, comp, decoded.width, decoded.height, decoded.channels);
      ++state.decodes.handedOver;
      return {true, decoded.pixels.release()};
    }
    // Taken already (the loader decodes each image once): its counted pixels went with the first.
    if (!image->decodeWhenAsked) return {true, nullptr};
    image->decodeWhenAsked = false;  // decoded once, below
    asked = image;
  }
  const int width = asked->pixels.width, height = asked->pixels.height;
  std::optional<platform::image::DecodedRGBA> decoded;
  try {
    decoded = platform::image::decodeRGBA(asked->encoded, [width, height](int w, int h) { return w == width && h == height; });
  } catch (const std::bad_alloc&) {
    decoded.reset();
  }
  std::lock_guard<std::mutex> guard(state.lock);
  if (!decoded) return {true, blank(state, *asked, x, y, comp)};
  answer(x, y, comp, decoded->width, decoded->height, decoded->channels);
  ++state.decodes.handedOver;
  return {true, decoded->pixels.release()};
}

}  // namespace

std::vector<GlbDecodedImage> offeredAgain(std::span<const GlbCountedImage> counted) {
  std::vector<GlbDecodedImage> images(counted.size());
  for (size_t i = 0; i < counted.size(); ++i) {
    images[i].encoded = counted[i].encoded;
    images[i].pixels.width = counted[i].width;
    images[i].pixels.height = counted[i].height;
    images[i].decodeWhenAsked = true;
  }
  return images;
}

GlbImageHandover::GlbImageHandover(std::vector<GlbDecodedImage> images, bool reportDrops) {
  Offered& state = offered();
  std::lock_guard<std::mutex> guard(state.lock);
  state.images = new std::vector<GlbDecodedImage>(std::move(images));
  state.decodeFailed = false;
  state.unchecked = 0;
  state.reportDrops = reportDrops;
  // Live also without images: an image the loader finds where the check found none is no more
  // decoded than any other the check did not count.
  state.active.store(true, std::memory_order_release);
}

GlbImageHandover::~GlbImageHandover() {
  Offered& state = offered();
  size_t unchecked = 0;
  bool kept = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.active.store(false, std::memory_order_release);
    delete state.images;
    state.images = nullptr;
    unchecked = state.reportDrops ? state.unchecked : 0;
    kept = !state.decodeFailed;
  }
  // A load that is not kept is made again, which says it then.
  if (unchecked != 0 && kept) {
    platform::printLine("[GLB] " + std::to_string(unchecked) + (unchecked == 1 ? " image" : " images") +
                        " not PNG or JPEG dropped: the model draws with its material factors");
  }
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

// gltfio's entries into its decoder (see the header). Exported from the executable by the link
// options that vantrel_engine3d carries.
extern "C" __attribute__((visibility("default"))) int stbi_info_from_memory(const unsigned char* buffer, int len,
                                                                             int* x, int* y, int* comp);
extern "C" __attribute__((visibility("default"))) unsigned char* stbi_load_from_memory(
    const unsigned char* buffer, int len, int* x, int* y, int* comp, int req_comp);

int stbi_info_from_memory(const unsigned char* buffer, int len, int* x, int* y, int* comp) {
  static const creator3d::Info info = creator3d::next<creator3d::Info>("stbi_info_from_memory");
  const std::optional<bool> offered = creator3d::headerOffered(buffer, len, x, y, comp);
  if (!offered) return info == nullptr ? 0 : info(buffer, len, x, y, comp);
  if (*offered) return 1;
  // Not offered: stb_image reads none of its bytes, and only sets the reason the loader prints.
  static const unsigned char kNone = 0;
  if (info != nullptr) info(&kNone, 0, nullptr, nullptr, nullptr);
  return 0;
}

unsigned char* stbi_load_from_memory(const unsigned char* buffer, int len, int* x, int* y, int* comp, int req_comp) {
  if (const creator3d::Taken taken = creator3d::takeOffered(buffer, len, x, y, comp, req_comp); taken.handled) {
    return taken.pixels;
  }
  static const creator3d::Load load = creator3d::next<creator3d::Load>("stbi_load_from_memory");
  if (load == nullptr) return nullptr;
  {
    creator3d::Offered& state = creator3d::offered();
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.decodes.decodedByLoader;
  }
  return load(buffer, len, x, y, comp, req_comp);
}
