// Where the guide's animation example leaves its box, read from the pixels the runner draws: the
// guide says where it ends (the function written first acts first, so the box moved right and
// then turned ends below its start), and the frame shows it there, half transparent, and nowhere
// else: not to the right, where a reader of CSS would look, nor where it started.

#include "guide_document.h"
#include "guide_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::GuideExample;

// Where the guide says the box ends, in window points: left, top, right, bottom.
constexpr int kLeft = 40, kTop = 240, kRight = 120, kBottom = 320;
constexpr const char* kSaid = "from (40, 240) to (120, 320)";

// Waits until the frame shows the box's end - its middle at the end colour (#e0483c at half
// opacity over white), red just inside its corners and no red just outside its sides, at its
// start or 200 points right of it - then prints what it read; after a generous bound, prints what
// it read instead and fails.
constexpr const char* kProbe = R"JS(
(function () {
  var inside = __INSIDE__, outside = __OUTSIDE__;
  function red(p) { return p[0] - p[1] > 40; }
  function endColour(p) {
    return Math.abs(p[0] - 239.5) <= 2 && Math.abs(p[1] - 163.5) <= 2 && Math.abs(p[2] - 157.5) <= 2;
  }
  var polls = 0;
  var poll = setInterval(function () {
    polls += 1;
    var seen = {};
    inside.concat(outside).forEach(function (point) { seen[point] = test.pixel(point[0], point[1]); });
    var ended = endColour(seen[inside[0]]) && inside.every(function (p) { return red(seen[p]); }) &&
                outside.every(function (p) { return !red(seen[p]); });
    if (ended || polls === 400) {
      clearInterval(poll);
      console.log((ended ? "animation ended where the guide says: " : "animation not where the guide says: ") +
                  JSON.stringify(seen));
      test.exit(ended ? 0 : 1);
    }
  }, 50);
})();
)JS";

std::string points(const std::vector<std::pair<int, int>>& list) {
  std::string text = "[";
  for (const auto& [x, y] : list) text += (text.size() > 1 ? ", [" : "[") + std::to_string(x) + ", " + std::to_string(y) + "]";
  return text + "]";
}

TEST(GuideAnimation, TheBoxEndsWhereTheGuideSays) {
  const std::vector<GuideExample> all = vantrel::testing::guideExamplesOrNone();
  const auto example = std::find_if(all.begin(), all.end(), [](const GuideExample& e) { return e.name == "animation"; });
  ASSERT_NE(example, all.end()) << "the guide has no example \"animation\"";
  ASSERT_NE(example->code.find(kSaid), std::string::npos)
      << "the animation example no longer says where its box ends (" << kSaid << "):\n" << example->code;

  const int middleX = (kLeft + kRight) / 2, middleY = (kTop + kBottom) / 2;
  const std::vector<std::pair<int, int>> inside = {
      {middleX, middleY}, {kLeft + 4, kTop + 4}, {kRight - 4, kTop + 4}, {kLeft + 4, kBottom - 4}, {kRight - 4, kBottom - 4}};
  const std::vector<std::pair<int, int>> outside = {
      {kLeft - 4, middleY}, {kRight + 4, middleY}, {middleX, kTop - 4}, {middleX, kBottom + 4},
      {middleX, middleY - 200},         // where it started
      {middleX + 200, middleY - 200}};  // where CSS's order would have put it
  std::string probe = vantrel::testing::replaceAll(kProbe, "__INSIDE__", points(inside));
  probe = vantrel::testing::replaceAll(probe, "__OUTSIDE__", points(outside));

  const fs::path dataHome = vantrel::testing::privateFolder("vantrel-guide-animation");
  ASSERT_FALSE(dataHome.empty());
  const vantrel::testing::ExampleRun run =
      vantrel::testing::runExampleCode(*example, example->code + probe, "http://127.0.0.1:8080", dataHome);
  std::error_code error;
  fs::remove_all(dataHome, error);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.output.find("animation ended where the guide says") != std::string::npos) << run.output;
}

}  // namespace
