/*
 * Keeps one SystemClipboard per process, created on the first call to processClipboard, and hands
 * out handles that forward to it. makeSystemClipboard also gives that clipboard to the editable
 * views. Whenever SDL video is initialised, the desktop clipboard is used; otherwise a text held
 * inside the process serves instead.
 */
#include "services/system/clipboard.h"

#include <SDL.h>

namespace vantrel {
namespace {

class SystemClipboard final : public Clipboard {
 public:
  void write(const std::string& text) override {
    if (videoUp() && SDL_SetClipboardText(text.c_str()) == 0) {
      // A successful desktop write drops the in-process text, so a later empty desktop read cannot
      // bring back an older copy.
      local_.reset();
      return;
    }
    local_ = text;  // no desktop clipboard to take it
  }

  std::optional<std::string> read() override {
    if (videoUp() && SDL_HasClipboardText() == SDL_TRUE) {
      char* text = SDL_GetClipboardText();
      if (text != nullptr) {
        std::string result(text);
        SDL_free(text);
        // An empty desktop text counts as nothing and falls back to the in-process text.
        if (!result.empty()) return result;
      }
    }
    return local_;
  }

 private:
  static bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

  std::optional<std::string> local_;
};

// What each handle forwards to.
class ProcessClipboardHandle final : public Clipboard {
 public:
  void write(const std::string& text) override { processClipboard()->write(text); }
  std::optional<std::string> read() override { return processClipboard()->read(); }
};

}  // namespace

std::shared_ptr<Clipboard> processClipboard() {
  static const std::shared_ptr<Clipboard> clipboard = std::make_shared<SystemClipboard>();
  return clipboard;
}

std::unique_ptr<Clipboard> makeSystemClipboard() {
  platform::view::setTextClipboard(processClipboard());
  return std::make_unique<ProcessClipboardHandle>();
}

}  // namespace vantrel
