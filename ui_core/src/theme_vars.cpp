// Theme variables, the comfort paddings they set, and var() substitution.
#include "theme_vars.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "c_locale.h"
#include "core_state.h"
#include "fnv_hash.h"
#include "style_resolve.h"
#include "ui_core.h"

namespace cuicore {
namespace {

std::unordered_map<uint32_t, std::string> themeValues;

// Variables may refer to others, through fallbacks too, this many levels deep.
constexpr int kMaxPasses = 4;

// The comfort padding a name sets, with its default; null for other names.
float* comfortFor(uint32_t hash, float& fallback) {
  switch (hash) {
    case fnv1a("comfort-top"): fallback = 12; return &comfortTop;
    case fnv1a("comfort-right"): fallback = 16; return &comfortRight;
    case fnv1a("comfort-bottom"): fallback = 8; return &comfortBottom;
    case fnv1a("comfort-left"): fallback = 16; return &comfortLeft;
    default: return nullptr;
  }
}

// Value names of the readers (safe-area insets, viewport units) cannot be overridden.
bool refused(uint32_t hash) {
  switch (hash) {
    case fnv1a("safe-top"):
    case fnv1a("safe-right"):
    case fnv1a("safe-bottom"):
    case fnv1a("safe-left"):
    case fnv1a("vw"):
    case fnv1a("vh"):
    case fnv1a("vmin"):
    case fnv1a("vmax"):
      return true;
    default:
      return false;
  }
}

// The text of a variable by hash; false when it has none.
bool lookup(uint32_t hash, std::string& out) {
  float unused = 0;
  if (const float* comfort = comfortFor(hash, unused)) {
    char buffer[24];
    cFormatPoints(buffer, sizeof buffer, *comfort);
    out = buffer;
    return true;
  }
  auto at = themeValues.find(hash);
  if (at == themeValues.end()) return false;
  out = at->second;
  return true;
}

bool isNameEnd(char c) { return c == '\0' || c == ' ' || c == ')' || c == ','; }

bool substitutePass(const std::string& in, std::string& out) {
  out.clear();
  size_t pos = 0;
  while (true) {
    const size_t var = in.find("var(", pos);
    if (var == std::string::npos) {
      out.append(in, pos, std::string::npos);
      return out.size() <= kMaxResolvedLength;
    }
    out.append(in, pos, var - pos);
    size_t p = var + 4;
    while (p < in.size() && in[p] == ' ') ++p;
    if (in.compare(p, 2, "--") != 0) {
      out.append("var(");
      pos = var + 4;
      continue;
    }
    p += 2;
    const size_t nameStart = p;
    while (p < in.size() && !isNameEnd(in[p])) ++p;
    const uint32_t hash = fnv1a(in.data() + nameStart, p - nameStart);
    while (p < in.size() && in[p] == ' ') ++p;
    bool hasFallback = false;
    size_t fallbackStart = p;
    if (p < in.size() && in[p] == ',') {
      ++p;
      while (p < in.size() && in[p] == ' ') ++p;
      hasFallback = true;
      fallbackStart = p;
    }
    int depth = 0;
    size_t close = std::string::npos;
    for (size_t q = p; q < in.size(); ++q) {
      if (in[q] == '(') {
        ++depth;
      } else if (in[q] == ')') {
        if (depth == 0) {
          close = q;
          break;
        }
        --depth;
      }
    }
    if (close == std::string::npos) {
      // Unterminated: left as it is, so it can never resolve.
      out.append(in, var, std::string::npos);
      return true;
    }
    std::string value;
    if (lookup(hash, value)) {
      out += value;
    } else if (hasFallback) {
      size_t fallbackEnd = close;
      while (fallbackEnd > fallbackStart && in[fallbackEnd - 1] == ' ') --fallbackEnd;
      out.append(in, fallbackStart, fallbackEnd - fallbackStart);
    } else {
      return false;
    }
    if (out.size() > kMaxResolvedLength) return false;
    pos = close + 1;
  }
}

}  // namespace

const char* themeValue(const char* name) { return getThemeValue(name); }

bool resolveThemeVars(const char* text, std::string& out) {
  std::string input = text ? text : "";
  std::string output;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    if (!substitutePass(input, output)) return false;
    if (output.find("var(") == std::string::npos) {
      out = std::move(output);
      return true;
    }
    input.swap(output);
  }
  return false;
}

}  // namespace cuicore

using namespace cuicore;

extern "C" {

void setThemeValue(const char* name, const char* value) {
  const uint32_t hash = fnv1aCString(name);
  if (refused(hash)) return;
  const bool empty = !value || !*value;
  float fallback = 0;
  if (float* comfort = comfortFor(hash, fallback)) {
    *comfort = empty ? fallback : static_cast<float>(cAtof(value));
    return;
  }
  if (empty) {
    themeValues.erase(hash);
  } else {
    themeValues[hash] = value;
  }
}

const char* getThemeValue(const char* name) {
  const uint32_t hash = fnv1aCString(name);
  float unused = 0;
  if (const float* comfort = comfortFor(hash, unused)) {
    // One buffer, overwritten by the next comfort read.
    static char buffer[24];
    cFormatPoints(buffer, sizeof buffer, *comfort);
    return buffer;
  }
  auto at = themeValues.find(hash);
  return at == themeValues.end() ? "" : at->second.c_str();
}

bool applyTheme(void) {
  bool any = false;
  // By index: a host callback may free a root while we walk.
  for (size_t i = 0; i < liveRoots.size(); ++i) any = recalcPaddings(liveRoots[i]) || any;
  return any;
}

}  // extern "C"
