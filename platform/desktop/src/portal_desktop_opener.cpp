/*
 * Shows a file in its folder: showFile waits for the shared bus connection, opens the file as an
 * O_PATH descriptor and passes it to the portal's OpenDirectory. When there is no connection, or
 * the call fails for any reason but cancellation, State::openFolder opens the parent folder's URI
 * with the launch function instead. Callbacks reach State only through weak pointers, and its
 * destructor cancels calls in flight.
 */
#include "platform/desktop/portal_desktop_opener.h"

#include "platform/desktop/portal_bus.h"
#include "platform/print_line.h"

#include <gio/gunixfdlist.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform::desktop {

struct PortalDesktopOpener::State {
  State(std::string address, LaunchUri launchUri) : bus(std::move(address)), launch(std::move(launchUri)) {}
  ~State() {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
  }

  PortalBus bus;
  LaunchUri launch;
  GCancellable* cancellable = g_cancellable_new();

  // Where there is no portal: the file's folder with the default handler.
  void openFolder(const std::string& path, const std::string& why) {
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* uri = g_filename_to_uri(folder, nullptr, nullptr);
    g_free(folder);
    std::string error;
    if (uri == nullptr || !launch(uri, &error)) {
      printLine("[DesktopOpener] cannot show " + path + ": " + why + "; " +
                (uri == nullptr ? std::string("not a local path") : error));
    }
    g_free(uri);
  }
};

namespace {

bool launchDefault(const std::string& uri, std::string* error) {
  GError* failure = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &failure)) return true;
  if (error != nullptr) *error = failure->message;
  g_error_free(failure);
  return false;
}

struct Pending {
  std::weak_ptr<PortalDesktopOpener::State> state;
  std::string path;
};

// Frees the Pending on every path. A reply means the portal took the request, and its request path
// is dropped; any error but cancellation, which comes from the State's destructor, falls back to
// the folder URI.
void called(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), nullptr, result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return;
  }
  std::shared_ptr<PortalDesktopOpener::State> state = pending->state.lock();
  if (state && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    // Removes the remote error name prefix so the logged reason is the portal's own message.
    g_dbus_error_strip_remote_error(error);
    state->openFolder(pending->path, std::string("no portal (") + error->message + ")");
  }
  g_error_free(error);
}

}  // namespace

PortalDesktopOpener::PortalDesktopOpener(std::string busAddress, LaunchUri launch)
    : state_(std::make_shared<State>(std::move(busAddress), launch ? std::move(launch) : LaunchUri(launchDefault))) {}

PortalDesktopOpener::~PortalDesktopOpener() = default;

void PortalDesktopOpener::showFile(const std::string& parentWindow, const std::string& path) {
  state_->bus.connect([weak = std::weak_ptr<State>(state_), parentWindow, path](GDBusConnection* connection,
                                                                                  const std::string& error) {
    std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    if (connection == nullptr) {
      state->openFolder(path, error);
      return;
    }
    // The portal is handed the file itself, never a name it would resolve on its own.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      printLine("[DesktopOpener] cannot show " + path + ": " + g_strerror(errno));
      return;
    }
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The handle argument 0 is an index into fds, the list holding the one descriptor; the options
    // dictionary is sent empty.
    g_dbus_connection_call_with_unix_fd_list(
        connection, kPortalService, kPortalPath, "org.freedesktop.portal.OpenURI", "OpenDirectory",
        g_variant_new("(sh@a{sv})", parentWindow.c_str(), 0, g_variant_builder_end(&options)), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, fds, state->cancellable, called, new Pending{state, path});
    g_object_unref(fds);
  });
}

}  // namespace platform::desktop
