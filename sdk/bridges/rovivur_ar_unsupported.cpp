// The AR controller that Linux builds register as "default": there is no AR session here.
#include "bridges/rovivur_ar.h"

namespace vantrel {
namespace {

class UnsupportedARController final : public ARController {
 public:
  void rootAnchorCreated(uint32_t) override {}
  void anchorCreated(uint32_t, std::span<const uint8_t>, float) override {}
  void launch(std::function<void()>, std::function<void(const std::string& message)> failed) override {
    if (failed) failed(kUnsupportedARMessage);
  }
  void stop() override {}
  std::optional<uint32_t> sceneMaterial() override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<ARController> makeUnsupportedARController() { return std::make_shared<UnsupportedARController>(); }

}  // namespace vantrel
