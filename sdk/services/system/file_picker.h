#pragma once
// Choosing files for a script and offering bytes to share. Completions run on the main thread,
// always after the call that asked has returned.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct FileResponse {
  std::string name;  // the file's last path component
  int64_t size = 0;  // bytes in data
  std::string type = "application/octet-stream";
  std::vector<uint8_t> data;  // empty when the file could not be read
};

// A host's own way of offering a shared file: the file's path and the text that goes with it.
using ShareHook = std::function<void(const std::string& path, const std::optional<std::string>& text)>;

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // `accept`: "image/*", "video/*", "audio/*", "text/*", MIME types or extensions; empty
  // filters nothing. Cancelling completes with nothing.
  virtual void openFilePicker(std::vector<std::string> accept,
                              std::function<void(std::optional<FileResponse>)> onComplete) = 0;
  // Cancelling completes with an empty list.
  virtual void openFilePickerMultiple(std::vector<std::string> accept,
                                      std::function<void(std::vector<FileResponse>)> onComplete) = 0;
  virtual void shareMedia(std::vector<uint8_t> data, std::optional<std::string> name) = 0;
  // Shares go to `hook` instead of the desktop (none: the desktop again). Pickers that cannot
  // share ignore it.
  virtual void setShareHook(ShareHook /*hook*/) {}
};

// Until the desktop chooser exists: every picker is cancelled at once (on the next turn) and
// sharing only says that it is not available.
std::unique_ptr<FilePicker> makeFilePickerStandIn();

}  // namespace vantrel
