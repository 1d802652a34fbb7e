/*
 * Gives a FilePicker that never shows a chooser. Both pick calls post their empty completion to
 * the main loop, which keeps the rule that completions run after the call returns. shareMedia only
 * prints a notice, and setShareHook keeps the base class's empty version.
 */
#include "services/system/file_picker.h"

#include "platform/main_loop.h"
#include "platform/print_line.h"

namespace vantrel {
namespace {

class FilePickerStandIn final : public FilePicker {
 public:
  void openFilePicker(std::vector<std::string> /*accept*/,
                      std::function<void(std::optional<FileResponse>)> onComplete) override {
    platform::postToMain([onComplete = std::move(onComplete)] { onComplete(std::nullopt); });
  }

  void openFilePickerMultiple(std::vector<std::string> /*accept*/,
                              std::function<void(std::vector<FileResponse>)> onComplete) override {
    platform::postToMain([onComplete = std::move(onComplete)] { onComplete({}); });
  }

  void shareMedia(std::vector<uint8_t> /*data*/, std::optional<std::string> /*name*/) override {
    platform::printLine("Vantrel: shareMedia: sharing is not available yet");
  }
};

}  // namespace

std::unique_ptr<FilePicker> makeFilePickerStandIn() { return std::make_unique<FilePickerStandIn>(); }

}  // namespace vantrel
