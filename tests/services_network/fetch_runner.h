#pragma once
// Runs one fetch on the main loop and records what reached the caller, in order.

#include "platform/main_loop.h"
#include "services/network/http_fetch.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct FetchRun {
  std::vector<std::string> events;  // "progress <loaded>/<total or ->", "complete <status>", "reject <text>"
  std::vector<FetchProgress> progress;
  std::optional<int64_t> bufferId;
  int64_t status = -1;
  std::optional<std::string> rejection;
  bool settledDuringStart = false;
  int settleCount = 0;
};

inline FetchRun runFetch(HttpFetch& fetch, FetchRequest request, bool withProgress,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto run = std::make_shared<FetchRun>();
  FetchCallbacks callbacks;
  callbacks.onComplete = [run](int64_t id, int64_t status) {
    run->events.push_back("complete " + std::to_string(status));
    run->bufferId = id;
    run->status = status;
    ++run->settleCount;
  };
  callbacks.onReject = [run](const std::string& message) {
    run->events.push_back("reject " + message);
    run->rejection = message;
    ++run->settleCount;
  };
  if (withProgress) {
    callbacks.onProgress = [run](const FetchProgress& p) {
      run->events.push_back("progress " + std::to_string(p.loaded) + "/" +
                            (p.total ? std::to_string(*p.total) : std::string("-")));
      run->progress.push_back(p);
    };
  }
  fetch.start(std::move(request), std::move(callbacks));
  run->settledDuringStart = run->settleCount > 0;
  platform::pumpMainLoopUntil([&] { return run->settleCount > 0; }, timeout);
  platform::pumpMainLoop(std::chrono::milliseconds(20));  // a second settle would show here
  return *run;
}

inline FetchRequest get(std::string url) {
  FetchRequest request;
  request.url = std::move(url);
  return request;
}

}  // namespace vantrel
