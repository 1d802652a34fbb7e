/*
 * Runs file choosers through the desktop portal, each request tracked by a numeric id in
 * State::open. open records the callback and waits for the bus; send listens on the request path
 * the portal is expected to use, watches the connection for closing, then calls OpenFile; called
 * reports call errors and resubscribes if the portal picked another path; responded turns the
 * Response signal into URIs or a cancel. Every route ends in finish, which removes the entry so
 * that done runs once.
 */
#include "platform/desktop/portal_file_chooser.h"

#include "platform/desktop/portal_bus.h"
#include "platform/print_line.h"

#include <cstdint>
#include <map>

namespace platform::desktop {

namespace {

constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

}  // namespace

struct PortalFileChooser::State : std::enable_shared_from_this<State> {
  // One request waiting for its answer; subscription and closedHandler are zero when unset, and
  // connection is non-null only between send and release.
  struct Open {
    FileChooser::Done done;
    GDBusConnection* connection = nullptr;  // held while the request waits for its answer
    guint subscription = 0;
    gulong closedHandler = 0;
    std::string handle;
  };

  explicit State(std::string address) : bus(std::move(address)) {}
  // Cancels calls in flight and drops every listener; requests still open are discarded without
  // their done being called.
  ~State() {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    for (auto& [id, request] : open) release(request);
  }

  PortalBus bus;
  GCancellable* cancellable = g_cancellable_new();
  std::string logPrefix = "[FileChooser]";
  uint64_t nextId = 1;
  std::map<uint64_t, Open> open;

  // Safe to repeat: a request never sent or already released has a null connection and is skipped.
  static void release(Open& request) {
    if (request.connection == nullptr) return;
    if (request.subscription != 0) g_dbus_connection_signal_unsubscribe(request.connection, request.subscription);
    if (request.closedHandler != 0) g_signal_handler_disconnect(request.connection, request.closedHandler);
    g_object_unref(request.connection);
    request.connection = nullptr;
    request.subscription = 0;
    request.closedHandler = 0;
  }

  // Completes a request once; later answers for it find nothing.
  void finish(uint64_t id, std::optional<std::vector<std::string>> uris) {
    auto found = open.find(id);
    if (found == open.end()) return;
    // Taken out and erased before done runs, so a later answer, close or failure for the same id
    // finds nothing, and done may itself open new requests.
    Open request = std::move(found->second);
    open.erase(found);
    release(request);
    if (request.done) request.done(std::move(uris));
  }

  void fail(uint64_t id, const std::string& reason) {
    // Checked first so that a request that already finished logs nothing.
    if (open.count(id) == 0) return;
    printLine(logPrefix + " file chooser unavailable: " + reason);
    finish(id, std::nullopt);
  }

  void send(uint64_t id, GDBusConnection* connection, const FileChooserRequest& request);
  void subscribe(uint64_t id, const std::string& handle);
};

namespace {

// Heap data for one callback: the id finds the request's entry, and the weak pointer makes
// callbacks do nothing once the chooser is gone.
struct Target {
  std::weak_ptr<PortalFileChooser::State> state;
  uint64_t id;
};

void deleteTarget(gpointer data) { delete static_cast<Target*>(data); }

GVariant* filterVariant(const FileChooserRequest& request) {
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  for (const FilePattern& pattern : request.patterns) {
    g_variant_builder_add(&patterns, "(us)", static_cast<guint32>(pattern.kind), pattern.value.c_str());
  }
  return g_variant_new("(s@a(us))", request.filterName.c_str(), g_variant_builder_end(&patterns));
}

GVariant* optionsVariant(const FileChooserRequest& request, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.multiple));
  g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(FALSE));
  if (!request.patterns.empty()) {
    // Sunk to a full reference because the same filter is added twice, as the only entry of
    // filters and as current_filter; each use takes its own reference and ours is dropped after.
    GVariant* filter = g_variant_ref_sink(filterVariant(request));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_new_array(nullptr, &filter, 1));
    g_variant_builder_add(&options, "{sv}", "current_filter", filter);
    g_variant_unref(filter);
  }
  return g_variant_builder_end(&options);
}

void responded(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
  const auto* target = static_cast<Target*>(data);
  std::shared_ptr<PortalFileChooser::State> state = target->state.lock();
  // A signal of another shape is ignored, leaving the request waiting.
  if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 response = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  std::optional<std::vector<std::string>> uris;
  // 0 means the user chose; any other value gives nullopt, the cancelled result. A success without
  // a uris entry gives an empty list.
  if (response == 0) {
    uris.emplace();
    GVariant* list = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY);
    if (list != nullptr) {
      gsize count = 0;
      // The strings belong to list and are copied into uris, so only the array itself is freed
      // with g_free.
      const gchar** items = g_variant_get_strv(list, &count);
      for (gsize i = 0; i < count; ++i) uris->emplace_back(items[i]);
      g_free(items);
      g_variant_unref(list);
    }
  }
  g_variant_unref(results);
  // The Target is not freed here; deleteTarget frees it when the subscription ends.
  state->finish(target->id, std::move(uris));
}

void connectionClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
  const auto* target = static_cast<Target*>(data);
  if (std::shared_ptr<PortalFileChooser::State> state = target->state.lock()) {
    state->fail(target->id, "the session bus connection closed");
  }
}

void called(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Target> target(static_cast<Target*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  std::shared_ptr<PortalFileChooser::State> state = target->state.lock();
  if (!state) {
    if (reply != nullptr) g_variant_unref(reply);
    if (error != nullptr) g_error_free(error);
    return;
  }
  if (reply == nullptr) {
    std::string reason;
    // Both error names mean nothing owns the portal's bus name, which gets a clearer reason; other
    // errors keep the remote message.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
      reason = std::string("no desktop portal on the session bus (") + kPortalService + ")";
    } else {
      g_dbus_error_strip_remote_error(error);
      reason = error->message;
    }
    g_error_free(error);
    state->fail(target->id, reason);
    return;
  }
  const gchar* handle = nullptr;
  // The handle points into reply, so it is compared before reply is released.
  g_variant_get(reply, "(&o)", &handle);
  // Older portals choose the request path themselves.
  auto found = state->open.find(target->id);
  // A request already completed by an early Response is gone from the map, so it is not
  // resubscribed.
  if (found != state->open.end() && found->second.handle != handle) state->subscribe(target->id, handle);
  g_variant_unref(reply);
}

}  // namespace

void PortalFileChooser::State::subscribe(uint64_t id, const std::string& handle) {
  Open& request = open.at(id);
  // Dropping a subscription frees its Target through deleteTarget. The sender filter is null, so
  // signals match on interface, member and path only.
  if (request.subscription != 0) g_dbus_connection_signal_unsubscribe(request.connection, request.subscription);
  request.handle = handle;
  request.subscription = g_dbus_connection_signal_subscribe(
      request.connection, nullptr, kRequestInterface, "Response", handle.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      responded, new Target{weak_from_this(), id}, deleteTarget);
}

void PortalFileChooser::State::send(uint64_t id, GDBusConnection* connection, const FileChooserRequest& request) {
  Open& entry = open.at(id);
  // Its own reference keeps the connection usable in release even after PortalBus drops a closed
  // connection.
  entry.connection = G_DBUS_CONNECTION(g_object_ref(connection));
  entry.closedHandler = g_signal_connect_data(connection, "closed", G_CALLBACK(connectionClosed),
                                              new Target{weak_from_this(), id},
                                              [](gpointer data, GClosure*) { deleteTarget(data); }, GConnectFlags(0));
  // The answer may come the moment the call is made: listen first.
  const std::string token = newHandleToken();
  // Example: unique name :1.42 and token chooser_81234_4 give
  // /org/freedesktop/portal/desktop/request/1_42/chooser_81234_4.
  subscribe(id, std::string(kPortalPath) + "/request/" +
                    requestSenderPart(g_dbus_connection_get_unique_name(connection)) + "/" + token);
  g_dbus_connection_call(connection, kPortalService, kPortalPath, kChooserInterface, "OpenFile",
                         g_variant_new("(ss@a{sv})", request.parentWindow.c_str(), request.title.c_str(),
                                       optionsVariant(request, token)),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, cancellable, called,
                         new Target{weak_from_this(), id});
}

PortalFileChooser::PortalFileChooser(std::string busAddress)
    : state_(std::make_shared<State>(std::move(busAddress))) {}

PortalFileChooser::~PortalFileChooser() = default;

void PortalFileChooser::setLogPrefix(std::string prefix) { state_->logPrefix = std::move(prefix); }

void PortalFileChooser::open(FileChooserRequest request, Done done) {
  const uint64_t id = state_->nextId++;
  // The entry exists before the bus answers so fail and finish can find it; the callback captures
  // the id, not a pointer into the map.
  state_->open[id].done = std::move(done);
  state_->bus.connect([weak = std::weak_ptr<State>(state_), id, request = std::move(request)](
                          GDBusConnection* connection, const std::string& error) {
    std::shared_ptr<State> state = weak.lock();
    // A request no longer in the map is not sent.
    if (!state || state->open.count(id) == 0) return;
    if (connection == nullptr) {
      state->fail(id, error);
      return;
    }
    state->send(id, connection, request);
  });
}

}  // namespace platform::desktop
