#pragma once
// Over-the-air updates of an application's script bundle. The application ships "app.js" in its
// resource folder (the embedded bundle); a newer bundle downloaded from the update endpoint is
// stored in the user data folder's "Vantrel" folder and runs from the next launch on, for as long
// as it still belongs to that embedded bundle and that endpoint. Nothing in the runtime calls
// this; a host asks activeBundle at launch and checkForUpdate when it likes.
//
// The endpoint comes from the caller, else from $VANTREL_UPDATE_URL, else from the key
// "VantrelUpdateURL" of "Info.json" in the application's resource folder. Code is downloaded
// only over https, or over http from a loopback address.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vantrel {

class VantrelUpdater {
 public:
  VantrelUpdater() = delete;

  static constexpr const char* infoPlistKey = "VantrelUpdateURL";

  struct UpdateResult {
    enum class Kind { failed, unconfigured, upToDate, updated };
    Kind kind;
    std::string message;  // with failed

    static UpdateResult failed(std::string message) { return {Kind::failed, std::move(message)}; }
    bool operator==(const UpdateResult&) const = default;
  };

  // The script source to run now: the stored update when it is valid, else the embedded
  // bundle's text; nothing only when the embedded bundle cannot be found, read or decoded.
  // Deletes a stored update that no longer matches. Synchronous.
  static std::optional<std::string> activeBundle(std::optional<std::filesystem::path> embeddedAt = std::nullopt,
                                                 std::optional<std::string> source = std::nullopt);

  // Asks the endpoint for a newer bundle and stores it. "unconfigured" and "no embedded bundle"
  // are reported before this returns; every other result later, on the main loop. onDone is
  // called exactly once.
  static void checkForUpdate(std::optional<std::string> url = std::nullopt,
                             std::optional<std::filesystem::path> embeddedAt = std::nullopt,
                             std::function<void(UpdateResult)> onDone = {});

  static std::filesystem::path storageDir();
  static std::optional<std::string> configuredURL();
  static std::optional<std::filesystem::path> embeddedBundleURL();
};

}  // namespace vantrel
