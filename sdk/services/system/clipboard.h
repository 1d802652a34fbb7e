#pragma once
// Plain text on the clipboard. Main thread.

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces what the clipboard holds with the text.
  virtual void write(const std::string& text) = 0;
  // The text on the clipboard, or nothing when it holds none.
  virtual std::optional<std::string> read() = 0;
};

// The desktop's clipboard through SDL2 while SDL's video is up (a window exists); without a
// video device, a clipboard inside this process.
std::unique_ptr<Clipboard> makeSystemClipboard();

}  // namespace vantrel
