#pragma once
// The UI store hosted in the offscreen root, reached through the real `_creatorUI` bridge, with
// a stepped animation clock and a host for the root so that views count as shown in a window.

#include "ui_store_fixture.h"

#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"

namespace vantrel::testing {

class RootHost final : public platform::view::ViewHost {
 public:
  virtual ~RootHost() = default;
  platform::view::Size contentSize() const override { return {800, 600}; }
  void attach(platform::view::View& root) { attachRoot(root, this); }
  void detach(platform::view::View& root) { attachRoot(root, nullptr); }
};

class UIBridgeTest : public UIStoreTest {
 protected:
  void SetUp() override {
    platform::view::setAnimationClock(clock);
    UIStoreTest::SetUp();
    host.attach(root->root());
  }
  void TearDown() override {
    host.detach(root->root());
    UIStoreTest::TearDown();
    platform::view::setAnimationClock(nullptr);
  }

  // Moves the animation clock on and lets finished animations complete.
  void step(double seconds) {
    clock->advance(seconds);
    platform::view::advanceAnimations();
    pump();
  }

  std::uint64_t idOf(const std::string& expression) {
    return static_cast<std::uint64_t>(number(expression + "._id"));
  }
  NodeProtocol* viewOf(const std::string& expression) { return CreatorUIStore::getNode(idOf(expression)); }

  std::shared_ptr<platform::view::SteppedClock> clock = std::make_shared<platform::view::SteppedClock>(100);
  RootHost host;
};

}  // namespace vantrel::testing
