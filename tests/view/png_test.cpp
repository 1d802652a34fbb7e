/*
 * Tests the PNG helpers and headless rendering. A small view tree is rendered to a file, and the
 * test checks the file mode and the pixels read back. Other tests show that bad inputs and paths
 * return false or a null image with a message, and that straight RGBA import keeps colours and
 * rejects bad sizes.
 */
#include "pixel_support.h"

#include "platform/view/png.h"
#include "platform/view/view.h"

#include <glib.h>
#include <sys/stat.h>

using namespace platform::view;
using viewtest::pixelNear;

namespace {

// The temporary directory is created once, on first use, and shared by every test in the process.
// The glib-allocated name is copied into a std::string and then freed.
std::string tempDir() {
  static std::string dir = [] {
    gchar* made = g_dir_make_tmp("view-png-XXXXXX", nullptr);
    std::string d = made;
    g_free(made);
    return d;
  }();
  return dir;
}

TEST(Png, HeadlessRenderRoundTripsThroughAFile) {
  auto root = View::make(Rect(0, 0, 8, 4));
  root->layer().setBackgroundColor(Color::rgba8(10, 200, 30));
  auto half = View::make(Rect(4, 0, 4, 4));
  half->layer().setBackgroundColor(Color::rgba8(255, 0, 0, 128));
  root->addSubview(half);
  const std::string path = tempDir() + "/frame.png";
  std::string error;
  ASSERT_TRUE(renderViewToPng(*root, {8, 4}, path, 1.0, Color::clear(), &error)) << error;
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The written file is expected to be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const Image back = readPng(path);
  ASSERT_EQ(back.width(), 8);
  EXPECT_TRUE(pixelNear(back, 1, 1, 10, 200, 30));
  // Red at alpha 128 over (10, 200, 30) blends at about 0.502 to 0.498. That gives 128 + 5 = 133
  // red, 100 green and 15 blue, opaque.
  EXPECT_TRUE(pixelNear(back, 6, 1, 133, 100, 15, 255, 2));
}

TEST(Png, FailuresAreReportedNotThrown) {
  std::string error;
  EXPECT_FALSE(writePng(Image(), tempDir() + "/none.png", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(writePng(Image::create(2, 2), "/nonexistent-dir-for-view-tests/x.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(readPng("/nonexistent-dir-for-view-tests/x.png").isNull());
  const std::string junk = tempDir() + "/junk.png";
  ASSERT_TRUE(g_file_set_contents(junk.c_str(), "not a png", -1, nullptr));
  EXPECT_TRUE(readPng(junk).isNull());
}

TEST(Png, StraightRgbaImportKeepsColours) {
  // Two 4-byte pixels: opaque red, then blue at alpha 64.
  const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 64};
  const Image img = Image::fromStraightRGBA(pixels, 2, 1, 8);
  EXPECT_TRUE(pixelNear(img, 0, 0, 255, 0, 0, 255, 0));
  EXPECT_TRUE(pixelNear(img, 1, 0, 0, 0, 255, 64, 2));
  // A stride of 4 bytes is shorter than one row of 2 pixels × 4 bytes = 8, so the import yields a
  // null image.
  EXPECT_TRUE(Image::fromStraightRGBA(pixels, 2, 1, 4).isNull());  // stride too short
  EXPECT_TRUE(Image::create(-1, 5).isNull());
}

}  // namespace
