#include "services/storage/project_file_name.h"

#include <glib.h>

namespace vantrel {
namespace {

constexpr size_t maxEncodedLength = 160;  // leaves room for the prefix, hash and suffix in 255 bytes

bool keptAsIs(unsigned char c, bool escapeUnderscore) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         (c == '_' && !escapeUnderscore) || c == '-';
}

// `encoded` within the length limit: a longer one is cut and ends in "~" and a hash of
// `whole`. No encoded text holds a raw '~', so a cut name never equals an uncut one.
std::string bounded(std::string encoded, std::string_view whole) {
  if (encoded.size() <= maxEncodedLength) return encoded;
  gchar* digest =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(whole.data()), whole.size());
  encoded = encoded.substr(0, maxEncodedLength) + "~" + digest;
  g_free(digest);
  return encoded;
}

}  // namespace

std::string fileNamePart(std::string_view text, bool escapeUnderscore) {
  static const char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if (keptAsIs(c, escapeUnderscore)) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(hex[c >> 4]);
      encoded.push_back(hex[c & 0x0F]);
    }
  }
  return encoded;
}

std::string projectFileName(const std::string& projectId) {
  return "project_" + bounded(fileNamePart(projectId), projectId) + ".json";
}

std::string originProjectFileName(const std::string& originTag, const std::string& projectId) {
  // The uncut name is unique, so its hash stands for it.
  const std::string encoded = originTag + "_" + fileNamePart(projectId);
  return "origin_" + bounded(encoded, encoded) + ".json";
}

}  // namespace vantrel
