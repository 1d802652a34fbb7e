// A 200 MB file picked through `_creatorUtils.openFilePicker` with a fake chooser that answers at
// once, timed from the script's call until its callback has the buffer id, against
// g_file_load_contents of the same file. Counters: "ratio_min" and "ratio_median" over the
// iterations (pick time over GIO time), and "stall_max_ms", the longest gap between two ticks
// of a 1 ms main-loop timer during a pick.

#include "bridges/creator_utils_handler.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/desktop/file_chooser.h"
#include "platform/main_loop.h"
#include "services/buffers.h"
#include "services/system/desktop_file_picker.h"

#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <glib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// 200 MiB, that is 209,715,200 bytes; both the script callback and the GIO load check the length
// against it and abort on any other.
constexpr size_t kFileSize = size_t{200} << 20;

// Answers every request with the one URI it holds. It answers later, from the main loop, so the
// picker's callback arrives only once the loop is pumped and never inside open.
struct AnsweringChooser : platform::desktop::FileChooser {
  std::string uri;
  void open(platform::desktop::FileChooserRequest, Done done) override {
    platform::postToMain([done = std::move(done), uris = std::vector<std::string>{uri}] { done(uris); });
  }
};

// Writes 200 blocks of 1 MiB into a new file in the temp directory and returns its path; the
// benchmark deletes it at the end. A failure to create the file, or any short write, aborts the
// run.
std::string makeFile() {
  gchar* path = nullptr;
  const int fd = g_file_open_tmp("vantrel-pick-bench-XXXXXX", &path, nullptr);
  if (fd < 0) std::abort();
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131);
  for (size_t written = 0; written < kFileSize; written += block.size()) {
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
  }
  close(fd);
  std::string result = path;
  g_free(path);
  return result;
}

// Seconds to read the whole file into memory through GIO; the contents are freed after the clock
// stops, so freeing is not timed.
double loadWithGio(GFile* file) {
  const auto start = Clock::now();
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_load_contents(file, nullptr, &contents, &length, nullptr, nullptr) || length != kFileSize) std::abort();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  g_free(contents);
  return seconds;
}

// State of the stall timer: when it last ticked and the longest gap seen between ticks, in
// seconds.
struct Tick {
  Clock::time_point last;
  double longest = 0;
};

double pickThroughScript(vantrel::VantrelEngine& engine, bool& picked, int64_t& id, double& stall) {
  picked = false;
  Tick tick{Clock::now(), 0};
  // The timer only fires while the main loop runs, so a gap well above 1 ms means the pick held
  // the loop busy; the first gap is counted from the moment tick was made.
  const guint timer = g_timeout_add(
      1,
      [](gpointer data) -> gboolean {
        auto* t = static_cast<Tick*>(data);
        const auto now = Clock::now();
        t->longest = std::max(t->longest, std::chrono::duration<double>(now - t->last).count());
        t->last = now;
        return G_SOURCE_CONTINUE;
      },
      &tick);
  const auto start = Clock::now();
  // The script callback gets the picked list; l[0][0] is passed on as the buffer id and l[0][2] as
  // the length, which bench.done checks against kFileSize.
  vantrel::evaluateScript(engine.currentContext(),
                          "_creatorUtils.openFilePicker(function (l) { bench.done(l[0][0], l[0][2]); }, null, false);");
  // Returns once bench.done has set picked, or after 60 s; a pick that never finished aborts the
  // run below.
  platform::pumpMainLoopUntil([&] { return picked; }, std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Removed before tick goes out of scope, since the timer source holds a pointer to it.
  g_source_remove(timer);
  if (!picked) std::abort();
  // Keeps the worst gap over every pick so far, not just this one.
  stall = std::max(stall, tick.longest);
  // Drops the buffer this pick created before the next pick.
  vantrel::Buffers::remove(id);
  return seconds;
}

void BM_Pick200MB(benchmark::State& state) {
  const std::string path = makeFile();
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);

  vantrel::VantrelEngine engine;
  auto chooser = std::make_unique<AnsweringChooser>();
  chooser->uri = uri;
  g_free(uri);
  vantrel::DesktopFilePickerOptions options;
  options.chooser = std::move(chooser);
  engine.creatorUtilsHandler().filePicker = vantrel::makeDesktopFilePicker(std::move(options));
  bool picked = false;
  int64_t id = -1;
  // Captures picked and id by reference; pickThroughScript resets and reads the same variables
  // through its own parameters.
  engine.registerCallback("bench.done", [&](JSContextRef context, std::span<const JSValueRef> arguments) {
    id = static_cast<int64_t>(JSValueToNumber(context, arguments[0], nullptr));
    if (JSValueToNumber(context, arguments[1], nullptr) != static_cast<double>(kFileSize)) std::abort();
    picked = true;
    return vantrel::NativeResult{};
  });

  // Page cache and code paths warmed once, untimed.
  double stall = 0;
  loadWithGio(file);
  pickThroughScript(engine, picked, id, stall);
  // Reset so that the warm-up pick's stall is not reported.
  stall = 0;

  std::vector<double> ratios;
  double gioTotal = 0;
  double pickTotal = 0;
  for (auto _ : state) {
    const double gio = loadWithGio(file);
    const double pick = pickThroughScript(engine, picked, id, stall);
    gioTotal += gio;
    pickTotal += pick;
    // For example, a pick of 300 ms against a GIO load of 200 ms adds 1.5.
    ratios.push_back(pick / gio);
  }
  std::sort(ratios.begin(), ratios.end());
  const auto n = static_cast<double>(state.iterations());
  state.counters["gio_ms"] = gioTotal / n * 1e3;
  state.counters["pick_ms"] = pickTotal / n * 1e3;
  state.counters["ratio_min"] = ratios.front();
  // With the fixed 7 iterations, index 3 is the exact middle of the sorted ratios.
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["stall_max_ms"] = stall * 1e3;
  g_object_unref(file);
  // Deletes the temporary file that makeFile created.
  std::remove(path.c_str());
}
BENCHMARK(BM_Pick200MB)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
