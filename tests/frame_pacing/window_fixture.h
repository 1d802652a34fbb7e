#pragma once
// A window on the test display whose content holds the UI store's screens and the 2D and 3D
// scene views, as the application's does, over a headless engine (fake clocks, or the system's
// where a fixture sets `realClock`: physics then moves). `test.mark()` notes, at the moment a
// script calls it, what the window presented and what the 3D view did.

#include "bridge_2d_world.h"
#include "main_loop_wait.h"

#include "engine/callback_registry.h"
#include "platform/view/window.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include <glib.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vantrel::testing {


class WindowPacing : public Bridge2DWorld {
 protected:
  struct Mark {
    std::uint64_t presents = 0;
    std::uint64_t updates3d = 0;
    std::uint64_t renders3d = 0;
    std::uint64_t skips3d = 0;
  };

  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
    Bridge2DWorld::SetUp();
    if (realClock) {
      engine.reset();
      engine = std::make_unique<VantrelEngine>();
      engine->animationManager().stopDisplayLink();
    }
    window = platform::view::Window::open({"frame pacing", 640, 480, false, platform::view::Color::white()});
    ASSERT_NE(window, nullptr);
    container = platform::view::View::make(window->contentView()->bounds());
    window->contentView()->addSubview(container);
    host = std::make_shared<WindowContentHost>(container, engine->creatorUI().weak_from_this());
    VantrelEngine* made = engine.get();
    host->setSceneViewFactories([made] { return std::make_shared<ZoduvorIZOdar>(*made, false); },
                                [made] { return std::make_shared<Rezazad2OView>(*made); });
    WindowContentHost::installHooks(host, engine->creatorUI());
    host->layoutScreen();
    engine->registerCallback("test.mark", [this](JSContextRef, std::span<const JSValueRef>) {
      marks.push_back(mark());
      return NativeResult{};
    });
  }
  void TearDown() override {
    host.reset();
    container.reset();
    window.reset();
    Bridge2DWorld::TearDown();
  }

  ZoduvorIZOdar* view3d() const { return dynamic_cast<ZoduvorIZOdar*>(host->glView().get()); }
  Rezazad2OView* view2d() const { return dynamic_cast<Rezazad2OView*>(host->view2d().get()); }
  Mark mark() const {
    Mark m;
    m.presents = window->presentCount();
    if (const ZoduvorIZOdar* view = view3d()) {
      m.updates3d = view->updateCount();
      m.renders3d = view->renderCount();
      m.skips3d = view->skipCount();
    }
    return m;
  }

  bool realClock = false;
  std::unique_ptr<platform::view::Window> window;
  std::shared_ptr<platform::view::View> container;
  std::shared_ptr<WindowContentHost> host;
  std::vector<Mark> marks;
};

}  // namespace vantrel::testing
