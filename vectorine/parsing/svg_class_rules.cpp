/*
 * Handles a small subset of CSS. read collects rules with class selectors from style text, keeping
 * each selector's name with the raw text of its block. apply finds the rules for each class named
 * in an attribute and replays their declarations through forEachSVGDeclaration into a sink. Limits
 * cap the selectors per rule, the total rules and the class names read from one attribute.
 */
#include "svg_class_rules.h"

#include "svg_limits.h"
#include "svg_number_scanner.h"

namespace vectorine {

void forEachSVGDeclaration(std::string_view text, const SVGDeclarationSink& sink) {
  std::size_t pos = 0;
  // The test is <= so that the text after the last semicolon, or an empty text, still gets a pass;
  // pos = end + 1 past the size then ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = trimSVGWhitespace(text.substr(pos, end - pos));
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = trimSVGWhitespace(piece.substr(0, colon));
      const std::string_view value = trimSVGWhitespace(piece.substr(colon + 1));
      if (!name.empty()) sink(name, value);
    }
    pos = end + 1;
  }
}

void SVGClassRules::read(std::string_view text) {
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    std::vector<std::string_view> selectors;
    // Selectors up to the rule's block.
    while (true) {
      while (pos < n && (isSVGWhitespace(text[pos]) || text[pos] == ',')) ++pos;
      if (pos >= n) return;  // no block: the unfinished rule adds nothing
      if (text[pos] == '{') break;
      const std::size_t start = pos;
      while (pos < n && !isSVGWhitespace(text[pos]) && text[pos] != ',' && text[pos] != '{') ++pos;
      const std::string_view token = text.substr(start, pos - start);
      // The token is never empty here, since the characters that stop it were skipped above.
      // Tokens without a leading dot, such as element names, are dropped, but they still share the
      // block that follows.
      if (token.front() == '.' && selectors.size() < limits::kMaxSelectorsPerRule)
        selectors.push_back(token.substr(1));
    }
    ++pos;
    std::size_t close = text.find('}', pos);
    // A block that is never closed runs to the end of the text.
    if (close == std::string_view::npos) close = n;
    const std::string_view declarations = text.substr(pos, close - pos);
    for (std::string_view selector : selectors) {
      if (rules_.size() >= limits::kMaxClassRules) break;
      rules_.push_back({std::string(selector), std::string(declarations)});
    }
    // A rule whose selectors were all dropped still consumes its block.
    pos = close + 1;
  }
}

void SVGClassRules::apply(std::string_view classValue, const SVGDeclarationSink& sink) const {
  if (rules_.empty()) return;
  std::size_t pos = 0, names = 0;
  const std::size_t n = classValue.size();
  while (pos < n && names < limits::kMaxClassNamesPerAttribute) {
    while (pos < n && isSVGWhitespace(classValue[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < n && !isSVGWhitespace(classValue[pos])) ++pos;
    if (pos == start) break;
    ++names;
    const std::string_view name = classValue.substr(start, pos - start);
    // Rules of one name are replayed from the newest to the oldest, each split like a style
    // attribute.
    for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
      if (rule->name == name) forEachSVGDeclaration(rule->declarations, sink);
    }
  }
}

}  // namespace vectorine
