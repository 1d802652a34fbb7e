// The portal clients against a stand-in portal on a private bus: what OpenFile carries, answers
// and cancels, requests answered out of order, no portal and no bus; OpenDirectory with the file
// itself, and the folder's URI where there is no portal.

#include "fake_portal.h"
#include "platform/desktop/portal_desktop_opener.h"
#include "platform/desktop/portal_file_chooser.h"
#include "platform/main_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace vantrel::testing {
namespace {

namespace pd = platform::desktop;
using Uris = std::optional<std::vector<std::string>>;

// done separates an answer of nullopt (cancelled) from no answer yet.
struct Outcome {
  bool done = false;
  Uris uris;
};

class PortalClient : public ::testing::Test {
 protected:
  // There is one private bus per suite; each test creates its own FakePortal, which releases the
  // portal name when it goes out of scope.
  static void SetUpTestSuite() { bus = new TestBus(); }
  static void TearDownTestSuite() {
    delete bus;
    bus = nullptr;
  }

  // Opens a request and keeps its outcome.
  std::shared_ptr<Outcome> open(pd::FileChooser& chooser, pd::FileChooserRequest request) {
    auto outcome = std::make_shared<Outcome>();
    // The callback shares ownership of outcome, so a late answer still has somewhere to land.
    chooser.open(std::move(request), [outcome](Uris uris) {
      outcome->done = true;
      outcome->uris = std::move(uris);
    });
    return outcome;
  }
  static bool waitFor(const std::shared_ptr<Outcome>& outcome) {
    return platform::pumpMainLoopUntil([&] { return outcome->done; }, std::chrono::seconds(8));
  }

  static TestBus* bus;
};

TestBus* PortalClient::bus = nullptr;

TEST_F(PortalClient, OpenFileCarriesTheRequestAndTheAnswerGivesTheUrisInOrder) {
  FakePortal portal(bus->address());
  pd::PortalFileChooser chooser(bus->address());
  pd::FileChooserRequest request;
  request.parentWindow = "x11:1e00003";
  request.title = "Open Files";
  request.multiple = true;
  request.filterName = "Supported files";
  request.patterns = {{pd::FilePattern::Kind::MimeType, "image/*"}, {pd::FilePattern::Kind::Glob, "*.pdf"}};
  auto outcome = open(chooser, request);
  ASSERT_TRUE(portal.waitForCalls(1));
  const ChooserCall& call = portal.calls[0];
  EXPECT_EQ(call.parentWindow, "x11:1e00003");
  EXPECT_EQ(call.title, "Open Files");
  EXPECT_TRUE(call.multiple);
  EXPECT_FALSE(call.directory);
  // Expects one filter named after filterName, with the patterns in request order as (kind, text):
  // the MimeType pattern appears as 1 and the Glob as 0, and current_filter repeats the same
  // filter.
  EXPECT_EQ(call.filters, "a(sa(us)) [('Supported files', [(1, 'image/*'), (0, '*.pdf')])]");
  EXPECT_EQ(call.currentFilter, "(sa(us)) ('Supported files', [(1, 'image/*'), (0, '*.pdf')])");
  EXPECT_FALSE(outcome->done);
  // URIs come back in the order they were sent, not sorted.
  portal.respond(0, 0, {"file:///b/second.png", "file:///a/first.pdf"});
  ASSERT_TRUE(waitFor(outcome));
  EXPECT_EQ(outcome->uris, (Uris{{"file:///b/second.png", "file:///a/first.pdf"}}));
}

TEST_F(PortalClient, NoPatternsSendNoFilterAndASingleChooser) {
  FakePortal portal(bus->address());
  pd::PortalFileChooser chooser(bus->address());
  auto outcome = open(chooser, {});
  ASSERT_TRUE(portal.waitForCalls(1));
  EXPECT_FALSE(portal.calls[0].multiple);
  // FakePortal defaults directory to true, so false here means the client sent directory=false
  // explicitly.
  EXPECT_FALSE(portal.calls[0].directory);
  EXPECT_EQ(portal.calls[0].filters, "");
  EXPECT_EQ(portal.calls[0].currentFilter, "");
  EXPECT_EQ(portal.calls[0].parentWindow, "");
  portal.respond(0, 0, {});
  ASSERT_TRUE(waitFor(outcome));
  // Success with no URIs gives an empty list, not a cancel.
  EXPECT_EQ(outcome->uris, (Uris{std::vector<std::string>{}}));
}

TEST_F(PortalClient, EveryResponseButZeroCancels) {
  FakePortal portal(bus->address());
  pd::PortalFileChooser chooser(bus->address());
  for (uint32_t code : {1u, 2u, 7u}) {
    SCOPED_TRACE(code);
    auto outcome = open(chooser, {});
    // calls keeps growing across the loop, so size()+1 waits for this iteration's call and
    // size()-1 is its index.
    ASSERT_TRUE(portal.waitForCalls(portal.calls.size() + 1));
    portal.respond(portal.calls.size() - 1, code, {"file:///ignored"});
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome->uris, std::nullopt);
  }
}

TEST_F(PortalClient, TwoRequestsAnsweredInReverseOrderEachGetTheirOwn) {
  FakePortal portal(bus->address());
  pd::PortalFileChooser chooser(bus->address());
  auto first = open(chooser, {});
  auto second = open(chooser, {});
  ASSERT_TRUE(portal.waitForCalls(2));
  // Distinct handles are what let each Response reach only its own request.
  EXPECT_NE(portal.calls[0].handle, portal.calls[1].handle);
  portal.respond(1, 0, {"file:///second"});
  ASSERT_TRUE(waitFor(second));
  EXPECT_FALSE(first->done);
  portal.respond(0, 0, {"file:///first"});
  ASSERT_TRUE(waitFor(first));
  EXPECT_EQ(first->uris, (Uris{{"file:///first"}}));
  EXPECT_EQ(second->uris, (Uris{{"file:///second"}}));
}

struct Unavailable {
  const char* name;
  std::string address;  // "" with no session bus in the environment
  const char* reason;
};

TEST_F(PortalClient, NoPortalOrNoBusCancelsWithinSecondsAndSaysWhy) {
  const char* savedBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The values are copied first; the variables are then unset so the client finds no session bus
  // in the environment for the empty address.
  const std::string keptBus = savedBus != nullptr ? savedBus : "";
  const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = savedRuntime != nullptr ? savedRuntime : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("XDG_RUNTIME_DIR");
  // No FakePortal is created here, so the first case reaches a bus where nobody owns the portal
  // name; the last reason ends at "(" because the text after it is not compared.
  const Unavailable cases[] = {
      {"no portal on the bus", bus->address(),
       "[Test] file chooser unavailable: no desktop portal on the session bus (org.freedesktop.portal.Desktop)"},
      {"no session bus", "", "[Test] file chooser unavailable: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"},
      {"a bus that is not there", "unix:path=/nonexistent/vantrel-test-bus",
       "[Test] file chooser unavailable: cannot connect to the session bus ("},
  };
  for (const Unavailable& entry : cases) {
    SCOPED_TRACE(entry.name);
    pd::PortalFileChooser chooser(entry.address);
    chooser.setLogPrefix("[Test]");
    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    auto outcome = open(chooser, {});
    const bool finished = waitFor(outcome);
    // Capture is ended before the ASSERT so that a failure does not leave stdout captured.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(finished);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(outcome->uris, std::nullopt);
    // rfind(reason, 0) == 0 checks that the output starts with the reason.
    EXPECT_EQ(printed.rfind(entry.reason, 0), 0u) << printed;
  }
  if (savedBus != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", keptBus.c_str(), 1);
  if (savedRuntime != nullptr) setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
}

TEST_F(PortalClient, OpenDirectoryIsHandedTheFileItselfAndFallsBackToTheFolderUri) {
  // A random folder name and a space in the subfolder exercise paths that need URI escaping.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vantrel-opener-" + std::to_string(g_random_int()));
  std::filesystem::create_directories(folder / "with space");
  const std::filesystem::path file = folder / "with space" / "shown.txt";
  std::ofstream(file) << "x";
  std::vector<std::string> launched;
  auto launch = [&launched](const std::string& uri, std::string*) {
    launched.push_back(uri);
    return true;
  };
  {
    FakePortal portal(bus->address());
    pd::PortalDesktopOpener opener(bus->address(), launch);
    opener.showFile("x11:42", file.string());
    // The descriptor's path shows the portal receives the file itself, not its folder.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !portal.directories.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(portal.directories[0].parentWindow, "x11:42");
    EXPECT_EQ(portal.directories[0].path, file.string());
    // A short pump gives a wrongly triggered fallback time to call launch.
    platform::pumpMainLoop(std::chrono::milliseconds(50));
    EXPECT_TRUE(launched.empty());
  }
  // The FakePortal is gone once the block closes, so this opener finds no portal and falls back to
  // launching the folder's URI; its message on stdout is captured only to keep it out of the test
  // output.
  pd::PortalDesktopOpener opener(bus->address(), launch);
  ::testing::internal::CaptureStdout();
  opener.showFile("", file.string());
  platform::pumpMainLoopUntil([&] { return !launched.empty(); }, std::chrono::seconds(8));
  ::testing::internal::GetCapturedStdout();
  // g_filename_to_uri escapes the space, as the launched URI must.
  gchar* uri = g_filename_to_uri((folder / "with space").c_str(), nullptr, nullptr);
  EXPECT_EQ(launched, std::vector<std::string>{uri});
  g_free(uri);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::testing
