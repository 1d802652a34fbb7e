/*
 * Builds multipart/form-data request bodies from a random boundary, the matching Content-Type
 * value and the entries. Each entry becomes a text part or a file part copied from a stored
 * buffer. Names are escaped so that they stay inside their quoted strings.
 */
#include "services/network/multipart_body.h"

#include "services/buffers.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace vantrel {
namespace {

void append(std::vector<uint8_t>& body, std::string_view text) { body.insert(body.end(), text.begin(), text.end()); }

}  // namespace

std::string newMultipartBoundary() {
  gchar* uuid = g_uuid_string_random();
  std::string boundary = std::string("Boundary-") + uuid;
  g_free(uuid);
  // Upper-casing also turns the prefix into "BOUNDARY-", so its nine characters are written back
  // afterwards.
  std::transform(boundary.begin(), boundary.end(), boundary.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  boundary.replace(0, 9, "Boundary-");  // keep the prefix's own spelling
  return boundary;
}

std::string multipartContentType(std::string_view boundary) {
  return "multipart/form-data; boundary=" + std::string(boundary);
}

std::string escapeMultipartName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (char c : name) {
    switch (c) {
      case '\r': escaped += "%0D"; break;
      case '\n': escaped += "%0A"; break;
      // Every other byte, including other control characters, is copied as it is.
      case '"': escaped += "%22"; break;
      default: escaped.push_back(c);
    }
  }
  return escaped;
}

// Each part is a boundary line, Content-Disposition, a Content-Type for files, a blank line, the
// data and CRLF. The closing boundary adds "--". With no entries, the body is only the closing
// line.
std::vector<uint8_t> buildMultipartBody(const std::vector<MultipartEntry>& entries, std::string_view boundary) {
  std::vector<uint8_t> body;
  for (const MultipartEntry& entry : entries) {
    append(body, "--");
    append(body, boundary);
    append(body, "\r\n");
    append(body, "Content-Disposition: form-data; name=\"");
    append(body, escapeMultipartName(entry.name));
    if (entry.fileBufferId) {
      append(body, "\"; filename=\"");
      append(body, escapeMultipartName(entry.fileName));
      append(body, "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
      // A stale id sends an empty part, without a report.
      if (const auto bytes = Buffers::share(*entry.fileBufferId)) body.insert(body.end(), bytes->begin(), bytes->end());
    } else {
      append(body, "\"\r\n\r\n");
      append(body, entry.text);
    }
    append(body, "\r\n");
  }
  append(body, "--");
  append(body, boundary);
  append(body, "--\r\n");
  return body;
}

}  // namespace vantrel
