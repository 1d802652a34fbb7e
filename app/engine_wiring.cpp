#include "engine_wiring.h"

#include <cstdlib>
#include <string_view>

std::string preferredLanguage() {
  // LANGUAGE is a preference list ("pt_BR:en"); the others name one locale.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view entry(value);
    entry = entry.substr(0, entry.find(':'));
    const size_t end = entry.find_first_of("_.@-");
    std::string code(entry.substr(0, end));
    if (code.empty() || code == "C" || code == "POSIX") continue;
    bool letters = true;
    for (char c : code) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    if (!letters) continue;
    for (char& c : code) c = static_cast<char>(c | 0x20);
    return code;
  }
  return "en";
}

void wireEngine(vantrel::VantrelEngine& engine) { engine.setLanguage(preferredLanguage()); }
