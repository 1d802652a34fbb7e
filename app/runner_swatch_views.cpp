/*
 * Provides the runner's test native view. registerWith gives the engine a factory that counts each
 * view it makes and builds a SwatchView, whose background follows a colour name. Each view holds a
 * reference to the registry's destroyed_ counter and bumps it in destroy, so counts can report
 * made, live and destroyed. The RunnerSwatchViews object must therefore outlive its views.
 */
#include "runner_swatch_views.h"

#include "ui/decorations/color_hex32.h"
#include "ui/native_views.h"
#include "ui_core.h"

#include "platform/view/view.h"

#include <cmath>
#include <string>

namespace vantrel {

namespace pv = platform::view;

namespace {

pv::Color colourNamed(const nlohmann::json& value) {
  // Any non-string value, null included, goes to getColor as empty text.
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  return colorFromHex32(getColor(text.c_str()));
}

class SwatchView final : public NativeViewInstance {
 public:
  SwatchView(const std::optional<nlohmann::json>& value, NativeViewChannel channel, int& destroyed)
      : view_(pv::View::make()), channel_(std::move(channel)), destroyed_(destroyed) {
    view_->layer().setBackgroundColor(colourNamed(value.value_or(nullptr)));
  }

  std::shared_ptr<pv::View> view() const override { return view_; }

  void call(const std::string& method, const std::vector<nlohmann::json>& arguments,
            std::shared_ptr<ChannelSettle> settle) override {
    // With no arguments, first is JSON null, which colourNamed treats as no string.
    const nlohmann::json first = arguments.empty() ? nlohmann::json() : arguments[0];
    if (method == "setColor") {
      view_->layer().setBackgroundColor(colourNamed(first));
      settle->resolve(true);
    } else if (method == "size") {
      // Frame sizes round to the nearest whole point, so a width of 99.5 reports 100.
      settle->resolve(nlohmann::json::array({std::lround(view_->frame().width), std::lround(view_->frame().height)}));
    } else if (method == "ping") {
      channel_.emit("pong", first);
      settle->resolve(true);
    } else {
      NativeViewInstance::call(method, arguments, std::move(settle));
    }
  }

  void destroy() override { ++destroyed_; }

 private:
  std::shared_ptr<pv::View> view_;
  NativeViewChannel channel_;
  int& destroyed_;
};

}  // namespace

void RunnerSwatchViews::registerWith(VantrelEngine& engine) {
  engine.registerView(kName, [this](const std::optional<nlohmann::json>& value, NativeViewChannel channel) {
    ++made_;
    return std::make_shared<SwatchView>(value, std::move(channel), destroyed_);
  });
}

nlohmann::json RunnerSwatchViews::counts() const {
  return {{"made", made_}, {"live", made_ - destroyed_}, {"destroyed", destroyed_}};
}

}  // namespace vantrel
