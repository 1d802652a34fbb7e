// Clipboard, URLs, settings, camera, file picking and sharing, haptics and motion, with fakes in
// place of the desktop.

#include "services/system/pointer_settings.h"
#include "utils_world.h"

#include <thread>

namespace vantrel::testing {
namespace {

// Keeps the last written text; an empty optional means there is nothing to read.
struct FakeClipboard : Clipboard {
  std::optional<std::string> held;
  void write(const std::string& text) override { held = text; }
  std::optional<std::string> read() override { return held; }
};

// Appends each opened URL to a vector the test owns, which must outlive the fake.
struct FakeOpener : UrlOpener {
  std::vector<std::string>* opened;
  explicit FakeOpener(std::vector<std::string>* log) : opened(log) {}
  void open(const std::string& url) override { opened->push_back(url); }
};

// status returns answer as set; request answers grant from a detached thread, so the test sees
// whether the answer reaches scripts on the main thread.
struct FakeCamera : CameraAccess {
  Status answer = Status::NotDetermined;
  bool grant = false;
  Status status() override { return answer; }
  void request(std::function<void(bool)> done) override {
    std::thread([done = std::move(done), granted = grant] { done(granted); }).detach();
  }
};

// Counts each open in an int the test owns.
struct FakeSettings : SystemSettings {
  int* opened;
  explicit FakeSettings(int* count) : opened(count) {}
  void open() override { ++*opened; }
};

// Records every accept list and shared buffer; the single picker answers with the first file and
// the multiple picker with all of them, or with nothing when cancel is set, always on a later
// main-loop turn through postToMain.
struct FakePicker : FilePicker {
  std::vector<std::vector<std::string>> accepts;
  std::vector<FileResponse> files;
  bool cancel = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> shared;

  void openFilePicker(std::vector<std::string> accept, std::function<void(std::optional<FileResponse>)> done) override {
    accepts.push_back(std::move(accept));
    std::optional<FileResponse> file;
    if (!cancel && !files.empty()) file = files.front();
    platform::postToMain([done = std::move(done), file] { done(file); });
  }
  void openFilePickerMultiple(std::vector<std::string> accept,
                              std::function<void(std::vector<FileResponse>)> done) override {
    accepts.push_back(std::move(accept));
    std::vector<FileResponse> chosen = cancel ? std::vector<FileResponse>{} : files;
    platform::postToMain([done = std::move(done), chosen] { done(chosen); });
  }
  void shareMedia(std::vector<uint8_t> data, std::optional<std::string> name) override {
    // Keeps the shared bytes as a string beside the name so that tests can compare them directly.
    shared.emplace_back(std::string(data.begin(), data.end()), std::move(name));
  }
};

// Builds a picked file whose size equals its byte count.
FileResponse file(std::string name, std::string bytes) {
  FileResponse response;
  response.name = std::move(name);
  response.size = static_cast<int64_t>(bytes.size());
  response.data.assign(bytes.begin(), bytes.end());
  return response;
}

using DesktopEntries = UtilsWorld;

// Before the fake is installed, reads use the process's own clipboard: nothing yet rejects,
// 'héllo' comes back, empty text rejects, and a missing argument is stored as "undefined".
TEST_F(DesktopEntries, ClipboardGivesBackWhatWasWrittenAndRejectsWhenEmpty) {
  eval("function got(t) { test.report('text ' + t); }"
       "function empty(e) { test.report((e instanceof Error) + ' ' + e.message); }");
  // The process's own clipboard: no video device in these tests.
  eval("_creatorUtils.clipboardRead(got, empty);");
  eval("_creatorUtils.clipboardWrite('héllo'); _creatorUtils.clipboardRead(got, empty);");
  eval("_creatorUtils.clipboardWrite(''); _creatorUtils.clipboardRead(got, empty);");
  eval("_creatorUtils.clipboardWrite(); _creatorUtils.clipboardRead(got, empty);");
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"true Clipboard is empty", "text héllo", "true Clipboard is empty",
                                                     "text undefined"}));

  // The raw reference stays usable after ownership moves into utils(), so the test can change what
  // the fake holds.
  auto fake = std::make_unique<FakeClipboard>();
  FakeClipboard& clipboard = *fake;
  utils().clipboard = std::move(fake);
  clipboard.held = "from the desktop";
  eval("_creatorUtils.clipboardRead(got, empty);");
  clipboard.held.reset();
  eval("_creatorUtils.clipboardRead(got, empty);");
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"text from the desktop", "true Clipboard is empty"}));
}

// Only http, https and mailto are opened, with the scheme matched in any case, and only when pump
// runs; file: and javascript: are refused with a line naming the scheme, while strings with no
// scheme, including the empty, spaced and relative ones and a missing argument, are dropped
// without a line.
TEST_F(DesktopEntries, OpenUrlOpensOnlyWebAndMailUrlsOnTheNextTurn) {
  std::vector<std::string> opened;
  utils().urlOpener = std::make_unique<FakeOpener>(&opened);
  const std::string printed = printedBy([&] {
    eval("_creatorUtils.openUrl('https://example.com/a?b=c');"
         "_creatorUtils.openUrl('HTTP://example.com/');"
         "_creatorUtils.openUrl('mailto:someone@example.com');"
         "_creatorUtils.openUrl('file:///etc/passwd');"
         "_creatorUtils.openUrl('javascript:alert(1)');"
         "_creatorUtils.openUrl('not a url');"
         "_creatorUtils.openUrl('');"
         "_creatorUtils.openUrl();"
         "_creatorUtils.openUrl('https://exa mple.com/');"
         "_creatorUtils.openUrl('/relative/path');");
    EXPECT_TRUE(opened.empty());
    pump();
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a?b=c", "HTTP://example.com/",
                                              "mailto:someone@example.com"}));
  EXPECT_EQ(printed,
            "Vantrel: openUrl refused \"file:\" (only http, https and mailto URLs are opened)\n"
            "Vantrel: openUrl refused \"javascript:\" (only http, https and mailto URLs are opened)\n");
}

// openAppSettings calls the desktop during the eval, without a pump.
TEST_F(DesktopEntries, OpenAppSettingsAsksTheDesktopAtOnce) {
  int opened = 0;
  utils().systemSettings = std::make_unique<FakeSettings>(&opened);
  eval("_creatorUtils.openAppSettings();");
  EXPECT_EQ(opened, 1);
}

// A decided status answers inside the call: Authorized calls granted with no arguments and Denied
// calls denied with an Error.
TEST_F(DesktopEntries, CameraAnswersAtOnceWhenDecidedAndOnTheMainThreadWhenAsked) {
  auto fake = std::make_unique<FakeCamera>();
  FakeCamera& camera = *fake;
  utils().camera = std::move(fake);
  eval("function granted() { test.report('granted ' + arguments.length); }"
       "function denied(e) { test.report((e instanceof Error) + ' ' + e.message); }");

  camera.answer = CameraAccess::Status::Authorized;
  eval("_creatorUtils.requestCamera(granted, denied); test.report('returned');");
  camera.answer = CameraAccess::Status::Denied;
  eval("_creatorUtils.requestCamera(granted, denied); test.report('returned');");
  EXPECT_EQ(takeReports(),
            (std::vector<std::string>{"granted 0", "returned", "true Camera is not available", "returned"}));

  // An undecided status asks the fake, whose answers come later from other threads, so only
  // 'returned' is reported before the main loop runs.
  camera.answer = CameraAccess::Status::NotDetermined;
  camera.grant = true;
  eval("_creatorUtils.requestCamera(granted, denied); test.report('returned');");
  camera.grant = false;
  eval("_creatorUtils.requestCamera(granted, denied);");
  EXPECT_EQ(takeReports(), std::vector<std::string>{"returned"});
  // Works the main loop until both answers arrived or ten seconds passed.
  platform::pumpMainLoopUntil([&] { return reports.size() >= 2; }, std::chrono::seconds(10));
  std::vector<std::string> answers = takeReports();
  std::sort(answers.begin(), answers.end());  // the two answers race each other
  EXPECT_EQ(answers, (std::vector<std::string>{"granted 0", "true Camera is not available"}));
}

// Each picked file becomes [buffer id, name, size], and show reads the id back through
// fetchToText.
TEST_F(DesktopEntries, PickedFilesArriveAsBufferIdsNamesAndSizes) {
  auto fake = std::make_unique<FakePicker>();
  FakePicker& picker = *fake;
  utils().filePicker = std::move(fake);
  picker.files = {file("a.png", "PNG!"), file("b.txt", "")};
  eval("function show(list) { test.report(arguments.length === 0 ? 'none' : JSON.stringify(list.map(function (e) {"
       " return [_creatorUtils.fetchToText(e[0]), e[1], e[2]]; }))); }");

  eval("_creatorUtils.openFilePicker(show, null, false, 'image/*');"
       "_creatorUtils.openFilePicker(show, null, true, ['image/*', '.pdf']);"
       "test.report('returned');");
  EXPECT_EQ(takeReports(), std::vector<std::string>{"returned"});
  pump();
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"[[\"PNG!\",\"a.png\",4]]",
                                                     "[[\"PNG!\",\"a.png\",4],[\"\",\"b.txt\",0]]"}));

  // With cancel set, the single picker calls back with no arguments and the multiple picker,
  // chosen here by the truthy 1, with an empty list.
  picker.cancel = true;
  eval("_creatorUtils.openFilePicker(show, null, false, ['image/*', 3]);"
       "_creatorUtils.openFilePicker(show, null, 1, 42);");
  pump();
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"none", "[]"}));
  // A string accept becomes one entry and a string array is kept; an array holding a non-string or
  // a non-string value gives an empty list.
  EXPECT_EQ(picker.accepts, (std::vector<std::vector<std::string>>{{"image/*"}, {"image/*", ".pdf"}, {}, {}}));
}

// Without a fake the picker cancels at once: zero arguments for single, an empty list for
// multiple.
TEST_F(DesktopEntries, TheStandInPickerCancelsAndShareMediaHandsOverLiveBuffers) {
  eval("_creatorUtils.openFilePicker(function () { test.report('single ' + arguments.length); }, null, false);"
       "_creatorUtils.openFilePicker(function (l) { test.report('multiple ' + JSON.stringify(l)); }, null, true);");
  pump();
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"single 0", "multiple []"}));

  auto fake = std::make_unique<FakePicker>();
  FakePicker& picker = *fake;
  utils().filePicker = std::move(fake);
  const std::string id = std::to_string(store("image"));
  // shareMedia passes the buffer's bytes; a missing name arrives as the text "undefined".
  eval("_creatorUtils.shareMedia(" + id + ", 'name'); _creatorUtils.shareMedia(" + id + ");");
  ASSERT_EQ(picker.shared.size(), 2u);
  EXPECT_EQ(picker.shared[0], (std::pair<std::string, std::optional<std::string>>{"image", "name"}));
  EXPECT_EQ(picker.shared[1].second, "undefined");
}

// With no devices, motion is unavailable, motionStart gives false, the sample is null, and
// motionStop and vibrate return undefined.
TEST_F(DesktopEntries, MotionHapticsAndPointerSettingsAnswerWithoutDevices) {
  EXPECT_EQ(text("[_creatorUtils.motionAvailable(), _creatorUtils.motionStart(16), _creatorUtils.getMotionSample(),"
                 " typeof _creatorUtils.motionStop(), typeof _creatorUtils.vibrate('light'),"
                 " typeof _creatorUtils.vibrate()].map(String).join()"),
            "false,false,null,undefined,undefined,undefined");
  // setPreciseTouch stores the truthiness of its argument in PointerSettings::preciseTouch, so 0
  // turns it off.
  eval("_creatorUtils.setPreciseTouch(true);");
  EXPECT_TRUE(PointerSettings::preciseTouch);
  eval("_creatorUtils.setPreciseTouch(0);");
  EXPECT_FALSE(PointerSettings::preciseTouch);
}

}  // namespace
}  // namespace vantrel::testing
