#include "application_shell.h"

#include "bridges/creator_utils_handler.h"
#include "engine_wiring.h"
#include "launch_argument.h"
#include "launcher.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/keys/keyboard_state.h"
#include "self_test.h"
#include "services/resources/vantrel_resources.h"
#include "ui/creator_ui_store.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include "platform/view/png.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace pv = platform::view;

namespace {

// Shown wherever no screen or scene view paints. Dark, so that the default white text of an
// unstyled screen can be read.
const pv::Color kBackdrop = pv::Color::rgba8(0x1e, 0x20, 0x26);

}  // namespace

ApplicationShell::ApplicationShell(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)),
      headlessVerify_(switchGiven(arguments_, "--verify")),
      headlessVerifyLauncher_(switchGiven(arguments_, "--verify-launcher")),
      engine_(std::make_unique<vantrel::VantrelEngine>()) {}

ApplicationShell::~ApplicationShell() {
  if (screenshotSource_ != 0) g_source_remove(screenshotSource_);
  if (frameCountsSource_ != 0) g_source_remove(frameCountsSource_);
  // The same order however the run ended (the window closed or destroyed, a signal): what uses
  // the engine goes before it, so that nothing reaches it once it is gone.
  if (engine_) {
    vantrel::CreatorUIStore& store = engine_->creatorUI();
    store.eventDispatcher = nullptr;
    store.isLeftMouseDown = nullptr;
    engine_->setWorldSwapEndedHook(nullptr);
  }
  // The scene views hold the engine's frame clock, and the moving ones the window's ticks: they
  // leave while both are there and hand the clock back.
  if (content_) {
    content_->sceneClosed(true);
    content_->sceneClosed(false);
  }
  swapInput_.reset();
  window_.reset();
  // The store's hooks hold the content host weakly.
  content_.reset();
  // Last: its end writes the stores.
  engine_.reset();
}

int ApplicationShell::start() {
  platform::printLine("[VantrelApp] applicationDidFinishLaunching");
  if (headlessVerifyLauncher_ || headlessVerify_) {
    // The self-test replaces the rest of the start-up and ends the process with its verdict.
    const int status =
        SelfTest(*engine_, arguments_, vantrel::VantrelResources::applicationFolder(), headlessVerifyLauncher_).run();
    std::fflush(stdout);
    std::_Exit(status);
  }

  std::error_code error;
  resourceFolder_ = vantrel::VantrelResources::applicationFolder();
  if (!std::filesystem::is_directory(resourceFolder_, error)) {
    platform::printErrorLine("vantrel: the application's resource folder is missing: " + resourceFolder_.string());
    return 1;
  }

  // Every project argument is answered: one that names no readable file ends the start here;
  // one the launcher will not open is named with the reason, which its home screen shows too.
  if (const std::optional<ProjectRefusal> refusal = projectRefusal(arguments_)) {
    platform::printErrorLine("vantrel: cannot open the project " + refusal->text());
    if (refusal->endsStart) return 1;
  }

  std::string windowError;
  window_ = pv::Window::open({kWindowTitle, kWindowWidth, kWindowHeight, true, kBackdrop}, &windowError);
  if (!window_) {
    platform::printErrorLine("vantrel: cannot open a window (" + windowError +
                             "). Set DISPLAY to a running X server, or run it under Xvfb (xvfb-run -a vantrel ...).");
    return 1;
  }
  std::shared_ptr<pv::View> container = pv::View::make(pv::Rect(0, 0, kWindowWidth, kWindowHeight));
  container->setFrame(window_->contentView()->bounds());
  container->setAutoresizingMask(pv::kAutoresizeFlexibleWidth | pv::kAutoresizeFlexibleHeight);
  window_->contentView()->addSubview(container);

  vantrel::CreatorUIStore& store = engine_->creatorUI();
  content_ = std::make_shared<vantrel::WindowContentHost>(container, store.weak_from_this());
  content_->setHeadlessVerify(headlessVerify_);
  vantrel::VantrelEngine* engine = engine_.get();
  // The 3D view can capture its frames when the script created the engine with "capture".
  content_->setSceneViewFactories(
      [engine] {
        return std::make_shared<vantrel::ZoduvorIZOdar>(*engine, !engine->creatorUI().glCaptureSupport());
      },
      [engine] { return std::make_shared<vantrel::Rezazad2OView>(*engine); });

  std::weak_ptr<vantrel::WindowContentHost> weakContent = content_;
  ApplicationWiring wiring;
  wiring.arguments = arguments_;
  wiring.resourceFolder = resourceFolder_;
  wiring.windowSize = [weakContent]() -> std::optional<pv::Size> {
    auto content = weakContent.lock();
    if (!content || !content->container()) return std::nullopt;
    return content->container()->bounds().size();
  };
  // The window goes before the engine that keeps this function.
  wiring.nativeWindowId = [this]() -> std::uint64_t { return window_ ? window_->nativeWindowId() : 0; };
  wireApplication(*engine_, wiring);
  vantrel::WindowContentHost::installHooks(content_, store);
  pv::Window* window = window_.get();
  store.isLeftMouseDown = [window] { return window->events().isMouseDown(); };
  store.eventDispatcher = &window_->events();

  window_->setResizeHandler([weakContent](pv::Size) {
    if (auto content = weakContent.lock()) content->layoutScreen();
  });
  window_->setCloseHandler([this] { endRun(); });
  vantrel::AppEvents& appEvents = engine_->creatorUtilsHandler().appEvents();
  window_->setVisibilityHandler([&appEvents](bool visible) {
    if (visible) {
      appEvents.returnToForeground();
    } else {
      appEvents.didHide();
    }
  });
  vantrel::KeyboardState::shared().installMonitor(window_->events());
  // Clicks and keys made while a project loads are not for the project's first screen.
  swapInput_ = std::make_unique<SwapInputFilter>();
  engine_->setWorldSwapEndedHook([filter = swapInput_.get()] { filter->dropPendingInput(); });

  runLauncher(*engine_, arguments_, resourceFolder_);
  scheduleScreenshot();
  scheduleFrameCounts();
  return 0;
}

void ApplicationShell::endRun() {
  if (window_) window_->stopFrames();
  if (engine_) engine_->endRun();
  platform::quitMainLoop();
}

void ApplicationShell::prepareForProcessEnd() {
  if (engine_) engine_->rovivurUZIveruvu().leaveEngineToProcessEnd();
}

void ApplicationShell::scheduleScreenshot() {
  const char* path = std::getenv("VANTREL_SCREENSHOT");
  if (path == nullptr || *path == '\0') return;
  double seconds = kDefaultScreenshotSeconds;
  if (const char* text = std::getenv("VANTREL_SCREENSHOT_SECONDS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const double value = g_ascii_strtod(text, &end);
    if (end != text && *end == '\0' && std::isfinite(value) && value >= 0 && value <= kMaxScreenshotSeconds) {
      seconds = value;
    } else {
      platform::printErrorLine("vantrel: VANTREL_SCREENSHOT_SECONDS is not a number of seconds; using 3");
    }
  }
  screenshotSource_ = g_timeout_add(
      static_cast<guint>(std::lround(seconds * 1000)),
      [](gpointer data) -> gboolean {
        auto* shell = static_cast<ApplicationShell*>(data);
        shell->screenshotSource_ = 0;
        shell->saveScreenshot();
        return G_SOURCE_REMOVE;
      },
      this);
}

void ApplicationShell::saveScreenshot() {
  const std::string path = std::getenv("VANTREL_SCREENSHOT");
  if (!window_) return;
  window_->present();
  std::string error;
  if (pv::writePng(window_->lastFrame(), path, &error)) {
    platform::printLine("[VantrelApp] screenshot saved: " + path);
  } else {
    platform::printErrorLine("vantrel: cannot save the screenshot " + path + ": " + error);
  }
}

void ApplicationShell::scheduleFrameCounts() {
  const char* wanted = std::getenv("VANTREL_FRAME_COUNTS");
  if (wanted == nullptr || *wanted == '\0') return;
  frameCountsSource_ = g_timeout_add_seconds(1, [](gpointer data) -> gboolean {
    static_cast<ApplicationShell*>(data)->printFrameCounts();
    return G_SOURCE_CONTINUE;
  }, this);
}

// "[frames] presents P updates3d U renders3d R": frames the window presented, and the frames of
// the 3D view on show that ran their update and that rendered (0 while there is none).
void ApplicationShell::printFrameCounts() {
  if (!window_ || !content_) return;
  uint64_t updates = 0, renders = 0;
  if (const auto* view = dynamic_cast<const vantrel::ZoduvorIZOdar*>(content_->glView().get())) {
    updates = view->updateCount();
    renders = view->renderCount();
  }
  platform::printLine("[frames] presents " + std::to_string(window_->presentCount()) + " updates3d " +
                      std::to_string(updates) + " renders3d " + std::to_string(renders));
}
