#pragma once
// Plain text on the clipboard. Main thread.
//
// The process has one clipboard: `_creatorUtils.clipboardWrite`/`clipboardRead` and the
// editable views (copy, cut, paste) all reach the same one.

#include "platform/view/text_clipboard.h"

#include <memory>

namespace vantrel {

// Replaces what the clipboard holds with a text (`write`), or gives it back (`read`).
using Clipboard = platform::view::TextClipboard;

// The process's clipboard: the desktop's through SDL2 while SDL's video is up (a window
// exists); without a video device, a clipboard inside this process.
std::shared_ptr<Clipboard> processClipboard();

// A handle on the process's clipboard; making one also makes it the editable views' clipboard.
std::unique_ptr<Clipboard> makeSystemClipboard();

}  // namespace vantrel
