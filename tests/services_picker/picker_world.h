#pragma once
// An engine whose `_creatorUtils` picker is the desktop picker over a fake file chooser (the test
// answers its requests) and a fake opener, with a folder of files to pick.

#include "../engine_core/engine_test_world.h"
#include "bridges/creator_utils_handler.h"
#include "platform/desktop/desktop_opener.h"
#include "platform/desktop/file_chooser.h"
#include "services/system/desktop_file_picker.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

struct FakeChooser : platform::desktop::FileChooser {
  struct Log {
    std::vector<platform::desktop::FileChooserRequest> requests;
    std::vector<Done> answers;
  };
  explicit FakeChooser(std::shared_ptr<Log> shared) : log(std::move(shared)) {}
  void open(platform::desktop::FileChooserRequest request, Done done) override {
    log->requests.push_back(std::move(request));
    log->answers.push_back(std::move(done));
  }
  std::shared_ptr<Log> log;
};

struct FakeDesktopOpener : platform::desktop::DesktopOpener {
  using Shown = std::vector<std::pair<std::string, std::string>>;
  explicit FakeDesktopOpener(std::shared_ptr<Shown> log) : shown(std::move(log)) {}
  void showFile(const std::string& parentWindow, const std::string& path) override {
    shown->emplace_back(parentWindow, path);
  }
  std::shared_ptr<Shown> shown;
};

class PickerWorld : public EngineTestWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the picker; `window` as DesktopFilePickerOptions::window.
  void installPicker(std::function<std::optional<std::string>()> window = {});
  FilePicker& picker() { return *engine->creatorUtilsHandler().filePicker; }

  // Waits until the chooser was asked `count` times.
  bool waitForRequests(size_t count);
  // Answers request `index` with URIs (nothing: cancelled).
  void answer(size_t index, std::optional<std::vector<std::string>> uris);
  // Pumps until the script reported `count` times in all; the reports.
  std::vector<std::string> waitForReports(size_t count);

  // A file in the test's folder with these bytes; its path.
  std::filesystem::path makeFile(const std::string& name, const std::string& bytes) const;
  static std::string uriOf(const std::filesystem::path& path);
  static std::string bytesOf(int64_t id);
  static int64_t store(const std::string& bytes);

  std::filesystem::path folder;
  std::shared_ptr<FakeChooser::Log> chooser;
  std::shared_ptr<FakeDesktopOpener::Shown> shown;
};

}  // namespace vantrel::testing
