// Store files across runs of the runner, each run a process of its own on one user data folder:
// a damaged file with a long name, a save killed half way, and store names and keys that no file
// could hold apart.

#include "child_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets a fresh folder; every child started from it gets XDG_DATA_HOME set to the
// folder's "data", and `storage` is where the tests look for the store files the runner keeps
// under that data home.
class StoreFilesRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of the buffer in place, so after the call `pattern` holds the
    // name of the folder it made.
    std::string pattern = (fs::temp_directory_path() / "vantrel-store-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    storage = folder / "data" / "Vantrel" / "storage";
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(folder, ignored);
  }

  // The script is written into the test folder and run by the runner binary with a 60 second
  // timeout, so a run that hangs still ends and the test goes on.
  std::unique_ptr<ChildProcess> start(const std::string& name, const std::string& code) const {
    const fs::path script = folder / name;
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the child starts.
    std::ofstream(script) << code;
    return std::make_unique<ChildProcess>(VANTREL_SCRIPT_BINARY,
                                          std::vector<std::string>{"--timeout", "60", script.string()},
                                          std::vector<std::string>{"XDG_DATA_HOME=" + (folder / "data").string()});
  }

  // Sorted so that tests can compare whole lists; empty until a run has made the storage folder.
  std::vector<std::string> stored() const {
    std::vector<std::string> names;
    if (!fs::exists(storage)) return names;
    for (const auto& entry : fs::directory_iterator(storage)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The temporary files of saves under way are the entries whose names begin with a dot.
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> names;
    for (const std::string& name : stored()) {
      if (name.starts_with(".")) names.push_back(name);
    }
    return names;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder;
  fs::path storage;
};

TEST_F(StoreFilesRunner, ADamagedFileOfAStoreWithALongNameIsKeptAsideAndStaysAfterASave) {
  // 200 characters give a store file name longer than 230, as checked below, so a name for the
  // damaged copy, with its added suffix, only fits the 255 limit once cut.
  const std::string name(200, 's');
  {
    const auto first = start("first.js", "_creatorUtils.localStorageSetStorage('" + name +
                                             "'); _creatorUtils.localStorageSetValue('v', '1'); test.exit(0);");
    ASSERT_EQ(first->end(), 0) << first->transcript();
  }
  const std::vector<std::string> files = stored();
  ASSERT_EQ(files.size(), 1u);
  const std::string file = files[0];
  EXPECT_GT(file.size(), 230u) << file;
  // The JSON is cut off inside a string, so the next run cannot parse it.
  std::ofstream(storage / file) << "{\"v\": \"precious";  // cut short

  const auto second = start("second.js", "var u = _creatorUtils; u.localStorageSetStorage('" + name + "');\n" +
                                              "console.log('[store] v=' + u.localStorageGetValue('v'));\n" +
                                              "u.localStorageSetValue('w', '2'); test.exit(0);");
  ASSERT_EQ(second->end(), 0) << second->transcript();
  // The damaged value is not read back, even in part.
  EXPECT_EQ(second->after("[store] "), "v=undefined");
  // The file holds only what the second run wrote; nothing of the damaged contents is merged in.
  EXPECT_EQ(nlohmann::json::parse(read(storage / file)), nlohmann::json({{"w", "2"}}));
  std::vector<std::string> aside;
  for (const std::string& other : stored()) {
    if (other != file) aside.push_back(other);
  }
  ASSERT_EQ(aside.size(), 1u) << second->transcript();
  // 255 bytes is the longest file name the usual Linux file systems take.
  EXPECT_LE(aside[0].size(), 255u);
  // The copy kept aside holds the damaged bytes unchanged.
  EXPECT_EQ(read(storage / aside[0]), "{\"v\": \"precious");
  // Exactly one line, naming both the project and the file the damaged copy was kept as.
  EXPECT_EQ(second->count("LocalStorage: unreadable file for project " + name + " kept as " + aside[0]), 1)
      << second->transcript();
}

// The runner saves a large value over and over; it is stopped while a save's temporary file is
// there and killed, as a crash or the desktop would end it.
TEST_F(StoreFilesRunner, AKillDuringASaveLeavesNoTemporaryFileAfterTheNextStart) {
  // Each round stores about 8 MiB and a counter, so a save lasts long enough for its temporary
  // file to be seen; setTimeout keeps the saves coming until the process is killed.
  const auto writer = start("writer.js", R"JS(
var u = _creatorUtils;
var big = "x".repeat(8 * 1024 * 1024);
var n = 0;
function again() {
  n += 1;
  u.localStorageSetValue("big", big + n);
  u.localStorageSetValue("n", String(n));
  setTimeout(again, 1);
}
again();
console.log("[writer] writing");
)JS");
  // Polling starts only once the script runs, so the storage folder is there to be looked at.
  ASSERT_TRUE(writer->waitForLine("[writer] writing")) << writer->transcript();
  bool caught = false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    if (temporaryFiles().empty()) {
      std::this_thread::sleep_for(1ms);
      continue;
    }
    // A stopped process cannot finish its save; kill returns before the stop takes effect, so
    // waitpid with WUNTRACED waits until it has.
    ASSERT_EQ(kill(writer->pid(), SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(writer->pid(), &status, WUNTRACED), writer->pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    // The save may have ended between the poll and the stop; then the writer is let go on and the
    // loop waits for the next save.
    caught = !temporaryFiles().empty();  // still there, the writer frozen half way
    if (!caught) kill(writer->pid(), SIGCONT);
  }
  ASSERT_TRUE(caught) << "no save was seen under way";
  // Killed while stopped, so the half-written temporary file stays behind, as the next assertion
  // checks.
  EXPECT_EQ(writer->end(SIGKILL), -SIGKILL);
  ASSERT_FALSE(temporaryFiles().empty());

  // The reader prints "nothing saved" when no save ever landed, "complete" when "big" matches the
  // round named by "n", and "broken" when it does not.
  const auto reader = start("reader.js", R"JS(
var u = _creatorUtils;
var n = u.localStorageGetValue("n");
var big = u.localStorageGetValue("big");
console.log("[reader] " + (n === undefined ? "nothing saved" : big === "x".repeat(8 * 1024 * 1024) + n ? "complete" : "broken"));
test.exit(0);
)JS");
  ASSERT_EQ(reader->end(), 0) << reader->transcript();
  // A killed save leaves either no store or a whole earlier save, never a value from one round
  // beside a counter from another.
  EXPECT_NE(reader->after("[reader] "), "broken");
  // Starting the reader removed the leftover temporary file.
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
  EXPECT_EQ(reader->count("LocalStorage: removed "), 1) << reader->transcript();
}

// Store names and keys holding a lone surrogate are refused; a value holding one is stored with
// U+FFFD in its place, and a line says so.
TEST_F(StoreFilesRunner, LoneSurrogatesAreRefusedInNamesAndKeysAndSaidOfValues) {
  // Each refused or changed call prints its own line, so the expected list mixes them with the
  // script's [check] lines in the order of the calls.
  const auto run = start("surrogates.js", R"JS(
var u = _creatorUtils;
function show(what, value) { console.log("[check] " + what + "=" + value); }
u.localStorageSetValue("k\uFFFD", "replacement");
u.localStorageSetValue("k\uD800", "lone high");
u.localStorageSetValue("k\uDC00", "lone low");
u.localStorageRemoveValue("k\uDBFF");
show("replacement", u.localStorageGetValue("k\uFFFD"));
show("lone", u.localStorageGetValue("k\uD800"));
u.localStorageSetValue("pair\uD83D\uDE00", "emoji");
show("pair", u.localStorageGetValue("pair\uD83D\uDE00"));
u.localStorageSetValue("value", "a\uD800b");
show("value changed", u.localStorageGetValue("value") === "a\uFFFDb");
u.localStorageSetStorage("s\uD800");
show("store after a lone name", u.localStorageGetValue("k\uFFFD"));
u.localStorageSetStorage("s\uFFFD");
u.localStorageSetValue("in", "s replacement");
u.localStorageSetStorage("s\uDFFF");
show("store after another lone name", u.localStorageGetValue("in"));
test.exit(0);
)JS");
  ASSERT_EQ(run->end(), 0) << run->transcript();
  std::vector<std::string> checks;
  // Keeps only the script's check lines and the storage's lines about lone surrogates, dropping
  // any other output of the run.
  for (const std::string& line : run->lines()) {
    if (line.starts_with("[check] ") || line.find("lone surrogate") != std::string::npos) checks.push_back(line);
  }
  // After a refused store name the earlier selection stays, which is why the reads that follow
  // still find "replacement" in the default store and "s replacement" in the store named with
  // U+FFFD.
  const std::vector<std::string> expected = {
      "LocalStorage: localStorageSetValue refused a key holding a lone surrogate",
      "LocalStorage: localStorageSetValue refused a key holding a lone surrogate",
      "LocalStorage: localStorageRemoveValue refused a key holding a lone surrogate",
      "[check] replacement=replacement",
      "LocalStorage: localStorageGetValue refused a key holding a lone surrogate",
      "[check] lone=undefined",
      "[check] pair=emoji",
      "LocalStorage: localStorageSetValue stored a value holding a lone surrogate with U+FFFD in its place",
      "[check] value changed=true",
      "LocalStorage: localStorageSetStorage refused a store name holding a lone surrogate",
      "[check] store after a lone name=replacement",
      "LocalStorage: localStorageSetStorage refused a store name holding a lone surrogate",
      "[check] store after another lone name=s replacement",
  };
  EXPECT_EQ(checks, expected) << run->transcript();
  // No file is made for either refused store name; the name holding U+FFFD is percent-encoded as
  // its UTF-8 bytes EF BF BD.
  EXPECT_EQ(stored(), (std::vector<std::string>{"project_default.json", "project_s%EF%BF%BD.json"}));
  EXPECT_EQ(nlohmann::json::parse(read(storage / "project_default.json")),
            nlohmann::json({{"k\xEF\xBF\xBD", "replacement"},
                            {"pair\xF0\x9F\x98\x80", "emoji"},
                            {"value", "a\xEF\xBF\xBD" "b"}}));
  EXPECT_EQ(nlohmann::json::parse(read(storage / "project_s%EF%BF%BD.json")),
            nlohmann::json({{"in", "s replacement"}}));
}

// A store file that cannot be read is left where it is and is not saved over in that run, with a
// line; the next run reads it. Here the process has no file handle left when the store is read.
TEST_F(StoreFilesRunner, AFileThatCannotBeReadStaysAsItIs) {
  // The file is there before the run, so the runner finds a valid store it must not lose.
  fs::create_directories(storage);
  const std::string precious = "{\"k\": \"precious\"}";
  std::ofstream(storage / "project_default.json") << precious;
  // openFilesLimited is the script's hook for making file opens fail while it is on; only the
  // first read of the store falls inside it.
  const auto limited = start("limited.js", R"JS(
var u = _creatorUtils;
test.openFilesLimited(true);
var k = u.localStorageGetValue("k");
test.openFilesLimited(false);
console.log("[store] k=" + k);
u.localStorageSetValue("w", "2");
u.localStorageSetValue("k", "overwritten");
test.exit(0);
)JS");
  ASSERT_EQ(limited->end(), 0) << limited->transcript();
  // A store whose file cannot be opened reads as empty.
  EXPECT_EQ(limited->after("[store] "), "k=undefined");
  EXPECT_EQ(limited->count("LocalStorage: the file for project default cannot be read (Too many open files); it is "
                           "left as it is and not saved over while this process runs"),
            1)
      << limited->transcript();
  // No aside copy is made, unlike for a damaged file: the file was never read, so it is left where
  // it is.
  EXPECT_EQ(stored(), std::vector<std::string>{"project_default.json"});
  // The later sets of "w" and "k" did not reach the file.
  EXPECT_EQ(read(storage / "project_default.json"), precious);

  // A run without the limit reads the value that was kept.
  const auto again = start("again.js", "console.log('[store] k=' + _creatorUtils.localStorageGetValue('k')); test.exit(0);");
  ASSERT_EQ(again->end(), 0) << again->transcript();
  EXPECT_EQ(again->after("[store] "), "k=precious");
}

// A FIFO named like a store file is never waited on: the store reads as empty, with a line, and
// the FIFO stays as it is.
TEST_F(StoreFilesRunner, AStorePathThatIsNoRegularFileIsNeverWaitedOn) {
  fs::create_directories(storage);
  const fs::path fifo = storage / "project_default.json";
  // Opening a FIFO for reading blocks until a writer opens it, so a runner that opened it would
  // hang until its 60 second timeout.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto run = start("fifo.js", R"JS(
var u = _creatorUtils;
console.log("[store] k=" + u.localStorageGetValue("k"));
u.localStorageSetValue("k", "v");
test.exit(0);
)JS");
  EXPECT_EQ(run->end(), 0) << run->transcript();
  EXPECT_EQ(run->after("[store] "), "k=undefined");
  EXPECT_EQ(run->count("LocalStorage: the file for project default cannot be read (it is not a regular file); it is "
                       "left as it is and not saved over while this process runs"),
            1)
      << run->transcript();
  EXPECT_EQ(stored(), std::vector<std::string>{"project_default.json"});
  // The save of "k" did not replace the FIFO with a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace vantrel::testing
