#pragma once
// The application's two self-tests, run instead of the window: "--verify-launcher" starts the
// launcher in an 800 x 600 container that is never in a window and checks that it launched and
// drew something and that the pressed-key state works; "--verify" runs the test bundle
// "bundle.js" of the resource folder and checks the UI screen, the 3D and 2D renders and the
// media transport. Each prints one line per check and answers the exit status: 0 passed,
// 1 failed.

#include "runtime/vantrel_engine.h"
#include "offscreen_root.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SelfTest {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;

  // `launcher` selects the launcher test (it sets no headless flag: scene views are made in the
  // container); otherwise the bundle test, whose scenes are rendered without views.
  SelfTest(vantrel::VantrelEngine& engine, std::vector<std::string> arguments, std::filesystem::path resourceFolder,
           bool launcher);
  ~SelfTest();
  SelfTest(const SelfTest&) = delete;
  SelfTest& operator=(const SelfTest&) = delete;

  // Runs the chosen test; the exit status.
  int run();

  // Runs the main loop in slices of at most 20 ms for `seconds`.
  static void pumpRunLoop(double seconds);
  // The container drawn into a PNG file (a failed write is ignored): whether more than 0.2 % of
  // its pixels differ from the top-left one.
  bool snapshotUI(const std::string& path);
  // The container's layer tree drawn into a PNG file over transparency; failures are ignored.
  void snapshotLayer(const std::string& path);
  // Creates the 3D engine with the bundle's preloads and runs "bundle.js"; false (after a line
  // saying so) when the file is missing, unreadable or not UTF-8.
  bool runBundle();

  // The off-screen container with the UI store's hooks (made by run(); hosts and benchmarks
  // that drive the store themselves make it here).
  void createContainer();
  vantrel::OffscreenRoot& container() { return *container_; }

 private:
  int runLauncherTest();
  int runBundleTest();
  void settle(double seconds);
  void wire();

  vantrel::VantrelEngine& engine_;
  std::vector<std::string> arguments_;
  std::filesystem::path resourceFolder_;
  bool launcher_;
  std::unique_ptr<vantrel::OffscreenRoot> container_;
};
