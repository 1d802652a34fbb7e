#pragma once
// Class rules read from `style` elements, applied where a `class` attribute stands.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vectorine {

using SVGDeclarationSink = std::function<void(std::string_view name, std::string_view value)>;

// Splits "name: value; ..." text and hands each declaration on, trimmed, in order.
void forEachSVGDeclaration(std::string_view declarations, const SVGDeclarationSink& sink);

class SVGClassRules {
 public:
  struct Rule {
    std::string name;          // the class, without its dot
    std::string declarations;  // the text between the braces, untouched
  };

  // Adds the rules of one style text; only class selectors are kept.
  void read(std::string_view styleText);
  // For each class named in `classValue`, in order, the declarations of every rule of that
  // name from the newest rule to the oldest.
  void apply(std::string_view classValue, const SVGDeclarationSink& sink) const;

  const std::vector<Rule>& rules() const { return rules_; }  // oldest first

 private:
  std::vector<Rule> rules_;
};

}  // namespace vectorine
