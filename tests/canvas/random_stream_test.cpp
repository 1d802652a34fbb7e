// Random streams with hostile operands: every one replays to a surface, none crashes or hangs.

#include "canvas_test_support.h"

#include <limits>
#include <random>

namespace vantrel::canvas::testing {
namespace {

float hostile(std::mt19937& random) {
  static const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 7.0f, 50.0f, -50.0f, 1e6f, -1e6f, 1e30f, -1e30f,
                                   3.4e38f, std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::denorm_min()};
  std::uniform_int_distribution<int> pick(0, 3);
  if (pick(random) == 0) {
    std::uniform_int_distribution<size_t> special(0, std::size(specials) - 1);
    return specials[special(random)];
  }
  std::uniform_real_distribution<float> ordinary(-20.0f, 80.0f);
  return ordinary(random);
}

TEST(CanvasRandomStreams, AlwaysGiveASurface) {
  // This seed reaches, at round 1380, a stroke whose pen Cairo cannot make (it ruins the bitmap).
  std::mt19937 random(28);
  Canvas canvas;
  Stream red;
  red.fillStyle("red").fillRect(0, 0, 8, 8);
  ASSERT_EQ(canvas.rasterize(1, 8, 8, 1, red.view()), 1);
  const std::vector<std::string> texts = {"red", "#00ff0080", "bold 12px", "italic 900 30px DejaVu Serif", "Hello",
                                          "", "x 1e400px", "rgba(1,2,3,.5)", "\xff\xfe broken"};
  std::uniform_int_distribution<int> opcode(0, 30);
  std::uniform_int_distribution<int> wild(0, 99);
  for (int round = 0; round < 1400; ++round) {
    std::vector<float> commands;
    while (commands.size() < 600) {
      const int op = opcode(random);
      // Now and then a fractional or invalid opcode, or a valid text index.
      commands.push_back(wild(random) == 0 ? hostile(random) : static_cast<float>(op) + (wild(random) < 5 ? 0.7f : 0.0f));
      // The first operand is often an index (text or surface) so that streams run on.
      for (int k = 0; k < kOperandCount[op]; ++k) {
        commands.push_back(k == 0 && wild(random) < 80 ? static_cast<float>(random() % texts.size()) : hostile(random));
      }
    }
    const int64_t id = canvas.rasterize(2, 64, 64, round % 3 == 0 ? 2.0 : 1.0, CommandStream{commands, texts});
    ASSERT_EQ(id, 2) << "round " << round;
    ASSERT_EQ(cairo_surface_status(canvas.surfaceImage(2)->bitmap.get()), CAIRO_STATUS_SUCCESS) << "round " << round;
  }
  EXPECT_TRUE(near(pixelAt(canvas, 1, 4, 4), kRed));
}

}  // namespace
}  // namespace vantrel::canvas::testing
