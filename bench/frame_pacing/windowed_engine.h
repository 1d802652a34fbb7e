#pragma once
// The application's arrangement for the frame benchmarks: a window whose content hosts the UI
// store's screens and the scene views, over an engine on the system's clocks.

#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "platform/view/window.h"
#include "runtime/vantrel_engine.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include <chrono>
#include <memory>
#include <string>

struct WindowedEngine {
  vantrel::VantrelEngine engine;
  std::unique_ptr<platform::view::Window> window;
  std::shared_ptr<platform::view::View> container;
  std::shared_ptr<vantrel::WindowContentHost> host;

  // `with3D`: the host makes 3D views too (else a 3D scene shows nothing).
  bool open(const char* title, bool with3D) {
    namespace pv = platform::view;
    window = pv::Window::open({title, 960, 640, false, pv::Color::white()});
    if (!window) return false;
    container = pv::View::make(window->contentView()->bounds());
    window->contentView()->addSubview(container);
    host = std::make_shared<vantrel::WindowContentHost>(container, engine.creatorUI().weak_from_this());
    host->setSceneViewFactories(
        [this, with3D]() -> std::shared_ptr<pv::View> {
          if (!with3D) return nullptr;
          return std::make_shared<vantrel::ZoduvorIZOdar>(engine, false);
        },
        [this] { return std::make_shared<vantrel::Rezazad2OView>(engine); });
    vantrel::WindowContentHost::installHooks(host, engine.creatorUI());
    host->layoutScreen();
    return true;
  }
  ~WindowedEngine() {
    host.reset();
    container.reset();
    window.reset();
  }
  void eval(const std::string& code) { vantrel::evaluateScript(engine.currentContext(), code); }

  auto* view2d() const { return dynamic_cast<vantrel::Rezazad2OView*>(host->view2d().get()); }
  auto* view3d() const { return dynamic_cast<vantrel::ZoduvorIZOdar*>(host->glView().get()); }
  // Waits (at most `bound`) until nothing ticks: the scene views asleep, the window too.
  bool settle(std::chrono::milliseconds bound) {
    return platform::pumpMainLoopUntil(
        [this] {
          const auto* v2 = view2d();
          const auto* v3 = view3d();
          return (v2 == nullptr || !v2->drawsAtTicks()) && (v3 == nullptr || !v3->drawsAtTicks()) &&
                 !window->isTicking();
        },
        bound);
  }
};
