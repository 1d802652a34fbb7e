// The application's self-tests as a user runs them: "vantrel --verify" and "--verify-launcher"
// as child processes under the X display, each with a fixture resource folder through
// VANTREL_APP_RESOURCES. What they print, in order, their exit status and the PNG files they
// leave in /tmp.
#include "child_process.h"

#include "runtime/headless_pixels.h"
#include "media_fixtures.h"
#include "test_resources.h"
#include "platform/view/image.h"
#include "platform/view/png.h"

#include <cairo.h>
#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Holds the result of one child run of the application: its tagged lines in output order, its exit
// status and the wall time it took.
struct AppRun {
  std::vector<std::string> lines;  // the self-test's own lines ("[verify]", "[launcher]", "[VantrelApp]")
  // Stays -1 unless child.end sets it.
  int status = -1;
  double seconds = 0;

  // The text after `prefix` on the first line that starts with it.
  std::string after(const std::string& prefix) const {
    // rfind(prefix, 0) == 0 is a starts-with test; the first matching line wins.
    for (const auto& line : lines) {
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    // With no match, comparisons fail showing "<missing>" rather than an empty string that might
    // equal an expected value.
    return "<missing>";
  }
  // Returns every line that starts with the tag, keeping output order, so tests can compare
  // sequences.
  std::vector<std::string> tagged(const std::string& tag) const {
    std::vector<std::string> out;
    for (const auto& line : lines) {
      if (line.rfind(tag, 0) == 0) out.push_back(line);
    }
    return out;
  }
};

// The application on the resource folder `resources` as it is.
AppRun runAppOn(const fs::path& resources, const std::vector<std::string>& arguments) {
  // The clock starts before the child is spawned, so seconds includes start-up; the timing tests
  // rely on this for their 12, 15 and 20 second bounds.
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child(VANTREL_APP_BINARY, arguments, {"VANTREL_APP_RESOURCES=" + resources.string()});
  AppRun run;
  // child.end gives the exit status that the tests compare with 0 and 1.
  run.status = child.end(0, std::chrono::seconds(60));
  // The wait comes after end, so output still buffered in the pipe has reached child.lines()
  // before it is filtered.
  child.waitForLine("\x01", std::chrono::milliseconds(200));  // what is left in the pipe
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& line : child.lines()) {
    // Only these four tags are kept; "[fixture]" lines come from the test bundles' scripts, and
    // all other output is dropped.
    if (line.rfind("[verify]", 0) == 0 || line.rfind("[launcher]", 0) == 0 || line.rfind("[VantrelApp]", 0) == 0 ||
        line.rfind("[fixture]", 0) == 0) {
      run.lines.push_back(line);
    }
  }
  return run;
}

// The application on a copy of the fixture folder `resources` that holds the test materials too.
AppRun runApp(const fs::path& resources, const std::vector<std::string>& arguments) {
  // staged lives until runAppOn returns, so the copied folder exists for the whole child run.
  const StagedResources staged(resources);
  return runAppOn(staged.folder(), arguments);
}

fs::path fixture(const std::string& name) { return fs::path(VERIFY_FIXTURES) / name; }

// A line pattern: exact, or a prefix when it ends with "*".
bool matches(const std::string& line, const std::string& pattern) {
  // A pattern such as "... comY *" matches any line that begins with the text before the star; a
  // star anywhere else is compared literally, and an empty pattern matches only an empty line.
  if (!pattern.empty() && pattern.back() == '*') return line.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return line == pattern;
}

void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns, const std::string& what) {
  // The size assertion comes first so the loop never reads past either vector; ASSERT in this
  // helper returns from the helper only, and the calling test continues.
  ASSERT_EQ(lines.size(), patterns.size()) << what << ":\n" << ::testing::PrintToString(lines);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(matches(lines[i], patterns[i])) << what << ": " << lines[i];
}

void removeOutputs() {
  // These are the fixed names the self-tests write, cleared before and after each test so that any
  // PNG a test reads was written by its own run.
  for (const char* name : {"/tmp/vantrel-launcher.png", "/tmp/vantrel-launcher-layer.png", "/tmp/vantrel-app-ui.png",
                           "/tmp/vantrel-app-ui-typed.png", "/tmp/vantrel-app-ui-scrolled.png",
                           "/tmp/vantrel-app-ui-after.png", "/tmp/vantrel-app-ui-popped.png",
                           "/tmp/vantrel-app-ui-dismissed.png", "/tmp/vantrel-app-ui-dragged.png",
                           "/tmp/vantrel-app-render.png", "/tmp/vantrel-app-render-after-drag.png",
                           "/tmp/vantrel-app-2d-first.png", "/tmp/vantrel-app-2d-settled.png"}) {
    std::error_code ignored;
    // A name that does not exist only sets the ignored error code.
    fs::remove(name, ignored);
  }
}

// Counts a PNG's pixels against its top-left pixel as the self-tests do; -1 when unreadable.
struct PngCount {
  // Width and height are filled even for an unreadable file, so size checks fail with a value
  // rather than by crashing.
  int width = 0, height = 0;
  int64_t count = -1;
  double meanRow = 0;
};
PngCount countPng(const std::string& path) {
  const platform::view::Image image = platform::view::readPng(path);
  PngCount result{image.width(), image.height()};
  // A null image leaves count at -1, as the comment above promises.
  if (image.isNull()) return result;
  std::vector<uint8_t> rgba;
  // The pixels are repacked into a tight RGBA buffer, top row first, which is the layout
  // countNonBackground is given.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const auto p = image.pixel(x, y);
      rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    }
  }
  const auto counted = headless::countNonBackground(rgba.data(), static_cast<size_t>(image.width()),
                                                    static_cast<size_t>(image.height()));
  result.count = static_cast<int64_t>(counted.count);
  // meanRow is the mean of the counted pixels' rows: rows 5 to 14 of a 10-wide square give 9.5,
  // and a count of zero gives 0 rather than a division by zero.
  result.meanRow = counted.count ? counted.rowSum / static_cast<double>(counted.count) : 0;
  return result;
}

// The self-tests write fixed names in /tmp: a test holds this lock while it runs so that another
// process's self-test tests (another build tree on the same machine) do not overwrite or remove
// its files. Without the lock (a file of another user) the test runs anyway.
class OutputLock {
 public:
  // O_NOFOLLOW makes open fail if the lock name is a symbolic link, and 0600 limits a new file to
  // its owner; on any failure fd_ is -1 and no lock is taken.
  OutputLock() : fd_(open("/tmp/vantrel-verify-tests.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    // LOCK_EX blocks until another process holding the lock closes its descriptor.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~OutputLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  // Copying is deleted so that one descriptor is never closed twice.
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  int fd_;
};

// Every test in this fixture holds the output lock for its whole run and starts and ends with the
// fixed output names removed.
class VerifyApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lock is taken before removeOutputs, so the removal cannot delete another process's files
    // while that process is still running.
    lock_ = std::make_unique<OutputLock>();
    removeOutputs();
  }
  void TearDown() override {
    removeOutputs();
    // The lock is released only after the outputs are removed, the reverse of SetUp's order.
    lock_.reset();
  }

 private:
  std::unique_ptr<OutputLock> lock_;
};

// ---- The bundle test ---------------------------------------------------------------------------

struct BundleCase {
  const char* fixture;
  // Compared in order with expectLines, so a "*" ending allows a variable tail such as a comY
  // value.
  std::vector<std::string> lines;  // the "[verify]" lines
  int status;
};

TEST_F(VerifyApp, BundleBranchesPrintTheirLinesInOrderAndExitWithTheVerdict) {
  const BundleCase cases[] = {
      {"bundle_nothing", {"[verify] OK"}, 0},
      {"bundle_missing", {"[verify] failed check: no usable bundle.js", "[verify] FAILED"}, 1},
      {"bundle_ui",
       {"[verify] UI screen rendered", "[verify] typed into input; getTextValue -> \"macOS\"",
        "[verify] post-type UI rendered", "[verify] scrolled list; offset -> 200.0", "[verify] post-scroll UI rendered",
        "[verify] clicked first button", "[verify] post-click UI rendered", "[verify] router pushed; depth 2",
        "[verify] router popped; depth 1", "[verify] dismissed widget via overlay tap",
        "[verify] screen drag tracked (track -> onMove/onEnd)", "[verify] post-drag UI rendered", "[verify] OK"},
       0},
      {"bundle_ui_short_scroll",
       {"[verify] UI screen rendered", "[verify] scrolled list; offset -> 40.0", "[verify] post-scroll UI rendered",
        "[verify] failed check: scroll offset 40.0 is not above 50", "[verify] FAILED"},
       1},
      {"bundle_2d_falling",
       {"[verify] 2D first-frame non-background pixels: 1600", "[verify] 2D settled non-background pixels: 1600, comY *",
        "[verify] OK"},
       0},
      {"bundle_2d_still",
       {"[verify] 2D first-frame non-background pixels: 1600",
        "[verify] 2D settled non-background pixels: 1600, comY 299 -> 299",
        "[verify] failed check: 2D scene did not move down by more than 10 rows", "[verify] FAILED"},
       1},
      {"bundle_3d_sky",
       {"[verify] 3D scene non-background pixels: 0", "[verify] drag tracked (touchstart -> track)",
        "[verify] post-drag 3D non-background pixels: 0",
        "[verify] failed check: 3D scene has 0 non-background pixels, more than 2400 needed", "[verify] FAILED"},
       1},
      // The 3D count passes above 2,400 pixels.
      {"bundle_3d_three_rows",
       {"[verify] 3D scene non-background pixels: 2400", "[verify] drag not tracked",
        "[verify] post-drag 3D non-background pixels: 2400",
        "[verify] failed check: 3D scene has 2400 non-background pixels, more than 2400 needed", "[verify] FAILED"},
       1},
      {"bundle_3d_four_rows",
       {"[verify] 3D scene non-background pixels: 3200", "[verify] drag not tracked",
        "[verify] post-drag 3D non-background pixels: 3200", "[verify] OK"},
       0},
      {"bundle_3d_lit",
       {"[verify] 3D scene non-background pixels: 240000", "[verify] drag tracked (touchstart -> track)",
        "[verify] post-drag 3D non-background pixels: 456000", "[verify] OK"},
       0},
  };
  // Each case runs the application on a fresh staged copy of its fixture, one after another under
  // the same lock.
  for (const BundleCase& c : cases) {
    const AppRun run = runApp(fixture(c.fixture), {"--verify"});
    // Only the "[verify]" lines are compared; the status is checked on its own, so a right verdict
    // with wrong lines still fails.
    expectLines(run.tagged("[verify]"), c.lines, c.fixture);
    EXPECT_EQ(run.status, c.status) << c.fixture;
  }
}

TEST_F(VerifyApp, TheBundleRunsAfterTheEngineIsCreatedAndAMissingBundleFails) {
  const AppRun ran = runApp(fixture("bundle_nothing"), {"--verify"});
  // The order shows the engine is created before the bundle runs; a missing bundle logs neither
  // createEngine nor a bundle run.
  expectLines(ran.tagged("[VantrelApp]"),
              {"[VantrelApp] applicationDidFinishLaunching", "[VantrelApp] createEngine([])",
               "[VantrelApp] running bundle (88 chars)", "[VantrelApp] bundle returned"},
              "bundle_nothing");
  const AppRun missing = runApp(fixture("bundle_missing"), {"--verify"});
  expectLines(missing.tagged("[VantrelApp]"),
              {"[VantrelApp] applicationDidFinishLaunching", "[VantrelApp] no Resources/bundle.js found"},
              "bundle_missing");
  EXPECT_EQ(missing.status, 1);
}

TEST_F(VerifyApp, PreloadNamesAreEscapedInTheLineAndTheScript) {
  const AppRun run = runApp(fixture("bundle_preloads"), {"--verify"});
  // after keeps the rest of the line, so the expected text ends with the closing parenthesis of
  // createEngine(...); the names appear as JSON strings, including the empty one.
  EXPECT_EQ(run.after("[VantrelApp] createEngine("), R"(["uberarchive","\"quoted\"","tab\\slash",""]))");
  EXPECT_EQ(run.tagged("[verify]"), std::vector<std::string>{"[verify] OK"});
  EXPECT_EQ(run.status, 0);
}

TEST_F(VerifyApp, UiSnapshotsAreWholeContainerPngsAndTheStepsReachTheScript) {
  const AppRun run = runApp(fixture("bundle_ui"), {"--verify"});
  ASSERT_EQ(run.status, 0);
  // These lines come from the fixture's script, which shows each native step reached it.
  expectLines(run.tagged("[fixture]"),
              {"[fixture] typed macOS", "[fixture] push", "[fixture] pop", "[fixture] outside tap",
               "[fixture] drag ended at 470,360"},
              "script side");
  for (const char* name : {"/tmp/vantrel-app-ui.png", "/tmp/vantrel-app-ui-typed.png", "/tmp/vantrel-app-ui-scrolled.png",
                           "/tmp/vantrel-app-ui-after.png", "/tmp/vantrel-app-ui-popped.png",
                           "/tmp/vantrel-app-ui-dismissed.png", "/tmp/vantrel-app-ui-dragged.png"}) {
    const PngCount png = countPng(name);
    EXPECT_EQ(png.width, 800) << name;
    EXPECT_EQ(png.height, 600) << name;
    // 800 × 600 / 500 is 960, so each snapshot needs more than 960 pixels that differ from its
    // corner.
    EXPECT_GT(png.count, 800 * 600 / 500) << name;
  }
  // The widget was on show in the first snapshot and gone after the overlay tap.
  const platform::view::Image before = platform::view::readPng("/tmp/vantrel-app-ui.png");
  const platform::view::Image after = platform::view::readPng("/tmp/vantrel-app-ui-dismissed.png");
  EXPECT_EQ(before.pixel(740, 30), (platform::view::Image::Pixel{0xff, 0xcc, 0x33, 0xff}));
  // The same point shows the widget's colour before the tap and the button's colour after it.
  EXPECT_EQ(after.pixel(740, 30), (platform::view::Image::Pixel{0x2f, 0x6f, 0xed, 0xff})) << "the button beneath";
}

TEST_F(VerifyApp, TwoDimensionalPngsAreUprightAndMatchThePrintedCounts) {
  const AppRun run = runApp(fixture("bundle_2d_falling"), {"--verify"});
  ASSERT_EQ(run.status, 0);
  const PngCount first = countPng("/tmp/vantrel-app-2d-first.png");
  const PngCount settled = countPng("/tmp/vantrel-app-2d-settled.png");
  EXPECT_EQ(first.width, 800);
  EXPECT_EQ(first.height, 600);
  // The printed counts must equal counts recomputed from the PNGs; comY is printed as the
  // truncated mean row, so 299.7 prints as 299.
  EXPECT_EQ(run.after("[verify] 2D first-frame non-background pixels: "), std::to_string(first.count));
  EXPECT_EQ(run.after("[verify] 2D settled non-background pixels: "),
            std::to_string(settled.count) + ", comY " + std::to_string(static_cast<int>(first.meanRow)) + " -> " +
                std::to_string(static_cast<int>(settled.meanRow)));
  // The box starts 150 points above the centre and falls.
  EXPECT_NEAR(first.meanRow, 300 - 150, 2);
  EXPECT_GT(settled.meanRow, first.meanRow + 100);
  const platform::view::Image image = platform::view::readPng("/tmp/vantrel-app-2d-first.png");
  EXPECT_EQ(image.pixel(400, 150), (platform::view::Image::Pixel{255, 0, 0, 255}));
  // Row 450 lies below the box on the first frame and shows the white background.
  EXPECT_EQ(image.pixel(400, 450), (platform::view::Image::Pixel{255, 255, 255, 255}));
}

TEST_F(VerifyApp, ThreeDimensionalPngsAreUprightAndMatchThePrintedCounts) {
  const AppRun run = runApp(fixture("bundle_3d_lit"), {"--verify"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.tagged("[fixture]"), std::vector<std::string>{"[fixture] 3D drag ended"}) << "the drag reached the script";
  const PngCount first = countPng("/tmp/vantrel-app-render.png");
  const PngCount after = countPng("/tmp/vantrel-app-render-after-drag.png");
  EXPECT_EQ(first.width, 800);
  EXPECT_EQ(first.height, 600);
  // The PNG's top-left pixel is the quad (white) while the count's reference is the bottom-left
  // pixel (the sky): read against its own corner, the PNG counts the sky instead.
  EXPECT_EQ(first.count, 800 * 600 - 240000);
  EXPECT_EQ(after.count, 800 * 600 - 456000);
  const platform::view::Image image = platform::view::readPng("/tmp/vantrel-app-render.png");
  EXPECT_EQ(image.pixel(400, 100), (platform::view::Image::Pixel{255, 255, 255, 255})) << "the quad at the top";
  EXPECT_EQ(image.pixel(400, 500), (platform::view::Image::Pixel{0, 0, 0, 255})) << "the sky at the bottom";
  const platform::view::Image moved = platform::view::readPng("/tmp/vantrel-app-render-after-drag.png");
  // After the drag the quad reaches row 550 while row 590 is still sky.
  EXPECT_EQ(moved.pixel(400, 550), (platform::view::Image::Pixel{255, 255, 255, 255})) << "the quad moved down";
  EXPECT_EQ(moved.pixel(400, 590), (platform::view::Image::Pixel{0, 0, 0, 255}));
}

TEST_F(VerifyApp, APlantedLinkAtAnOutputNameIsReplacedNotFollowed) {
  gchar* made = g_dir_make_tmp("vantrel-verify-XXXXXX", nullptr);
  const fs::path folder = made;
  g_free(made);
  const fs::path target = folder / "victim.txt";
  std::ofstream(target) << "keep me";
  // The link is made after SetUp removed the outputs and while the lock is held, so the run meets
  // it at the 2D first-frame name.
  fs::create_symlink(target, "/tmp/vantrel-app-2d-first.png");
  const AppRun run = runApp(fixture("bundle_2d_falling"), {"--verify"});
  EXPECT_EQ(run.status, 0);
  // The name now holds a real 800-wide PNG and is not a link, while the text of the link's target
  // is unchanged.
  EXPECT_FALSE(fs::is_symlink("/tmp/vantrel-app-2d-first.png"));
  EXPECT_EQ(countPng("/tmp/vantrel-app-2d-first.png").width, 800);
  std::ifstream in(target);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "keep me");
  // Only the private folder is removed here; TearDown removes the PNG at the /tmp name.
  fs::remove_all(folder);
}

TEST_F(VerifyApp, MediaTransportIsReportedForTheNewestPlayer) {
  gchar* made = g_dir_make_tmp("vantrel-verify-XXXXXX", nullptr);
  const fs::path folder = made;
  g_free(made);
  std::ifstream in(fixture("bundle_media") / "bundle.js");
  std::stringstream source;
  source << in.rdbuf();

  // A server that refuses the connection never gives a duration: the whole 15 seconds pass.
  std::string refused = source.str();
  // 9 is the length of "MEDIA_URL"; if the template lacked it, find would return npos and replace
  // would throw std::out_of_range.
  refused.replace(refused.find("MEDIA_URL"), 9, "http://127.0.0.1:9/never.wav");
  std::ofstream(folder / "bundle.js") << refused;
  // runAppOn uses the folder as it is, with only bundle.js in it and no staged test materials.
  const AppRun notReady = runAppOn(folder, {"--verify"});
  EXPECT_EQ(notReady.tagged("[verify]"),
            (std::vector<std::string>{"[verify] media transport: duration not ready within 15s (network/decoder)",
                                      "[verify] OK"}));
  // A duration that never arrives makes the run take at least the full 15 seconds.
  EXPECT_GE(notReady.seconds, 15);
  EXPECT_EQ(notReady.status, 0) << "the media check does not change the verdict";

  // Ten seconds of tone: the seek to five seconds lands and the player goes.
  gst_init(nullptr, nullptr);
  // The tone is built from a GStreamer pipeline, which is why gst_init comes first: 100 buffers ×
  // 4410 samples at 44100 Hz makes 441000 samples, or 10 seconds.
  const std::string toneUri = ::testing::makeMediaFile(
      folder.string(), "tone.wav",
      "audiotestsrc num-buffers=100 samplesperbuffer=4410 ! audio/x-raw,rate=44100,channels=1 ! wavenc");
  ASSERT_FALSE(toneUri.empty());
  std::string tone = source.str();
  tone.replace(tone.find("MEDIA_URL"), 9, toneUri);
  std::ofstream(folder / "bundle.js") << tone;
  const AppRun played = runAppOn(folder, {"--verify"});
  EXPECT_EQ(played.tagged("[verify]"),
            (std::vector<std::string>{"[verify] media transport: duration=10.00s  seek 5.00s->5.00s ok  removed=true",
                                      "[verify] OK"}));
  fs::remove_all(folder);
}

// Without a display there is no 3D engine: the bundle's scene opens all the same and its render
// check runs, finds nothing and fails; the failure names the check.
TEST_F(VerifyApp, WithoutADisplayTheThreeDimensionalCheckRunsAndFails) {
  // Adjacent string literals join at compile time, so SHIPPED_RESOURCES must be a string literal;
  // the shipped folder is used directly, without staging.
  ChildProcess child(VANTREL_APP_BINARY, {"--verify"}, {"VANTREL_APP_RESOURCES=" SHIPPED_RESOURCES, "DISPLAY"});
  const int status = child.end(0, std::chrono::seconds(60));
  child.waitForLine("\x01", std::chrono::milliseconds(200));
  // The full transcript is printed on any failure to show where the run went.
  EXPECT_EQ(status, 1) << child.transcript();
  EXPECT_EQ(child.after("[verify] 3D scene non-background pixels: "), "0") << child.transcript();
  EXPECT_EQ(child.count("[verify] failed check: 3D scene has 0 non-background pixels"), 1) << child.transcript();
  // Counting the general prefix as well proves that the 3D check is the only one that fails.
  EXPECT_EQ(child.count("[verify] failed check:"), 1) << "only the 3D check fails\n" << child.transcript();
  // This checks the last line of all output, not only of the tagged lines.
  EXPECT_EQ(child.lines().back(), "[verify] FAILED") << child.transcript();
}

// ---- The launcher test ---------------------------------------------------------------------------

struct LauncherCase {
  const char* fixture;
  std::vector<std::string> extraArguments;
  std::vector<std::string> lines;  // the "[launcher]" lines
  int status;
};

// Every launcher case expects this key line just before its verdict, including the cases that
// fail.
const char* const kKeysOk = "[launcher] inputKey: A-down=true D-down=false A-up=false -> OK";

// Without a display, the playground's 3D scene opens a view but no scene: the launcher test fails
// and says why.
TEST_F(VerifyApp, WithoutADisplayTheLauncherPlaygroundFails) {
  ChildProcess child(VANTREL_APP_BINARY, {"--verify-launcher"},
                     {"VANTREL_APP_RESOURCES=" + fixture("launcher_3d_button").string(), "DISPLAY"});
  const int status = child.end(0, std::chrono::seconds(60));
  child.waitForLine("\x01", std::chrono::milliseconds(200));
  EXPECT_EQ(status, 1) << child.transcript();
  std::vector<std::string> lines;
  // child is used directly here instead of through runAppOn, so the "[launcher]" lines are
  // filtered by hand.
  for (const auto& line : child.lines()) {
    if (line.rfind("[launcher]", 0) == 0) lines.push_back(line);
  }
  expectLines(lines,
              {"[launcher] UI rendered", "[launcher] playground opened: 3D (Bullet)",
               "[launcher] failed check: the 3D layer refused the scene (no usable 3D engine)", kKeysOk,
               "[launcher] FAILED"},
              "launcher_3d_button without a display");
}

TEST_F(VerifyApp, LauncherBranchesPrintTheirLinesInOrderAndExitWithTheVerdict) {
  const LauncherCase cases[] = {
      {"launcher_3d_button", {}, {"[launcher] UI rendered", "[launcher] playground opened: 3D (Bullet)", kKeysOk, "[launcher] OK"}, 0},
      {"launcher_2d_button", {}, {"[launcher] UI rendered", "[launcher] playground opened: 2D (Box2D)", kKeysOk, "[launcher] OK"}, 0},
      {"launcher_idle_button", {}, {"[launcher] UI rendered", "[launcher] playground did not open a scene", kKeysOk, "[launcher] FAILED"}, 1},
      {"launcher_blank_screen", {}, {"[launcher] UI empty", "[launcher] playground did not open a scene", kKeysOk, "[launcher] FAILED"}, 1},
      // A launch argument skips the playground click: the snapshot and the keys decide.
      {"launcher_idle_button", {"project.js"}, {"[launcher] UI rendered", kKeysOk, "[launcher] OK"}, 0},
      {"launcher_3d_only", {}, {"[launcher] 3D non-background pixels: 0", kKeysOk, "[launcher] FAILED"}, 1},
      {"launcher_3d_lit", {}, {"[launcher] 3D non-background pixels: 240000", kKeysOk, "[launcher] OK"}, 0},
      {"launcher_2d_only", {}, {"[launcher] 2D non-background pixels: 10000", kKeysOk, "[launcher] OK"}, 0},
      {"launcher_2d_blank", {}, {"[launcher] 2D non-background pixels: 0", kKeysOk, "[launcher] FAILED"}, 1},
      // Both switches: the launcher test runs.
      {"launcher_2d_button", {"--verify"}, {"[launcher] UI rendered", "[launcher] playground opened: 2D (Box2D)", kKeysOk, "[launcher] OK"}, 0},
  };
  // Arguments are "--verify-launcher" followed by the case's extras, so project.js or "--verify"
  // comes after the switch.
  for (const LauncherCase& c : cases) {
    std::vector<std::string> arguments{"--verify-launcher"};
    arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
    const AppRun run = runApp(fixture(c.fixture), arguments);
    expectLines(run.tagged("[launcher]"), c.lines, c.fixture);
    EXPECT_EQ(run.status, c.status) << c.fixture;
    // No case prints "[verify]" lines, not even the one that also passes "--verify".
    EXPECT_TRUE(run.tagged("[verify]").empty()) << c.fixture;
  }
}

TEST_F(VerifyApp, LauncherPngsAreWholeContainerSnapshots) {
  const AppRun run = runApp(fixture("launcher_2d_only"), {"--verify-launcher"});
  ASSERT_EQ(run.status, 0);
  const PngCount drawn = countPng("/tmp/vantrel-launcher.png");
  EXPECT_EQ(drawn.width, 800);
  EXPECT_EQ(drawn.height, 600);
  // The printed 2D count must equal a recount of the launcher PNG against its own top-left pixel.
  EXPECT_EQ(run.after("[launcher] 2D non-background pixels: "), std::to_string(drawn.count));
  // For the layer snapshot only the size is checked, not its pixels.
  const platform::view::Image layer = platform::view::readPng("/tmp/vantrel-launcher-layer.png");
  EXPECT_EQ(layer.width(), 800);
  EXPECT_EQ(layer.height(), 600);
}

TEST_F(VerifyApp, NothingLaunchedWaitsTwelveSecondsAndFails) {
  const AppRun run = runApp(fixture("launcher_none"), {"--verify-launcher"});
  expectLines(run.tagged("[launcher]"), {"[launcher] nothing launched within timeout", kKeysOk, "[launcher] FAILED"},
              "launcher_none");
  EXPECT_EQ(run.status, 1);
  // The bounds frame the twelve-second wait: start-up time is included, and the run must still end
  // within 20 seconds.
  EXPECT_GE(run.seconds, 12);
  EXPECT_LT(run.seconds, 20);
}

// ---- The shipped resources ----------------------------------------------------------------------

// The application's own "bundle.js" and launcher, as built beside the executable, pass both tests.
TEST_F(VerifyApp, TheShippedResourcesPassBothSelfTests) {
  // The shipped folder runs as it is, without staging, just as a user would run it.
  const AppRun bundle = runAppOn(SHIPPED_RESOURCES, {"--verify"});
  // Stars stand for the render counts, which depend on the shipped scenes and are checked below.
  expectLines(bundle.tagged("[verify]"),
              {"[verify] UI screen rendered", "[verify] typed into input; getTextValue -> \"macOS\"",
               "[verify] post-type UI rendered", "[verify] scrolled list; offset -> 200.0",
               "[verify] post-scroll UI rendered", "[verify] clicked first button", "[verify] post-click UI rendered",
               "[verify] router pushed; depth 2", "[verify] router popped; depth 1",
               "[verify] dismissed widget via overlay tap", "[verify] screen drag tracked (track -> onMove/onEnd)",
               "[verify] post-drag UI rendered", "[verify] 3D scene non-background pixels: *",
               "[verify] drag tracked (touchstart -> track)", "[verify] post-drag 3D non-background pixels: *",
               "[verify] 2D first-frame non-background pixels: *", "[verify] 2D settled non-background pixels: *",
               "[verify] OK"},
              "bundle.js");
  EXPECT_EQ(bundle.status, 0);
  // The 3D scene's geometry turned with the drag: the two counts differ.
  const std::string before = bundle.after("[verify] 3D scene non-background pixels: ");
  const std::string after = bundle.after("[verify] post-drag 3D non-background pixels: ");
  // std::stoll throws if the line was missing and after returned "<missing>"; the threshold is the
  // same 2400 as in the bundle cases.
  EXPECT_GT(std::stoll(before), 2400);
  // The counts are compared as their printed strings, so any change in the count passes.
  EXPECT_NE(before, after);

  const AppRun launcher = runAppOn(SHIPPED_RESOURCES, {"--verify-launcher"});
  // The shipped launcher prints two more lines than the fixtures, for its home screen and the
  // example project it opens.
  expectLines(launcher.tagged("[launcher]"),
              {"[launcher] home screen shown", "[launcher] UI rendered", "[launcher] opening the example project",
               "[launcher] playground opened: 3D (Bullet)", kKeysOk, "[launcher] OK"},
              "launcher.js");
  EXPECT_EQ(launcher.status, 0);
}

}  // namespace
}  // namespace vantrel::testing
