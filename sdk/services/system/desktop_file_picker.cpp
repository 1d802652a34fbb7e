/*
 * Implements FilePicker on the desktop portal. Picks go through a FileChooser and the chosen URIs
 * through a PickedFileReader. Shares go through writeShareFile and then to the share hook or a
 * DesktopOpener. Each public call defers its work to a later main-loop turn via `later`. Callbacks
 * reach the picker only through `self_`, a shared pointer to this picker that the destructor sets
 * to null, so work arriving after destruction does nothing.
 */
#include "services/system/desktop_file_picker.h"

#include "platform/desktop/portal_desktop_opener.h"
#include "platform/desktop/portal_file_chooser.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/system/accept_patterns.h"
#include "services/system/picked_file_reader.h"
#include "services/system/share_files.h"

#include <cstdio>

namespace vantrel {
namespace {

namespace pd = platform::desktop;

class DesktopFilePicker final : public FilePicker {
 public:
  // A missing chooser or opener is replaced by the portal implementation, so both are set once
  // construction ends.
  explicit DesktopFilePicker(DesktopFilePickerOptions options)
      : chooser_(std::move(options.chooser)),
        opener_(std::move(options.opener)),
        window_(std::move(options.window)),
        self_(std::make_shared<DesktopFilePicker*>(this)) {
    if (!chooser_) {
      auto portal = std::make_unique<pd::PortalFileChooser>();
      portal->setLogPrefix("[FilePicker]");
      chooser_ = std::move(portal);
    }
    if (!opener_) opener_ = std::make_unique<pd::PortalDesktopOpener>();
  }

  ~DesktopFilePicker() override { *self_ = nullptr; }

  void openFilePicker(std::vector<std::string> accept,
                      std::function<void(std::optional<FileResponse>)> onComplete) override {
    // A single pick is a multiple pick read down to one file: an empty list, from a cancel or from
    // no readable file, becomes nullopt.
    choose(std::move(accept), false, [onComplete = std::move(onComplete)](std::vector<FileResponse> files) {
      if (files.empty()) {
        onComplete(std::nullopt);
      } else {
        onComplete(std::move(files.front()));
      }
    });
  }

  void openFilePickerMultiple(std::vector<std::string> accept,
                              std::function<void(std::vector<FileResponse>)> onComplete) override {
    choose(std::move(accept), true, std::move(onComplete));
  }

  void shareMedia(std::vector<uint8_t> data, std::optional<std::string> name) override {
    // Deferred so that sharing, like picking, never runs inside the caller's call.
    later([data = std::move(data), name = std::move(name)](DesktopFilePicker& self) { self.share(data, name); });
  }

  void setShareHook(ShareHook hook) override { shareHook_ = std::move(hook); }

 private:
  using Files = std::function<void(std::vector<FileResponse>)>;

  // On a later turn of the main loop, while this picker still exists.
  void later(std::function<void(DesktopFilePicker&)> work) {
    platform::postToMain([self = std::weak_ptr<DesktopFilePicker*>(self_), work = std::move(work)] {
      std::shared_ptr<DesktopFilePicker*> picker = self.lock();
      // The work is skipped when the picker is gone, whether the pointer has expired or the
      // destructor has already nulled it.
      if (picker && *picker != nullptr) work(**picker);
    });
  }

  void choose(std::vector<std::string> accept, bool multiple, Files onFiles) {
    later([accept = std::move(accept), multiple, onFiles = std::move(onFiles)](DesktopFilePicker& self) {
      pd::FileChooserRequest request;
      // With no window callback, or one that returns nothing, the chooser gets "" as its parent
      // window.
      request.parentWindow = self.window_ ? self.window_().value_or("") : "";
      request.title = multiple ? "Open Files" : "Open File";
      request.multiple = multiple;
      request.patterns = acceptPatterns(accept);
      request.filterName = "Supported files";
      std::weak_ptr<DesktopFilePicker*> weak = self.self_;
      // Only the weak pointer is captured, since the chooser may answer after the picker is
      // destroyed.
      self.chooser_->open(std::move(request), [weak, multiple, onFiles](std::optional<std::vector<std::string>> uris) {
        std::shared_ptr<DesktopFilePicker*> picker = weak.lock();
        if (!picker || *picker == nullptr) return;
        if (!uris || uris->empty()) {
          onFiles({});
          return;
        }
        // A single pick reads only the first URI, even if the chooser returned more.
        if (!multiple) uris->resize(1);
        (*picker)->reader_.read(std::move(*uris), onFiles);
      });
    });
  }

  void share(const std::vector<uint8_t>& data, const std::optional<std::string>& name) {
    std::optional<std::string> text;
    // The name "undefined" is treated like no name, so it never becomes the share text.
    if (name && !name->empty() && *name != "undefined") text = name;
    std::string error;
    std::optional<std::string> path = writeShareFile(data, text, &error);
    if (!path) {
      platform::printLine("[FilePicker] cannot share: " + error);
      return;
    }
    if (shareHook_) {
      // A hook takes the place of the desktop: the file is then not shown in the file manager.
      shareHook_(*path, text);
      return;
    }
    // With no window callback, or one that returns nullopt, the written file is left unshown.
    if (std::optional<std::string> window = window_ ? window_() : std::nullopt) opener_->showFile(*window, *path);
  }

  std::unique_ptr<pd::FileChooser> chooser_;
  std::unique_ptr<pd::DesktopOpener> opener_;
  std::function<std::optional<std::string>()> window_;
  ShareHook shareHook_;
  PickedFileReader reader_;
  std::shared_ptr<DesktopFilePicker*> self_;
};

}  // namespace

std::unique_ptr<FilePicker> makeDesktopFilePicker(DesktopFilePickerOptions options) {
  return std::make_unique<DesktopFilePicker>(std::move(options));
}

std::string x11ParentWindow(uint64_t windowId) {
  if (windowId == 0) return {};
  char text[32];
  // Lower-case hex without leading zeros, e.g. window id 0x3a00007 gives "x11:3a00007".
  std::snprintf(text, sizeof text, "x11:%llx", static_cast<unsigned long long>(windowId));
  return text;
}

}  // namespace vantrel
