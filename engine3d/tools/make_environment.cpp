// Writes the environment the default image-based light is made from: an equirectangular PNG
// of a soft sky above a darker ground, with a brighter band where the sun would be.
//   make_environment <output.png>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;

struct Colour {
  double r, g, b;
};

Colour mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Elevation from -pi/2 (straight down) to pi/2 (straight up).
Colour environmentAt(double elevation) {
  const Colour zenith{0.45, 0.62, 0.90};
  const Colour horizon{0.92, 0.92, 0.90};
  const Colour ground{0.30, 0.27, 0.24};
  if (elevation >= 0) return mix(horizon, zenith, std::pow(elevation / (std::numbers::pi / 2), 0.6));
  return mix(horizon, ground, std::min(1.0, -elevation / 0.25));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_environment <output.png>\n");
    return 2;
  }
  std::vector<unsigned char> pixels(size_t{kWidth} * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    const double elevation = std::numbers::pi / 2 - (y + 0.5) / kHeight * std::numbers::pi;
    const Colour c = environmentAt(elevation);
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = &pixels[(size_t{static_cast<size_t>(y)} * kWidth + x) * 3];
      p[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
      p[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
      p[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), kWidth * 3, nullptr)) {
    std::fprintf(stderr, "make_environment: %s\n", image.message);
    return 1;
  }
  return 0;
}
