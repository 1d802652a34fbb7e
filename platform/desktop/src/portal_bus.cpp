/*
 * Shares one D-Bus connection among the portal clients. connect posts to the main loop, where
 * begin reuses an open connection, drops a closed one, or queues the callback behind at most one
 * asynchronous connect; connected then hands that connect's result to the whole queue. Callbacks
 * hold only weak references to State, whose destructor cancels a pending connect and closes the
 * connection. The free functions build parts of a portal request's object path.
 */
#include "platform/desktop/portal_bus.h"

#include "platform/main_loop.h"

#include <glib/gstdio.h>

#include <atomic>
#include <cstdlib>

namespace platform::desktop {

struct PortalBus::State {
  std::string address;
  GDBusConnection* connection = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  bool connecting = false;
  std::vector<Ready> waiting;

  ~State() {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    if (connection != nullptr) {
      g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
      g_object_unref(connection);
    }
  }

  // Moves the queue out first, so requests made from within callbacks start a fresh queue; a
  // non-empty error gives each callback a null connection.
  void finishWaiting(const std::string& error) {
    std::vector<Ready> ready = std::move(waiting);
    waiting.clear();
    for (Ready& callback : ready) callback(error.empty() ? connection : nullptr, error);
  }
};

namespace {

using WeakState = std::weak_ptr<PortalBus::State>;

// Frees the WeakState from begin on every path; with the State gone, the new connection is dropped
// and no callback runs.
void connected(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<WeakState> weak(static_cast<WeakState*>(data));
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
  std::shared_ptr<PortalBus::State> state = weak->lock();
  if (!state) {
    if (connection != nullptr) g_object_unref(connection);
    if (error != nullptr) g_error_free(error);
    return;
  }
  // Cleared before answering so that the next connect can retry after a failure.
  state->connecting = false;
  if (connection == nullptr) {
    const std::string reason = std::string("cannot connect to the session bus (") + error->message + ")";
    g_error_free(error);
    state->finishWaiting(reason);
    return;
  }
  // A closed connection must not end the process; begin notices the closure on the next use and
  // connects again.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  state->connection = connection;
  state->finishWaiting({});
}

void begin(const std::shared_ptr<PortalBus::State>& state, PortalBus::Ready ready) {
  if (state->connection != nullptr && g_dbus_connection_is_closed(state->connection)) {
    g_object_unref(state->connection);
    state->connection = nullptr;
  }
  if (state->connection != nullptr) {
    ready(state->connection, {});
    return;
  }
  // Read on each new connect, so a bus that appears later is still found.
  const std::string address = state->address.empty() ? PortalBus::sessionAddress() : state->address;
  if (address.empty()) {
    ready(nullptr, "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    return;
  }
  state->waiting.push_back(std::move(ready));
  if (state->connecting) return;
  state->connecting = true;
  // Message-bus mode registers with the bus, giving the connection the unique name that portal
  // request paths need. Calls arriving meanwhile only queue and share this result.
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, state->cancellable, connected, new WeakState(state));
}

}  // namespace

PortalBus::PortalBus(std::string address) : state_(std::make_shared<State>()) {
  state_->address = std::move(address);
}

PortalBus::~PortalBus() = default;

void PortalBus::connect(Ready ready) {
  // Posting is what keeps ready from running before connect returns; a bus destroyed before the
  // task runs never calls ready.
  postToMain([weak = WeakState(state_), ready = std::move(ready)]() mutable {
    if (std::shared_ptr<State> state = weak.lock()) begin(state, std::move(ready));
  });
}

std::string PortalBus::sessionAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return address;
  // The per-user bus of systemd sessions, which leave the variable unset.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  const std::string socket = std::string(runtime) + "/bus";
  GStatBuf info;
  // Example: XDG_RUNTIME_DIR=/run/user/1000 with a socket there gives
  // unix:path=/run/user/1000/bus; a missing path or a non-socket gives no address.
  if (g_stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string result = std::string("unix:path=") + escaped;
  g_free(escaped);
  return result;
}

std::string requestSenderPart(const char* uniqueName) {
  std::string sender = uniqueName != nullptr ? uniqueName : "";
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return sender;
}

std::string newHandleToken() {
  static std::atomic<unsigned> counter{0};
  // The atomic counter keeps tokens distinct within the process across threads, e.g.
  // chooser_81234_4.
  return "chooser_" + std::to_string(g_random_int()) + "_" + std::to_string(++counter);
}

}  // namespace platform::desktop
