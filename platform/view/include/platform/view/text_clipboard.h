#pragma once
// The clipboard editable views copy to and paste from. The host sets the process's one
// clipboard; until it does, a clipboard inside this process stands in. Main thread only.

#include <memory>
#include <optional>
#include <string>

namespace platform::view {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // Replaces what the clipboard holds with the text.
  virtual void write(const std::string& text) = 0;
  // The text on the clipboard, or nothing when it holds none.
  virtual std::optional<std::string> read() = 0;
};

// Null brings back the in-process stand-in.
void setTextClipboard(std::shared_ptr<TextClipboard> clipboard);
TextClipboard& textClipboard();

}  // namespace platform::view
