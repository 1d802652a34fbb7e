#pragma once
// The application: its one engine and window, the start-up in order, and the window content
// host that shows what the UI store asks for.

#include "runtime/vantrel_engine.h"
#include "platform/view/window.h"
#include "swap_input_filter.h"
#include "ui/hosting/window_content_host.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ApplicationShell {
 public:
  static constexpr const char* kWindowTitle = "Vantrel Linux";
  static constexpr int kWindowWidth = 960;
  static constexpr int kWindowHeight = 640;
  static constexpr double kDefaultScreenshotSeconds = 3;
  static constexpr double kMaxScreenshotSeconds = 3600;

  explicit ApplicationShell(std::vector<std::string> arguments);
  ~ApplicationShell();
  ApplicationShell(const ApplicationShell&) = delete;
  ApplicationShell& operator=(const ApplicationShell&) = delete;

  // Start-up; 0 when the application runs on, else the process's exit status.
  int start();

  // The run ends (the window closed, a signal): no further frame runs, and the main loop ends
  // after the work in hand.
  void endRun();

  // The run is over and the process ends right after this shell: its 3D engine is left to the
  // process's end rather than waited for (see creator3d::abandonEngine).
  void prepareForProcessEnd();

 private:
  std::vector<std::string> arguments_;
  bool headlessVerify_ = false;
  bool headlessVerifyLauncher_ = false;
  std::filesystem::path resourceFolder_;
  std::unique_ptr<vantrel::VantrelEngine> engine_;
  std::unique_ptr<platform::view::Window> window_;
  std::shared_ptr<vantrel::WindowContentHost> content_;
  std::unique_ptr<SwapInputFilter> swapInput_;
  unsigned screenshotSource_ = 0;
  unsigned frameCountsSource_ = 0;

  // With VANTREL_SCREENSHOT set: the window's frame is saved to that PNG file after
  // VANTREL_SCREENSHOT_SECONDS (default 3) seconds.
  void scheduleScreenshot();
  void saveScreenshot();
  // For tests of the window's pacing: with VANTREL_FRAME_COUNTS set, one line a second on
  // standard output with what the window and the 3D view did so far.
  void scheduleFrameCounts();
  void printFrameCounts();
};
