#pragma once
// Walks a libxml2 tree of an SVG document and builds its records.

#include <libxml/tree.h>

#include <optional>

#include "vectorine/svg_records.h"

namespace vectorine {

// None when the document breaks an input limit.
std::optional<ParsedSVG> buildParsedSVG(xmlNode* root);

}  // namespace vectorine
