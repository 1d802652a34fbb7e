// `_creatorUtils.openFilePicker` through the desktop picker and a fake chooser: the filters an
// accept value asks for, picks whose bytes come back through buffer ids, cancels, names,
// entries that cannot be read, and pickers answered out of order.

#include "picker_world.h"

#include <nlohmann/json.hpp>

#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::testing {
namespace {

namespace pd = platform::desktop;

constexpr const char* kShow =
    "function show(list) { test.report(arguments.length === 0 ? 'none' : JSON.stringify(list)); }";

std::string patternsText(const std::vector<pd::FilePattern>& patterns) {
  std::string text;
  for (const pd::FilePattern& pattern : patterns) {
    if (!text.empty()) text += " ";
    text += (pattern.kind == pd::FilePattern::Kind::MimeType ? "mime:" : "glob:") + pattern.value;
  }
  return text;
}

using DesktopPicker = PickerWorld;

struct AcceptCase {
  const char* accept;  // script text
  const char* patterns;
};

TEST_F(DesktopPicker, AcceptValuesBecomeTheChoosersFilter) {
  const AcceptCase cases[] = {
      {"'image/*'", "mime:image/*"},
      {"['image/*', '.pdf']", "mime:image/* glob:*.pdf"},
      {"['video/*', 'audio/*', 'text/*']", "mime:video/* mime:audio/* mime:text/*"},
      {"'application/pdf'", "mime:application/pdf"},
      {"'IMAGE/PNG'", "mime:image/png"},
      {"'pdf'", "glob:*.pdf"},
      {"'..jpg..'", "glob:*.jpg"},
      {"['Image/*', 'image/x-no-such-type', '.nosuchextension', '.', '']", ""},
      {"['image/*', 3]", ""},
      {"[]", ""},
      {"undefined", ""},
      {"42", ""},
  };
  eval(kShow);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].accept);
    eval(std::string("_creatorUtils.openFilePicker(show, null, ") + (i % 2 ? "true" : "false") + ", " +
         cases[i].accept + ");");
    ASSERT_TRUE(waitForRequests(i + 1));
    const pd::FileChooserRequest& request = chooser->requests[i];
    EXPECT_EQ(patternsText(request.patterns), cases[i].patterns);
    EXPECT_EQ(request.multiple, i % 2 == 1);
    EXPECT_EQ(request.parentWindow, "");
  }
}

TEST_F(DesktopPicker, SingleAndMultiplePicksArriveInOrderWithTheirBytes) {
  const std::string binary("\x00\x01\xff zero", 9);
  const std::string one = uriOf(makeFile("one.txt", "first file"));
  const std::string two = uriOf(makeFile("two.bin", binary));
  eval(kShow);
  eval("_creatorUtils.openFilePicker(show, null, false, 'text/*');");
  ASSERT_TRUE(waitForRequests(1));
  answer(0, std::vector<std::string>{two, one});  // one file wanted: the first counts
  std::vector<std::string> got = waitForReports(1);
  ASSERT_EQ(got.size(), 1u);
  nlohmann::json list = nlohmann::json::parse(got[0]);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0][1], "two.bin");
  EXPECT_EQ(list[0][2], 9);
  EXPECT_EQ(bytesOf(list[0][0].get<int64_t>()), binary);

  eval("_creatorUtils.openFilePicker(show, null, true, []);");
  ASSERT_TRUE(waitForRequests(2));
  answer(1, std::vector<std::string>{one, two, one});
  got = waitForReports(1);
  ASSERT_EQ(got.size(), 1u);
  list = nlohmann::json::parse(got[0]);
  ASSERT_EQ(list.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"one.txt", "first file"}, {"two.bin", binary}, {"one.txt", "first file"}};
  std::set<int64_t> ids;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i][1], expected[i].first);
    EXPECT_EQ(list[i][2], expected[i].second.size());
    EXPECT_EQ(bytesOf(list[i][0].get<int64_t>()), expected[i].second);
    ids.insert(list[i][0].get<int64_t>());
  }
  EXPECT_EQ(ids.size(), 3u);  // every file its own buffer
}

TEST_F(DesktopPicker, CancelsGiveNoArgumentOrAnEmptyList) {
  eval(kShow);
  eval("_creatorUtils.openFilePicker(show, null, false);"
       "_creatorUtils.openFilePicker(show, null, true);"
       "_creatorUtils.openFilePicker(show, null, true);");
  ASSERT_TRUE(waitForRequests(3));
  answer(0, std::nullopt);
  answer(1, std::nullopt);
  answer(2, std::vector<std::string>{});
  EXPECT_EQ(waitForReports(3), (std::vector<std::string>{"none", "[]", "[]"}));
}

// The files answer the chooser one after another: the new world's pick reports after the
// released world's picks were completed.
TEST_F(DesktopPicker, AWorldReleasedWhileTheChooserIsOpenTakesNoBytesIntoTheStore) {
  const std::string one = uriOf(makeFile("one.txt", "first file"));
  engine->run("var booted = true;");
  eval("_creatorUtils.openFilePicker(function () {}, null, false);"
       "_creatorUtils.openFilePicker(function () {}, null, true);");
  ASSERT_TRUE(waitForRequests(2));
  eval("_creatorUtils.restart();");
  pump();
  const int64_t before = store("mark");
  answer(0, std::vector<std::string>{one});
  answer(1, std::vector<std::string>{one, one});
  eval(std::string(kShow) + "_creatorUtils.openFilePicker(show, null, false);");
  ASSERT_TRUE(waitForRequests(3));
  answer(2, std::vector<std::string>{one});
  const std::vector<std::string> got = waitForReports(1);
  ASSERT_EQ(got.size(), 1u);
  const nlohmann::json list = nlohmann::json::parse(got[0]);
  EXPECT_EQ(list[0][0].get<int64_t>(), before + 1) << "the released world's files went into the store";
}

TEST_F(DesktopPicker, NamesAreDecodedFromTheUri) {
  const char* names[] = {"with space.txt", "naïve ünïcödé 名前.txt", "100%.txt", "%41%2F.txt", "#hash?.txt"};
  std::vector<std::string> uris;
  for (const char* name : names) uris.push_back(uriOf(makeFile(name, name)));
  eval(kShow);
  eval("_creatorUtils.openFilePicker(show, null, true, '');");
  ASSERT_TRUE(waitForRequests(1));
  answer(0, uris);
  const std::vector<std::string> got = waitForReports(1);
  ASSERT_EQ(got.size(), 1u);
  const nlohmann::json list = nlohmann::json::parse(got[0]);
  ASSERT_EQ(list.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(list[i][1], names[i]);
    EXPECT_EQ(bytesOf(list[i][0].get<int64_t>()), names[i]);
  }
}

TEST_F(DesktopPicker, UnreadableEntriesAreLeftOutWithALineAndAnEmptyFileStillCounts) {
  const std::filesystem::path empty = makeFile("empty.txt", "");
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  // Sparse: one byte over the limit without writing it.
  const std::filesystem::path big = makeFile("big.bin", "");
  ASSERT_EQ(truncate(big.c_str(), (off_t{256} << 20) + 1), 0);
  eval(kShow);
  eval("_creatorUtils.openFilePicker(show, null, true);");
  ASSERT_TRUE(waitForRequests(1));
  ::testing::internal::CaptureStdout();
  answer(0, std::vector<std::string>{uriOf(folder / "missing.txt"), uriOf(folder / "folder"), uriOf(empty),
                                     uriOf(folder / "fifo"), "https://example.com/remote.txt",
                                     "file://otherhost/etc/hosts", uriOf(big)});
  std::vector<std::string> got = waitForReports(1);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(got.size(), 1u);
  const nlohmann::json list = nlohmann::json::parse(got[0]);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0][1], "empty.txt");
  EXPECT_EQ(list[0][2], 0);
  EXPECT_EQ(bytesOf(list[0][0].get<int64_t>()), "");
  EXPECT_EQ(printed,
            "[FilePicker] cannot read missing.txt: No such file or directory\n"
            "[FilePicker] cannot read folder: not a regular file\n"
            "[FilePicker] cannot read fifo: not a regular file\n"
            "[FilePicker] cannot read remote.txt: not a local file\n"
            "[FilePicker] cannot read hosts: not a local file\n"
            "[FilePicker] cannot read big.bin: larger than 256 MiB\n");

  // A single pick of what cannot be read completes with no file.
  eval("_creatorUtils.openFilePicker(show, null, false);");
  ASSERT_TRUE(waitForRequests(2));
  ::testing::internal::CaptureStdout();
  answer(1, std::vector<std::string>{uriOf(folder / "fifo")});
  got = waitForReports(1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[FilePicker] cannot read fifo: not a regular file\n");
  EXPECT_EQ(got, std::vector<std::string>{"none"});
}

TEST_F(DesktopPicker, PickersAnsweredInReverseOrderEachGetTheirFiles) {
  const std::string a = uriOf(makeFile("a.txt", "A"));
  const std::string b = uriOf(makeFile("b.txt", "B"));
  eval("_creatorUtils.openFilePicker(function (l) { test.report('first ' + l[0][1]); }, null, false);"
       "_creatorUtils.openFilePicker(function (l) { test.report('second ' + l[0][1]); }, null, true);");
  ASSERT_TRUE(waitForRequests(2));
  answer(1, std::vector<std::string>{b});
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"second b.txt"});
  answer(0, std::vector<std::string>{a});
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"first a.txt"});
}

TEST_F(DesktopPicker, TypesComeFromTheMimeDatabase) {
  const std::pair<const char*, const char*> cases[] = {{"picture.png", "image/png"},
                                                       {"notes.txt", "text/plain"},
                                                       {"paper.PDF", "application/pdf"},
                                                       {"data.vantrel-unknown", "application/octet-stream"},
                                                       {"noextension", "application/octet-stream"}};
  std::vector<std::string> uris;
  for (const auto& entry : cases) uris.push_back(uriOf(makeFile(entry.first, "x")));
  std::optional<std::vector<FileResponse>> files;
  picker().openFilePickerMultiple({}, [&files](std::vector<FileResponse> got) { files = std::move(got); });
  ASSERT_TRUE(waitForRequests(1));
  answer(0, uris);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return files.has_value(); }, std::chrono::seconds(5)));
  ASSERT_EQ(files->size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ((*files)[i].name, cases[i].first);
    EXPECT_EQ((*files)[i].type, cases[i].second) << cases[i].first;
    EXPECT_EQ((*files)[i].size, 1);
  }
}

TEST_F(DesktopPicker, TheWindowIsTheChoosersParent) {
  installPicker([] { return std::optional<std::string>(x11ParentWindow(0x1e00003)); });
  eval(kShow);
  eval("_creatorUtils.openFilePicker(show, null, false);");
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(chooser->requests[0].parentWindow, "x11:1e00003");
  EXPECT_EQ(x11ParentWindow(0), "");
}

}  // namespace
}  // namespace vantrel::testing
