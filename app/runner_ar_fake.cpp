/*
 * Implements the recording AR fake. The fake and every controller its factory makes share one
 * State, so the log, the launch answer and the material answer set on the fake also reach
 * controllers already made, and the controllers keep the state alive after the fake is gone. The
 * state holds the controllers only weakly, so status reaches a controller only while something
 * else still owns it.
 */
#include "runner_ar_fake.h"

#include "platform/main_loop.h"

#include <utility>

namespace vantrel {

struct RunnerARFake::State {
  nlohmann::json log = nlohmann::json::array();
  std::string launch = kLaunched;
  std::optional<uint32_t> material;
  // Held weakly so the fake never keeps a controller alive; the index of each controller here is
  // its number minus one.
  std::vector<std::weak_ptr<ARController>> made;
};

namespace {

class RecordingController final : public ARController {
 public:
  RecordingController(std::shared_ptr<RunnerARFake::State> state, int64_t n) : state_(std::move(state)), n_(n) {}

  void rootAnchorCreated(uint32_t anchor) override { record({"root", anchor}); }
  void anchorCreated(uint32_t anchor, std::span<const uint8_t> bytes, float value) override {
    record({"anchor", anchor, bytes.size(), value});
  }
  void launch(std::function<void()> launched, std::function<void(const std::string& message)> failed) override;
  void stop() override { record({"stop"}); }
  std::optional<uint32_t> sceneMaterial() override;

 private:
  void record(nlohmann::json entry);

  std::shared_ptr<RunnerARFake::State> state_;
  int64_t n_;
};

void RecordingController::record(nlohmann::json entry) {
  // Each entry starts with the controller's number; for example, controller 2's stop is logged as
  // [2, "stop"].
  entry.insert(entry.begin(), n_);
  state_->log.push_back(std::move(entry));
}

void RecordingController::launch(std::function<void()> launched,
                                 std::function<void(const std::string& message)> failed) {
  record({"launch"});
  // Sessions start later, never inside the script's call.
  platform::postToMain([answer = state_->launch, launched = std::move(launched), failed = std::move(failed)] {
    if (answer == RunnerARFake::kLaunched) {
      if (launched) launched();
    } else if (failed) {
      failed(answer);
    }
  });
}

std::optional<uint32_t> RecordingController::sceneMaterial() {
  record({"material"});
  return state_->material;
}

}  // namespace

RunnerARFake::RunnerARFake() : state_(std::make_shared<State>()) {}

ARControllerFactory RunnerARFake::factory() const {
  return [state = state_]() -> std::shared_ptr<ARController> {
    // Numbers come from how many controllers have been made, dead ones included, so they run 1, 2,
    // 3 in the order of making and match the indices status uses.
    auto controller = std::make_shared<RecordingController>(state, static_cast<int64_t>(state->made.size()) + 1);
    state->made.push_back(controller);
    return controller;
  };
}

const nlohmann::json& RunnerARFake::log() const { return state_->log; }

void RunnerARFake::setLaunch(std::string text) { state_->launch = std::move(text); }

void RunnerARFake::setMaterial(std::optional<uint32_t> material) { state_->material = material; }

bool RunnerARFake::status(int64_t n, uint32_t value, bool flag) const {
  // Numbers outside 1 to the count made answer false before any index is taken.
  if (n < 1 || n > static_cast<int64_t>(state_->made.size())) return false;
  std::shared_ptr<ARController> controller = state_->made[static_cast<size_t>(n - 1)].lock();
  // A controller that is gone, or one with no status function set, also answers false.
  if (!controller || !controller->statusFunction) return false;
  controller->statusFunction(value, flag);
  return true;
}

}  // namespace vantrel
