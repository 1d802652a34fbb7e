// Toasts, themes and font registration through `_creatorUI`.

#include "ui_bridge_fixture.h"

#include "services/buffers.h"
#include "services/resources/vantrel_resources.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vantrel::testing {
namespace {

// Records each toast and each registration. The registrar writes `family|weight|style|size`, with
// '-' for an absent weight or style, and refuses empty byte spans, so an empty buffer makes
// registration fail.
class FontToastTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    store().onToast = [this](const std::string& message, std::int32_t ms) { toasts.push_back({message, ms}); };
    store().fontRegistrar = [this](const std::string& family, std::optional<std::int32_t> weight,
                                   std::optional<std::string> style, std::span<const std::uint8_t> bytes) {
      registered.push_back(family + "|" + (weight ? std::to_string(*weight) : "-") + "|" + style.value_or("-") + "|" +
                           std::to_string(bytes.size()));
      return !bytes.empty();
    };
    run("var answers = []; function ok() { answers.push('ok'); } function bad(m) { answers.push(m); }");
  }
  void TearDown() override {
    // Clears the resource folders registered during a case before the base teardown runs.
    VantrelResources::resetRegistrations();
    UIBridgeTest::TearDown();
  }
  // Pumps until the answers hold `count` entries (file reads come from a worker thread).
  void awaitAnswers(int count) {
    // At most 500 rounds of 2 ms, about one second, stopping as soon as `count` answers exist.
    for (int i = 0; i < 500 && number("answers.length") < count; ++i) {
      usleep(2000);
      pump();
    }
  }
  std::vector<std::pair<std::string, std::int32_t>> toasts;
  std::vector<std::string> registered;
};

// Expected: no duration gives 2000 ms, a non-number gives 0, 1500.7 truncates to 1500, -10 clamps
// to 0, and 1e12 clamps to 60000. An object is turned to text through its `toString`; a
// null-prototype object has no text form and gives an empty message.
TEST_F(FontToastTest, ToastDurationsDefaultConvertAndStayInRange) {
  run("_creatorUI.toast('hello'); _creatorUI.toast('a', 'soon'); _creatorUI.toast('b', 1500.7);"
      "_creatorUI.toast('c', -10); _creatorUI.toast('d', 1e12); _creatorUI.toast({toString: function () { return 'obj'; }}, 10);"
      "_creatorUI.toast(Object.create(null), 10);");
  ASSERT_EQ(toasts.size(), 7u);
  EXPECT_EQ(toasts[0], std::make_pair(std::string("hello"), 2000));
  EXPECT_EQ(toasts[1].second, 0);
  EXPECT_EQ(toasts[2].second, 1500);
  EXPECT_EQ(toasts[3].second, 0);
  EXPECT_EQ(toasts[4].second, 60000);
  EXPECT_EQ(toasts[5].first, "obj");
  EXPECT_EQ(toasts[6].first, "") << "no text form";
}

TEST_F(FontToastTest, ToastWithoutAHookConvertsNothing) {
  // With no toast hook the message is never converted, so its `toString` does not run.
  store().onToast = nullptr;
  run("var converted = false; _creatorUI.toast({toString: function () { converted = true; return ''; }});");
  EXPECT_EQ(text("String(converted)"), "false");
}

// Strings are kept as written, numbers gain a "px" suffix (12 becomes "12px", 0.5 becomes
// "0.5px"), and null erases the variable.
TEST_F(FontToastTest, ThemeValuesBecomeVariables) {
  run("_creatorUI.setTheme({accent: '#ff0000', gap: 12, half: 0.5, gone: null});");
  EXPECT_STREQ(getThemeValue("accent"), "#ff0000");
  EXPECT_STREQ(getThemeValue("gap"), "12px");
  EXPECT_STREQ(getThemeValue("half"), "0.5px");
  EXPECT_STREQ(getThemeValue("gone"), "");
  // Booleans count as the numbers 1 and 0; objects erase; non-objects change nothing.
  run("_creatorUI.setTheme({accent: true, gap: {}}); _creatorUI.setTheme(null); _creatorUI.setTheme(3);");
  EXPECT_STREQ(getThemeValue("accent"), "1px");
  EXPECT_STREQ(getThemeValue("gap"), "");
}

// The URL `id:<n>` names a buffer in `Buffers`. The weight 700.9 is truncated to 700. The answer
// never comes inside the call; one pump delivers it.
TEST_F(FontToastTest, BufferFontsRegisterOnALaterTurn) {
  const std::vector<std::uint8_t> face(100, 7);
  const std::int64_t id = Buffers::putBuffer(face);
  eval("_creatorUI.registerFont('Face', 'id:" + std::to_string(id) + "', {weight: 700.9, style: 'italic'}, ok, bad);");
  EXPECT_EQ(number("answers.length"), 0) << "never inside the call";
  pump();
  EXPECT_EQ(text("answers.join()"), "ok");
  EXPECT_EQ(registered, std::vector<std::string>{"Face|700|italic|100"});
  // Removes the buffer so it does not outlive this case.
  Buffers::remove(id);
}

TEST_F(FontToastTest, EveryFailureAnswersThroughTheErrorCallback) {
  // Four different failures: a buffer id that does not exist (with options given as a number),
  // text that is no URL (with a non-numeric weight), a file outside every registered folder, and a
  // data URL.
  eval("_creatorUI.registerFont('Stale', 'id:987654321', 5, ok, bad);"
       "_creatorUI.registerFont('NoUrl', 'not a url', {weight: 'bold'}, ok, bad);"
       "_creatorUI.registerFont('Outside', 'file:///etc/hostname', {}, ok, bad);"
       "_creatorUI.registerFont('Data', 'data:text/plain,abc', {}, ok, bad);");
  // Even immediate failures are answered on a later turn.
  EXPECT_EQ(number("answers.length"), 0);
  awaitAnswers(4);
  // The answers arrive in the order the calls were made.
  EXPECT_EQ(text("answers.join('|')"),
            "registerFont failed: Stale|registerFont failed: NoUrl|registerFont failed: Outside|"
            "registerFont failed: Data");
  EXPECT_TRUE(registered.empty()) << "no bytes reach the registry";
}

// Non-function callbacks are skipped on both sides. 'X' fails with no function to call, 'Face'
// succeeds with no function to call, and only 'Y' has a function `bad`, so it gives the one
// answer.
TEST_F(FontToastTest, CallbacksThatAreNotFunctionsAreSkipped) {
  const std::int64_t id = Buffers::putBuffer(std::vector<std::uint8_t>(100, 7));
  run("_creatorUI.registerFont('X', 'nothing', {}, 1, 'two');"
      "_creatorUI.registerFont('Face', 'id:" + std::to_string(id) + "', {}, 3, bad);"
      "_creatorUI.registerFont('Y', 'nothing', {}, null, bad);");
  awaitAnswers(1);
  pump();
  EXPECT_EQ(text("answers.join('|')"), "registerFont failed: Y") << "only a function answers";
  EXPECT_EQ(registered, std::vector<std::string>{"Face|-|-|100"}) << "a success with no function to call still registers";
  Buffers::remove(id);
}

TEST_F(FontToastTest, RefusedBytesAndAMissingRegistrarFail) {
  // The fixture's registrar refuses the empty buffer, so registration fails.
  const std::int64_t empty = Buffers::putBuffer(std::span<const std::uint8_t>());
  run("_creatorUI.registerFont('Empty', 'id:" + std::to_string(empty) + "', {}, ok, bad);");
  pump();
  EXPECT_EQ(text("answers.join()"), "registerFont failed: Empty");
  // Without any registrar, even three valid bytes fail.
  store().fontRegistrar = nullptr;
  const std::int64_t id = Buffers::putBuffer(std::vector<std::uint8_t>(3, 1));
  run("answers = []; _creatorUI.registerFont('NoRegistry', 'id:" + std::to_string(id) + "', {}, ok, bad);");
  pump();
  EXPECT_EQ(text("answers.join()"), "registerFont failed: NoRegistry");
}

TEST_F(FontToastTest, FilesInsideResourceFoldersAreRead) {
  namespace fs = std::filesystem;
  // The folder name includes the process id, so parallel runs do not share a folder.
  const fs::path folder = fs::path(::testing::TempDir()) / ("vantrel-fonts-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  { std::ofstream(folder / "face.ttf", std::ios::binary) << "0123456789"; }
  VantrelResources::registerFolder(folder);
  const std::string url = "file://" + (folder / "face.ttf").string();
  eval("_creatorUI.registerFont('File', '" + url + "', {style: 'normal'}, ok, bad);");
  awaitAnswers(1);
  EXPECT_EQ(text("answers.join()"), "ok");
  EXPECT_EQ(registered, std::vector<std::string>{"File|-|normal|10"});
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::testing
