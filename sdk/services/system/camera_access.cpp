/*
 * Decides camera access by scanning /dev for entries whose names begin with "video" and checking
 * read and write permission with access(). Both status and request repeat the scan, so each answer
 * follows the device permissions at the moment of the call.
 */
#include "services/system/camera_access.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace vantrel {
namespace {

class DeviceCameraAccess final : public CameraAccess {
 public:
  Status status() override { return anyDeviceUsable() ? Status::Authorized : Status::Denied; }
  void request(std::function<void(bool)> answer) override { answer(anyDeviceUsable()); }

 private:
  static bool anyDeviceUsable() {
    std::error_code error;
    // If /dev cannot be opened, `error` is set and the loop sees no entries, so the answer is
    // Denied rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("video", 0) == 0 && access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<CameraAccess> makeDeviceCameraAccess() { return std::make_unique<DeviceCameraAccess>(); }

}  // namespace vantrel
