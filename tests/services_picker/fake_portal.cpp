/*
 * Runs a private D-Bus daemon and a fake desktop portal on it for tests. TestBus starts the daemon
 * and puts back the environment variables that starting it changes. FakePortal opens its own
 * connection to that daemon, registers both interfaces from one introspection string with one
 * vtable, and owns the portal's name. methodCall decodes each incoming call into the portal's
 * public vectors, and for OpenFile the test later calls respond, which emits Request.Response on
 * the handle that call was given. Nothing moves unless the test pumps the main loop.
 */
#include "fake_portal.h"

#include "platform/main_loop.h"

#include <gio/gunixfdlist.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace vantrel::testing {
namespace {

constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenDirectory">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="h" name="fd" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)XML";

// Gives "type text" of a looked-up value, e.g. "a(sa(us)) [...]" for filters, so tests can compare
// plain strings. It releases the reference g_variant_lookup_value returned; a missing key (null)
// gives "".
std::string printed(GVariant* value) {
  if (value == nullptr) return {};
  gchar* text = g_variant_print(value, FALSE);
  std::string result = std::string(g_variant_get_type_string(value)) + " " + text;
  g_free(text);
  g_variant_unref(value);
  return result;
}

// This is the sender part of a request path: the leading ':' of the unique name is dropped and
// each '.' becomes '_', so ":1.42" gives "1_42".
std::string senderPart(const char* sender) {
  std::string part = sender + 1;  // no ':'
  for (char& c : part) {
    if (c == '.') c = '_';
  }
  return part;
}

// One handler serves both interfaces; any method other than OpenFile is handled as OpenDirectory.
void methodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* portal = static_cast<FakePortal*>(data);
  if (g_strcmp0(method, "OpenFile") == 0) {
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    ChooserCall call;
    call.sender = sender;
    call.parentWindow = parent;
    call.title = title;
    const gchar* token = "none";
    g_variant_lookup(options, "handle_token", "&s", &token);
    gboolean flag = FALSE;
    if (g_variant_lookup(options, "multiple", "b", &flag)) call.multiple = flag;
    // directory keeps the ChooserCall default of true unless the option is sent, so a test reading
    // false shows the client sent directory=false.
    flag = TRUE;
    if (g_variant_lookup(options, "directory", "b", &flag)) call.directory = flag;
    call.filters = printed(g_variant_lookup_value(options, "filters", nullptr));
    call.currentFilter = printed(g_variant_lookup_value(options, "current_filter", nullptr));
    // The handle is predicted, not generated: sender ":1.42" with token "t7" gives
    // /org/freedesktop/portal/desktop/request/1_42/t7, the path the client waits on and the one
    // respond emits on.
    call.handle = std::string("/org/freedesktop/portal/desktop/request/") + senderPart(sender) + "/" + token;
    g_variant_unref(options);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", call.handle.c_str()));
    portal->calls.push_back(call);
    return;
  }
  const gchar* parent = nullptr;
  gint32 index = -1;
  g_variant_get(parameters, "(&sh@a{sv})", &parent, &index, nullptr);
  OpenDirectoryCall call;
  call.parentWindow = parent;
  GDBusMessage* message = g_dbus_method_invocation_get_message(invocation);
  GUnixFDList* fds = g_dbus_message_get_unix_fd_list(message);
  if (fds != nullptr && index >= 0) {
    // g_unix_fd_list_get returns a duplicate that the caller must close; its /proc symlink names
    // the file the client passed.
    const int fd = g_unix_fd_list_get(fds, index, nullptr);
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(proc.c_str(), link, sizeof link - 1);
    if (length > 0) call.path.assign(link, static_cast<size_t>(length));
    close(fd);
  }
  portal->directories.push_back(call);
  // OpenDirectory gets a fixed handle, and no Response is ever emitted for it.
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/1_1/open"));
}

const GDBusInterfaceVTable kVTable = {methodCall, nullptr, nullptr, {nullptr}};

}  // namespace

TestBus::TestBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
  // GTestDBus clears the display and points the session bus at the private one; the tests name
  // the bus themselves and keep the rest of their environment.
  const char* kept[] = {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
                        "XDG_RUNTIME_DIR"};
  // The snapshot is taken before g_test_dbus_up rewrites these variables; nullopt records an unset
  // variable so it is unset again rather than set to "".
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : kept) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  g_test_dbus_up(bus_);
  // The address is read before the restore, so address() stays the private bus's even after
  // DBUS_SESSION_BUS_ADDRESS goes back.
  address_ = g_test_dbus_get_bus_address(bus_);
  for (const auto& [name, value] : saved) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

TestBus::~TestBus() {
  g_test_dbus_down(bus_);
  g_object_unref(bus_);
}

FakePortal::FakePortal(const std::string& address) {
  // This is its own connection, not the shared session bus: it says Hello and gets a unique name,
  // which is the sender of every signal respond emits.
  connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection_ == nullptr) return;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  for (int i = 0; i < 2; ++i) {
    registration_[i] = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                         info->interfaces[i], &kVTable, this, nullptr, nullptr);
  }
  g_dbus_node_info_unref(info);
  name_ = g_bus_own_name_on_connection(
      connection_, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) { static_cast<FakePortal*>(data)->named_ = true; }, nullptr,
      this, nullptr);
  // Waits until the name is owned so that clients find the portal; after 5 s it gives up and the
  // constructor returns anyway.
  platform::pumpMainLoopUntil([this] { return named_; }, std::chrono::seconds(5));
}

FakePortal::~FakePortal() {
  if (connection_ == nullptr) return;
  if (name_ != 0) g_bus_unown_name(name_);
  for (guint registration : registration_) {
    if (registration != 0) g_dbus_connection_unregister_object(connection_, registration);
  }
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

bool FakePortal::waitForCalls(size_t count) {
  return platform::pumpMainLoopUntil([this, count] { return calls.size() >= count; }, std::chrono::seconds(5));
}

void FakePortal::respond(size_t call, uint32_t code, const std::vector<std::string>& uris) {
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& uri : uris) g_variant_builder_add(&list, "s", uri.c_str());
  g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&list));
  // at() throws std::out_of_range for a call that never arrived, before anything is emitted.
  const ChooserCall& target = calls.at(call);
  // The signal is addressed to the caller's connection and sent from its handle path, which is
  // where the client matches Response.
  g_dbus_connection_emit_signal(connection_, target.sender.c_str(), target.handle.c_str(),
                                "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(u@a{sv})", code, g_variant_builder_end(&results)), nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

}  // namespace vantrel::testing
