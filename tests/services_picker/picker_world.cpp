/*
 * A fixture that gives each test a temporary folder and an engine whose file picker is the desktop
 * picker over fakes. The fakes only log requests and keep the completion callbacks, so tests
 * answer through answer() and then pump the main loop with the wait helpers.
 */
#include "picker_world.h"

#include <glib.h>

#include <fstream>

namespace vantrel::testing {

void PickerWorld::SetUp() {
  // The base set-up comes first because installPicker writes into the engine's handler.
  EngineTestWorld::SetUp();
  gchar* made = g_dir_make_tmp("vantrel-picker-test-XXXXXX", nullptr);
  ASSERT_NE(made, nullptr);
  folder = made;
  g_free(made);
  installPicker();
}

void PickerWorld::TearDown() {
  EngineTestWorld::TearDown();
  std::error_code ignored;
  // Removal errors are ignored so that tear-down never throws.
  std::filesystem::remove_all(folder, ignored);
}

void PickerWorld::installPicker(std::function<std::optional<std::string>()> window) {
  // Each call makes fresh logs, so after a reinstall requests and answers are counted from zero.
  chooser = std::make_shared<FakeChooser::Log>();
  shown = std::make_shared<FakeDesktopOpener::Shown>();
  DesktopFilePickerOptions options;
  options.chooser = std::make_unique<FakeChooser>(chooser);
  options.opener = std::make_unique<FakeDesktopOpener>(shown);
  options.window = std::move(window);
  engine->creatorUtilsHandler().filePicker = makeDesktopFilePicker(std::move(options));
}

bool PickerWorld::waitForRequests(size_t count) {
  return platform::pumpMainLoopUntil([&] { return chooser->requests.size() >= count; }, std::chrono::seconds(5));
}

void PickerWorld::answer(size_t index, std::optional<std::vector<std::string>> uris) {
  chooser->answers.at(index)(std::move(uris));
}

std::vector<std::string> PickerWorld::waitForReports(size_t count) {
  // Returns whatever was reported when the 10 s run out; callers check the count.
  platform::pumpMainLoopUntil([&] { return reports.size() >= count; }, std::chrono::seconds(10));
  return takeReports();
}

std::filesystem::path PickerWorld::makeFile(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string PickerWorld::uriOf(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri;
  g_free(uri);
  return text;
}

std::string PickerWorld::bytesOf(int64_t id) {
  std::optional<std::vector<uint8_t>> bytes = Buffers::get(id);
  // Gives "<stale>" when the buffer id no longer resolves.
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<stale>";
}

int64_t PickerWorld::store(const std::string& bytes) {
  return Buffers::putBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vantrel::testing
