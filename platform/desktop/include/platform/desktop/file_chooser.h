#pragma once
// Asking the user for files to open.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

struct FilePattern {
  enum class Kind { Glob = 0, MimeType = 1 };
  Kind kind = Kind::Glob;
  std::string value;  // "*.pdf" or "image/png", "image/*"
  bool operator==(const FilePattern&) const = default;
};

struct FileChooserRequest {
  // The window the dialog belongs to, in the portal's spelling ("x11:1e00003"); "" for none.
  std::string parentWindow;
  std::string title;
  bool multiple = false;
  // Every pattern goes into one filter; none shows every file.
  std::vector<FilePattern> patterns;
  std::string filterName;
};

class FileChooser {
 public:
  // The chosen files' URIs in the chooser's order, or nothing when the user cancelled (or no
  // chooser could be shown).
  using Done = std::function<void(std::optional<std::vector<std::string>> uris)>;

  virtual ~FileChooser() = default;
  // Shows a chooser and returns. `done` runs once, on the main thread, after this call has
  // returned. Several requests may be open at once. Main thread.
  virtual void open(FileChooserRequest request, Done done) = 0;
};

}  // namespace platform::desktop
