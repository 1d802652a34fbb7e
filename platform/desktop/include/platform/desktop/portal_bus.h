#pragma once
// One private connection to the session bus for the portal clients, made on first use.
// The address is the one given, else DBUS_SESSION_BUS_ADDRESS, else the user's bus socket
// ($XDG_RUNTIME_DIR/bus); no bus is ever started.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::desktop {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// How long a portal call may take to answer before the request counts as failed. The dialog
// itself is not bounded: the portal answers the call at once and reports the choice later.
inline constexpr int kPortalCallTimeoutMs = 5000;

class PortalBus {
 public:
  // The connection, or null with the reason.
  using Ready = std::function<void(GDBusConnection* connection, const std::string& error)>;

  // `address` empty: the session bus.
  explicit PortalBus(std::string address = {});
  ~PortalBus();
  PortalBus(const PortalBus&) = delete;
  PortalBus& operator=(const PortalBus&) = delete;

  // Calls `ready` on the main thread, always after this call has returned. A connection that
  // closed is made again on the next use. Main thread.
  void connect(Ready ready);

  // The session bus's address as found from the environment; "" when there is none.
  static std::string sessionAddress();

 struct State;  // the connection and who waits for it

 private:
  std::shared_ptr<State> state_;
};

// "1_42" from ":1.42": the sender part of a portal request's object path.
std::string requestSenderPart(const char* uniqueName);

// A handle token nobody else uses: letters, digits and "_".
std::string newHandleToken();

}  // namespace platform::desktop
