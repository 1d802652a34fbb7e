/*
 * Writes images to PNG files, reads PNG files into images, and renders a view tree to an image or
 * a file. writePng streams cairo's PNG encoding into a temporary file in the target's directory.
 * It renames that file over the target only after the encoding, every write and the close succeed.
 * readPng gives a null Image on any read failure and converts other pixel formats by painting them
 * into a new image.
 */
#include "platform/view/png.h"

#include "platform/view/compositor.h"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::view {

namespace {
// Stores a message only when the caller passed somewhere to put it.
void say(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}
}  // namespace

bool writePng(const Image& image, const std::string& path, std::string* error) {
  if (image.isNull()) {
    say(error, "no image to write");
    return false;
  }
  if (path.empty()) {
    say(error, "no file name");
    return false;
  }
  // Write beside the target under a private unpredictable name, then rename over it.
  gchar* dir = g_path_get_dirname(path.c_str());
  // The temporary lives in the target's directory so the final rename stays within one file system
  // and replaces the target in one step; g_mkstemp_full fills in the X's.
  std::string templ = std::string(dir) + "/.png-XXXXXX";
  g_free(dir);
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  // Created with owner-only permissions and closed on exec; the name buffer is rewritten in place
  // with the real name.
  const int fd = g_mkstemp_full(name.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    say(error, std::string("cannot create a file beside ") + path + ": " + std::strerror(errno));
    return false;
  }
  // Shared with the write callback through the closure pointer; ok records a failed write.
  struct Sink {
    int fd;
    bool ok = true;
  } sink{fd};
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      image.surface(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* s = static_cast<Sink*>(closure);
        // Loops because write may take fewer bytes than asked, and retries a call interrupted by a
        // signal.
        while (length > 0) {
          const ssize_t n = ::write(s->fd, data, length);
          if (n < 0) {
            if (errno == EINTR) continue;
            s->ok = false;
            return CAIRO_STATUS_WRITE_ERROR;
          }
          data += n;
          length -= static_cast<unsigned>(n);
        }
        return CAIRO_STATUS_SUCCESS;
      },
      &sink);
  // Closed before the results are checked, since a failed close can also mean lost data.
  const bool closed = ::close(fd) == 0;
  if (status != CAIRO_STATUS_SUCCESS || !sink.ok || !closed) {
    // The temporary is removed on failure, and the target is left as it was.
    g_unlink(name.data());
    say(error, std::string("cannot write ") + path + ": " + cairo_status_to_string(status));
    return false;
  }
  if (g_rename(name.data(), path.c_str()) != 0) {
    // errno is saved before g_unlink can change it.
    const int err = errno;
    g_unlink(name.data());
    say(error, std::string("cannot write ") + path + ": " + std::strerror(err));
    return false;
  }
  return true;
}

Image readPng(const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  Image image;
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    image = Image::fromSurface(surface);
  } else {
    // Bring other layouts (RGB24, A8) to the one format everyone reads.
    image = Image::create(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    if (!image.isNull()) {
      // Painting the source onto the new ARGB32 image converts its pixels.
      cairo_t* cr = cairo_create(image.surface());
      cairo_set_source_surface(cr, surface, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

Image renderView(View& root, Size size, double scale, Color background) {
  // The root is sized to the image before composing.
  root.setFrame(Rect(0, 0, size.width, size.height));
  Compositor compositor;
  compositor.setClearColor(background);
  return compositor.compose(root.layer(), size, scale).copy();
}

bool renderViewToPng(View& root, Size size, const std::string& path, double scale, Color background,
                     std::string* error) {
  Image image = renderView(root, size, scale, background);
  if (image.isNull()) {
    say(error, "nothing to render at that size");
    return false;
  }
  return writePng(image, path, error);
}

}  // namespace platform::view
