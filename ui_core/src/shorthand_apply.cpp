// Shorthands (background, flex, border and the four border sides) split into their
// longhands, each stored on the shorthand's layer and applied when that layer wins.
#include <algorithm>
#include <cstring>
#include <string>

#include "c_locale.h"
#include "fnv_hash.h"
#include "prop_registry.h"
#include "props_apply.h"
#include "style_parser.h"
#include "style_store.h"
#include "theme_vars.h"
#include "value_apply.h"

namespace cuicore {
namespace {

// Tokens of flex and border are cut to 31 bytes.
constexpr size_t kTokenBytes = 31;

// Writes longhands on the shorthand's layer. Each value is applied only when insertStyle returns
// true, and a text value that used var() is recorded as dynamic.
struct Longhands {
  uint16_t layer;
  CUINodeRef node;
  NodeContext& ctx;

  void text(uint32_t id, const char* value) const {
    if (!insertStyle(ctx, id, layer, value)) return;
    bool dynamic = false;
    setString_internal(node, id, value, dynamic);
    if (dynamic) addDynamicProp(ctx, id);
  }

  void number(uint32_t id, float value) const {
    if (insertStyle(ctx, id, layer, value)) setFloat_internal(node, id, value);
  }
};

// The text with its var() references resolved, or the text itself when they cannot be.
std::string resolvedOrSelf(const char* text) {
  std::string resolved;
  if (std::strstr(text, "var(") && resolveThemeVars(text, resolved)) return resolved;
  return text;
}

bool isColorText(const std::string& text) {
  uint32_t ignored = 0;
  return tryParseColor(text.c_str(), ignored);
}

// The choice of longhand depends on the resolved text, but the original text is stored, so that
// var() references resolve again later. Example: "linear-gradient(red, blue)" gives a transparent
// colour, an empty image, and the full text as the gradient.
void background(const Longhands& out, const uint32_t* ids, const char* text) {
  const std::string resolved = resolvedOrSelf(text);
  // The longhands get the text with its var() references, so that they resolve again
  // whenever they are applied.
  if (resolved.find("gradient(") != std::string::npos) {
    out.text(ids[0], "transparent");
    out.text(ids[1], "");
    out.text(ids[2], text);
  } else if (isColorText(resolved) || resolved.find("var(") != std::string::npos) {
    out.text(ids[0], text);
    out.text(ids[1], "");
    out.text(ids[2], "");
  } else {
    out.text(ids[0], "transparent");
    out.text(ids[1], text);
    out.text(ids[2], "");
  }
}

// Any letter or '%' counts as a unit, so "auto" and "content" are bases, not numbers.
bool hasUnit(const std::string& token) {
  for (char c : token) {
    if (c == '%' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

// The returned pointer refers to token's own storage or to a literal; flex copies it into basis at
// once.
const char* basisOf(const std::string& token) {
  return token == "content" ? "auto" : token.c_str();
}

float numberOf(const std::string& token) { return cStrtof(token.c_str(), nullptr); }

// Reads at most three space-separated tokens, each cut to kTokenBytes. Grow and shrink start at 1
// and basis at "0%". Examples: "2" gives 2, 1, 0%; "none" gives 0, 0, auto; "1 30px" gives 1, 1,
// 30px; empty text keeps the starting values.
void flex(const Longhands& out, const uint32_t* ids, const char* text) {
  std::string tokens[3];
  size_t count = 0;
  for (const char* p = text; *p && count < 3;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    tokens[count++].assign(start, std::min(static_cast<size_t>(p - start), kTokenBytes));
  }
  float grow = 1, shrink = 1;
  std::string basis = "0%";
  if (count == 1) {
    const std::string& only = tokens[0];
    if (only == "none") {
      grow = 0;
      shrink = 0;
      basis = "auto";
    } else if (only == "initial") {
      grow = 0;
      basis = "auto";
    } else if (hasUnit(only)) {
      basis = basisOf(only);
    } else {
      grow = numberOf(only);
    }
  } else if (count == 2) {
    grow = numberOf(tokens[0]);
    if (hasUnit(tokens[1])) {
      basis = basisOf(tokens[1]);
    } else {
      shrink = numberOf(tokens[1]);
    }
  } else if (count == 3) {
    grow = numberOf(tokens[0]);
    shrink = numberOf(tokens[1]);
    basis = basisOf(tokens[2]);
  }
  out.number(ids[0], grow);
  out.number(ids[1], shrink);
  out.text(ids[2], basis.c_str());
}

// A null text gives width 1 and a transparent colour. A single token that is a colour or var()
// sets the colour with width 1, and any other single token becomes the width. With two or more
// tokens, the first is the width, a following "solid" is skipped, and the rest of the text is the
// colour. Example: "2px solid red" gives 2px and red, while "2px solid" gives transparent.
void border(const Longhands& out, const uint32_t* ids, const char* text) {
  const uint32_t width = ids[0], color = ids[1];
  if (!text) {
    out.number(width, 1);
    out.text(color, "transparent");
    return;
  }
  const char* space = std::strchr(text, ' ');
  if (!space) {
    const std::string resolved = resolvedOrSelf(text);
    if (!isColorText(resolved) && resolved.find("var(") == std::string::npos) {
      out.text(width, text);
      out.text(color, "transparent");
    } else {
      out.number(width, 1);
      out.text(color, text);
    }
    return;
  }
  const std::string widthText(text, std::min(static_cast<size_t>(space - text), kTokenBytes));
  const char* rest = space + 1;
  const char* colorText = rest;
  // Only the first five characters are compared.
  if (std::strncmp(rest, "solid", 5) == 0) {
    const char* next = std::strchr(rest, ' ');
    colorText = next ? next + 1 : "transparent";
  }
  out.text(width, widthText.c_str());
  out.text(color, colorText);
}

const cuiprops::PropMeta* shorthandRow(uint32_t id) {
  const cuiprops::PropMeta* meta = cuiprops::findMeta(id);
  return meta && meta->kind == cuiprops::kKindShorthand ? meta : nullptr;
}

}  // namespace

// Returns false for an id that is not a shorthand. The four border sides and border all go to
// border() with their own expansion lists.
bool desugarString(uint16_t layer, CUINodeRef node, NodeContext& ctx, uint32_t id,
                   const char* text) {
  const cuiprops::PropMeta* meta = shorthandRow(id);
  if (!meta) return false;
  const Longhands out{layer, node, ctx};
  if (id == propId("background")) {
    background(out, meta->expand, text ? text : "");
  } else if (id == propId("flex")) {
    flex(out, meta->expand, text ? text : "");
  } else {
    border(out, meta->expand, text);
  }
  return true;
}

// A number on flex sets grow to that number, shrink to 1 and basis to 0. On background it sets the
// colour number and clears the image and gradient. On a border row it sets the width and makes the
// colour transparent.
bool desugarFloat(uint16_t layer, CUINodeRef node, NodeContext& ctx, uint32_t id, float value) {
  const cuiprops::PropMeta* meta = shorthandRow(id);
  if (!meta) return false;
  const Longhands out{layer, node, ctx};
  if (id == propId("flex")) {
    out.number(meta->expand[0], value);
    out.number(meta->expand[1], 1);
    out.number(meta->expand[2], 0);
  } else if (id == propId("background")) {
    out.number(meta->expand[0], value);
    out.text(meta->expand[1], "");
    out.text(meta->expand[2], "");
  } else {
    out.number(meta->expand[0], value);
    out.text(meta->expand[1], "transparent");
  }
  return true;
}

}  // namespace cuicore
