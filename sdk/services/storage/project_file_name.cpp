#include "services/storage/project_file_name.h"

#include <glib.h>

namespace vantrel {
namespace {

constexpr size_t maxEncodedLength = 160;  // leaves room for the prefix, hash and suffix in 255 bytes

bool keptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

std::string projectFileName(const std::string& projectId) {
  static const char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : projectId) {
    if (keptAsIs(c)) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(hex[c >> 4]);
      encoded.push_back(hex[c & 0x0F]);
    }
  }
  if (encoded.size() > maxEncodedLength) {
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(projectId.data()),
                                                projectId.size());
    encoded = encoded.substr(0, maxEncodedLength) + "~" + digest;
    g_free(digest);
  }
  return "project_" + encoded + ".json";
}

}  // namespace vantrel
