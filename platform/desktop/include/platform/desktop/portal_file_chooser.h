#pragma once
// The desktop's file chooser through org.freedesktop.portal.FileChooser.OpenFile.

#include "platform/desktop/file_chooser.h"

#include <memory>
#include <string>

namespace platform::desktop {

class PortalFileChooser final : public FileChooser {
 public:
  // `busAddress` empty: the session bus.
  explicit PortalFileChooser(std::string busAddress = {});
  ~PortalFileChooser() override;

  // No bus, no portal or a failed call: a line "<logPrefix> file chooser unavailable: <reason>"
  // and the request completes as cancelled.
  void open(FileChooserRequest request, Done done) override;

  // Prefix of the lines this chooser prints.
  void setLogPrefix(std::string prefix);

 struct State;  // the open requests and the bus

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform::desktop
