/*
 * Maps a script's accept entries to file chooser patterns, and file names to MIME types, through
 * GIO's content-type database. The four wildcard families pass straight through. Any other entry
 * is tried first as a MIME type the database registers, then as an extension whose type GIO
 * guesses with certainty. typeOfName does that guessing both for the extension check and for
 * mimeTypeForName.
 */
#include "services/system/accept_patterns.h"

#include <gio/gio.h>

#include <mutex>
#include <set>

namespace vantrel {
namespace {

using platform::desktop::FilePattern;

// Filled once, on the first call, from the MIME spelling of every registered content type; static
// initialisation runs the lambda only once even when several threads call.
const std::set<std::string>& registeredMimeTypes() {
  static const std::set<std::string>* types = [] {
    auto* known = new std::set<std::string>();
    GList* list = g_content_types_get_registered();
    for (GList* item = list; item != nullptr; item = item->next) {
      gchar* mime = g_content_type_get_mime_type(static_cast<const gchar*>(item->data));
      if (mime != nullptr) known->insert(mime);
      g_free(mime);
    }
    g_list_free_full(list, g_free);
    return known;
  }();
  return *types;
}

// The database's own spelling of a MIME type it knows (aliases resolved), or "".
std::string knownMimeType(const std::string& text) {
  // Text without '/' such as "png" cannot be a MIME type; returning early lets acceptPatterns try
  // it as an extension.
  if (text.find('/') == std::string::npos) return {};
  gchar* lower = g_ascii_strdown(text.c_str(), -1);
  gchar* type = g_content_type_from_mime_type(lower);
  g_free(lower);
  std::string canonical = type != nullptr ? type : "";
  g_free(type);
  // Only a spelling the registered set lists is kept, so a type the database does not know yields
  // "".
  return registeredMimeTypes().count(canonical) != 0 ? canonical : std::string();
}

std::string typeOfName(const std::string& name, bool* certain) {
  gboolean uncertain = TRUE;
  // The guess uses the name alone, with no data, so `uncertain` tells whether the extension by
  // itself settled the type.
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  std::string mime;
  if (type != nullptr && !g_content_type_is_unknown(type)) {
    gchar* text = g_content_type_get_mime_type(type);
    if (text != nullptr) mime = text;
    g_free(text);
  }
  g_free(type);
  *certain = !uncertain;
  return mime;
}

bool knownExtension(const std::string& extension) {
  // '/' and glob characters are refused, so the extension cannot turn "*.<extension>" into a wider
  // pattern or a path.
  if (extension.empty() || extension.find_first_of("/*?[]\\") != std::string::npos) return false;
  bool certain = false;
  // For "file.xyz" an uncertain guess is not enough: only extensions the database is certain of
  // make a glob.
  return !typeOfName("file." + extension, &certain).empty() && certain;
}

}  // namespace

std::vector<FilePattern> acceptPatterns(const std::vector<std::string>& accept) {
  std::vector<FilePattern> patterns;
  for (const std::string& entry : accept) {
    if (entry == "image/*" || entry == "video/*" || entry == "audio/*" || entry == "text/*") {
      patterns.push_back({FilePattern::Kind::MimeType, entry});
      continue;
    }
    if (std::string mime = knownMimeType(entry); !mime.empty()) {
      patterns.push_back({FilePattern::Kind::MimeType, mime});
      continue;
    }
    // Dots are trimmed at both ends, so ".png" and "png." both give "png"; an entry made only of
    // dots is skipped.
    const size_t first = entry.find_first_not_of('.');
    const size_t last = entry.find_last_not_of('.');
    if (first == std::string::npos) continue;
    const std::string extension = entry.substr(first, last - first + 1);
    if (knownExtension(extension)) patterns.push_back({FilePattern::Kind::Glob, "*." + extension});
  }
  return patterns;
}

std::string mimeTypeForName(const std::string& name) {
  bool certain = false;
  std::string mime = typeOfName(name, &certain);
  return mime.empty() ? "application/octet-stream" : mime;
}

}  // namespace vantrel
