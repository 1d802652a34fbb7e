#pragma once
// Permission to use the camera. Linux asks no question of its own: access is whatever the video
// capture devices allow this process.

#include <functional>
#include <memory>

namespace vantrel {

class CameraAccess {
 public:
  enum class Status { NotDetermined, Authorized, Denied };

  virtual ~CameraAccess() = default;
  virtual Status status() = 0;
  // Asks the user; `answer(granted)` may run on any thread.
  virtual void request(std::function<void(bool granted)> answer) = 0;
};

// Authorised when a video capture device (/dev/video*) can be opened for reading and writing,
// denied otherwise.
std::unique_ptr<CameraAccess> makeDeviceCameraAccess();

}  // namespace vantrel
