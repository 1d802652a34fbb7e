// Download of a 50 MB body from a local server: HttpFetch (plain and with progress) into a
// buffer, against libsoup's own send-and-read into one block of bytes, in the same run.
// Counters: "ratio" is fetch time over libsoup time (also per iteration: min and median);
// "*_peak_x" is the peak resident memory gained during a download, in multiples of the body
// size (the byte store's copy included).

#include "platform/main_loop.h"
#include "services/buffers.h"
#include "services/network/http_fetch.h"
#include "test_server.h"

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBodySize = 50u << 20;

// Resident set in bytes: "VmRSS" or the high-water mark "VmHWM".
double residentBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024.0;
  }
  return 0;
}

// Starts a fresh high-water mark at the current resident size.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Measure {
  double seconds = 0;
  double peakGain = 0;
};

template <typename Download>
void measure(Measure& total, Download&& download) {
  resetPeak();
  const double before = residentBytes("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  download();
  total.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  total.peakGain = std::max(total.peakGain, residentBytes("VmHWM") - before);
}

void libsoupAlone(SoupSession* session, const std::string& url) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  GBytes* body = nullptr;
  bool done = false;
  struct Wait {
    GBytes** body;
    bool* done;
  } wait{&body, &done};
  soup_session_send_and_read_async(
      session, message, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        *w->body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
        *w->done = true;
      },
      &wait);
  platform::pumpMainLoopUntil([&] { return done; }, std::chrono::seconds(60));
  if (body == nullptr || g_bytes_get_size(body) != kBodySize) std::abort();
  g_bytes_unref(body);
  g_object_unref(message);
}

void throughFetch(vantrel::HttpFetch& fetch, const std::string& url, bool withProgress) {
  vantrel::FetchRequest request;
  request.url = url;
  int64_t id = -1;
  bool done = false;
  vantrel::FetchCallbacks callbacks;
  callbacks.onComplete = [&](int64_t buffer, int64_t) {
    id = buffer;
    done = true;
  };
  callbacks.onReject = [&](const std::string&) { done = true; };
  if (withProgress) callbacks.onProgress = [](const vantrel::FetchProgress& p) { benchmark::DoNotOptimize(p.loaded); };
  fetch.start(std::move(request), std::move(callbacks));
  platform::pumpMainLoopUntil([&] { return done; }, std::chrono::seconds(60));
  if (id < 0) std::abort();
  vantrel::Buffers::remove(id);
}

void BM_Download50MB(benchmark::State& state) {
  const bool withProgress = state.range(0) != 0;
  vantrel::testing::TestServer server;
  vantrel::testing::HttpReply reply;
  reply.body.assign(kBodySize, 'x');
  if (state.range(1) != 0) {
    // No Content-Length: the body is kept in blocks and joined at the end.
    reply.framing = vantrel::testing::HttpReply::Framing::Chunked;
    reply.blocks.assign(kBodySize / (1u << 20), 1u << 20);
  }
  server.route("/big", std::move(reply));
  const std::string url = server.url("/big");
  SoupSession* session = soup_session_new_with_options("timeout", 60, nullptr);
  vantrel::HttpFetch fetch;
  // Connections and code paths warmed up once, untimed.
  libsoupAlone(session, url);
  throughFetch(fetch, url, withProgress);

  Measure soup;
  Measure ours;
  std::vector<double> ratios, peaks;
  for (auto _ : state) {
    Measure soupOnce, oursOnce;
    measure(soupOnce, [&] { libsoupAlone(session, url); });
    measure(oursOnce, [&] { throughFetch(fetch, url, withProgress); });
    ratios.push_back(oursOnce.seconds / soupOnce.seconds);
    peaks.push_back(oursOnce.peakGain / static_cast<double>(kBodySize));
    soup.seconds += soupOnce.seconds;
    ours.seconds += oursOnce.seconds;
    soup.peakGain = std::max(soup.peakGain, soupOnce.peakGain);
    ours.peakGain = std::max(ours.peakGain, oursOnce.peakGain);
  }
  g_object_unref(session);
  const auto n = static_cast<double>(state.iterations());
  state.counters["libsoup_ms"] = soup.seconds / n * 1e3;
  state.counters["fetch_ms"] = ours.seconds / n * 1e3;
  state.counters["ratio"] = ours.seconds / soup.seconds;
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = median(ratios);
  state.counters["libsoup_peak_x"] = soup.peakGain / static_cast<double>(kBodySize);
  state.counters["fetch_peak_x"] = ours.peakGain / static_cast<double>(kBodySize);
  state.counters["fetch_peak_x_min"] = *std::min_element(peaks.begin(), peaks.end());
  state.counters["fetch_peak_x_median"] = median(peaks);
}
BENCHMARK(BM_Download50MB)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"progress", "chunked"})->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
