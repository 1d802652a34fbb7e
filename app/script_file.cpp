#include "script_file.h"

#include <glib.h>

#include <fstream>
#include <sstream>

std::optional<std::string> readScriptFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file.good() && !file.eof()) return std::nullopt;
  std::string text = contents.str();
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return text;
}
