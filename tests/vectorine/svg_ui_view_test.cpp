// The SVG view drawn through the view layer's compositor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/view/compositor.h"
#include "platform/view/png.h"
#include "vectorine/svg_parser.h"
#include "vectorine/svg_ui_view.h"

namespace vectorine {
namespace {

using platform::view::Image;
using platform::view::Rect;
using platform::view::Size;
using platform::view::View;

const std::string kRedBar =
    "<svg width='40' height='20'><rect width='40' height='20' fill='#ff0000'/></svg>";

// The span views the string's bytes without copying, so it is valid only while the string lives;
// kRedBar lives for the whole program.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SVGUIViewTest, DrawsThePictureFittedIntoItsBounds) {
  auto root = View::make(Rect(0, 0, 100, 100));
  auto view = SVGUIView::fromData(bytes(kRedBar));
  ASSERT_NE(view->parsedSVG(), nullptr);
  // fromData leaves the frame empty, so the test places the view itself before adding it to the
  // root.
  EXPECT_EQ(view->frame(), Rect(0, 0, 0, 0));
  view->setFrame(Rect(10, 10, 80, 80));
  root->addSubview(view);
  const Image image = platform::view::renderView(*root, {100, 100});
  // 40 × 20 into 80 × 80: scale 2, 20 points above and below, starting at y = 30.
  EXPECT_EQ(image.pixel(50, 25).a, 0);
  EXPECT_EQ(image.pixel(50, 50), (Image::Pixel{255, 0, 0, 255}));
  // x = 12 is two points inside the frame's left edge, showing that the scaled bar spans the whole
  // 80-point width.
  EXPECT_EQ(image.pixel(12, 35), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image.pixel(50, 75).a, 0);
}

TEST(SVGUIViewTest, IntrinsicSizeAndFlippedness) {
  auto view = SVGUIView::fromData(bytes(kRedBar));
  EXPECT_TRUE(view->isFlipped());
  ASSERT_TRUE(view->intrinsicContentSize().has_value());
  EXPECT_EQ(*view->intrinsicContentSize(), (Size{40, 20}));
  // A view made with only a frame holds no picture and therefore reports no intrinsic size.
  auto empty = View::make<SVGUIView>(Rect(0, 0, 10, 10));
  EXPECT_EQ(empty->parsedSVG(), nullptr);
  EXPECT_FALSE(empty->intrinsicContentSize().has_value());
}

TEST(SVGUIViewTest, FailedParsesLeaveTheViewEmpty) {
  EXPECT_EQ(SVGUIView::fromData({})->parsedSVG(), nullptr);
  // Both a network URL and a missing file still return a view, one with no picture, so calling
  // parsedSVG on the result is allowed.
  EXPECT_EQ(SVGUIView::fromURL("https://example.com/a.svg")->parsedSVG(), nullptr);
  EXPECT_EQ(SVGUIView::fromURL("file:///no/such/file.svg")->parsedSVG(), nullptr);
  auto root = View::make(Rect(0, 0, 10, 10));
  root->addSubview(View::make<SVGUIView>(Rect(0, 0, 10, 10)));
  // A view without a picture draws nothing, and the composed pixel stays fully transparent.
  EXPECT_EQ(platform::view::renderView(*root, {10, 10}).pixel(5, 5).a, 0);
}

TEST(SVGUIViewTest, ReadsAFileURL) {
  const std::string path = ::testing::TempDir() + "vectorine_view_test.svg";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kRedBar.c_str(), f);
  std::fclose(f);
  auto view = SVGUIView::fromURL("file://" + path);
  // The file is removed right after fromURL returns, so the picture must already have been read
  // during that call.
  std::remove(path.c_str());
  ASSERT_NE(view->parsedSVG(), nullptr);
  EXPECT_EQ(view->parsedSVG()->size, (SVGSize{40, 20}));
}

TEST(SVGUIViewTest, SettingAPictureRedraws) {
  auto root = View::make(Rect(0, 0, 20, 20));
  auto view = View::make<SVGUIView>(Rect(0, 0, 20, 20));
  root->addSubview(view);
  platform::view::Compositor compositor;
  // One compositor composes all three frames; setting or clearing the picture must change the next
  // frame without re-adding the view.
  EXPECT_EQ(compositor.compose(root->layer(), {20, 20}).pixel(10, 10).a, 0);
  view->setParsedSVG(SVGParser::parse(kRedBar).svg);
  EXPECT_EQ(compositor.compose(root->layer(), {20, 20}).pixel(10, 10), (Image::Pixel{255, 0, 0, 255}));
  view->setParsedSVG(std::nullopt);
  EXPECT_EQ(compositor.compose(root->layer(), {20, 20}).pixel(10, 10).a, 0);
}

}  // namespace
}  // namespace vectorine
