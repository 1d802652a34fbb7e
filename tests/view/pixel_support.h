/*
 * Assertion helpers that return gtest AssertionResults, so a failing check reports the actual
 * colours or difference counts. pixelNear checks one pixel channel by channel. matchesFixture
 * works in one of two modes. In update mode it writes the image as the new reference and passes.
 * Otherwise it loads the reference, requires the same size, scores each pixel by its largest
 * premultiplied channel difference, and fails when too many pixels exceed the tolerance. On
 * failure it leaves the rendered picture in /tmp.
 */
#pragma once
// Pixel checks for rendered images: sampled pixels with a tolerance, and comparison against
// small reference pictures in fixtures/ (VANTREL_UPDATE_FIXTURES=1 rewrites them).

#include "platform/view/image.h"
#include "platform/view/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace viewtest {

// Every channel, alpha included, may be off by at most tolerance. With the default of 3, a wanted
// 128 accepts 125 to 131.
inline ::testing::AssertionResult pixelNear(const platform::view::Image& image, int x, int y, int r, int g, int b,
                                            int a = 255, int tolerance = 3) {
  const auto p = image.pixel(x, y);
  auto off = [tolerance](int have, int want) { return std::abs(have - want) > tolerance; };
  // Channels are printed through int() so the message shows numbers.
  if (off(p.r, r) || off(p.g, g) || off(p.b, b) || off(p.a, a))
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is rgba(" << int(p.r) << ", " << int(p.g)
                                         << ", " << int(p.b) << ", " << int(p.a) << "), expected rgba(" << r << ", "
                                         << g << ", " << b << ", " << a << ")";
  return ::testing::AssertionSuccess();
}

// Differences larger than `tolerance` in any channel count as differing pixels; at most
// `allowedPixels` may differ (antialiased edges of text drift between font builds).
inline ::testing::AssertionResult matchesFixture(const platform::view::Image& image, const std::string& name,
                                                 int tolerance = 8, int allowedPixels = 0) {
  // The reference lives at <fixture dir>/<name>.png. The same path is read, or rewritten in update
  // mode.
  const std::string path = std::string(VIEW_FIXTURE_DIR) + "/" + name + ".png";
  // Only the exact value "1" turns on update mode. That mode skips the comparison entirely.
  if (const char* update = std::getenv("VANTREL_UPDATE_FIXTURES"); update && std::string(update) == "1") {
    std::string error;
    if (!platform::view::writePng(image, path, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  const platform::view::Image reference = platform::view::readPng(path);
  // A missing or unreadable reference counts as a failure, never as a pass.
  if (reference.isNull()) return ::testing::AssertionFailure() << "no reference picture " << path;
  if (reference.width() != image.width() || reference.height() != image.height())
    return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height() << ", reference "
                                         << reference.width() << "x" << reference.height();
  int differing = 0;
  int worst = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const auto p = image.pixel(x, y);
      const auto q = reference.pixel(x, y);
      // Compare premultiplied, so that invisible colour under alpha 0 does not count.
      auto pm = [](int c, int a) { return c * a / 255; };
      // A pixel's score is its largest single-channel difference. Alpha is compared directly,
      // without premultiplying.
      const int d = std::max({std::abs(pm(p.r, p.a) - pm(q.r, q.a)), std::abs(pm(p.g, p.a) - pm(q.g, q.a)),
                              std::abs(pm(p.b, p.a) - pm(q.b, q.a)), std::abs(p.a - q.a)});
      // worst feeds only the failure message. The pass or fail decision uses the count of pixels
      // over tolerance.
      worst = std::max(worst, d);
      if (d > tolerance) ++differing;
    }
  }
  if (differing > allowedPixels) {
    platform::view::writePng(image, std::string("/tmp/") + name + "-actual.png");
    return ::testing::AssertionFailure() << differing << " pixels differ from " << path << " (worst " << worst
                                         << "); this run's picture is /tmp/" << name << "-actual.png";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace viewtest
