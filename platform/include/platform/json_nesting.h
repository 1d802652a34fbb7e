#pragma once
// How deep the arrays and objects of JSON text nest, measured without recursion. The parsers and
// writers that take JSON text from outside recurse once per level, so such text is measured
// before any of them sees it.

#include <cstddef>
#include <string_view>

namespace platform {

// Whether the arrays and objects of the JSON text nest no deeper than `limit`. Brackets inside
// strings do not count, escaped quotes do not end a string, and a closing bracket with nothing
// open is passed over (a parser refuses it); the text is not checked otherwise. One pass.
bool jsonNestingWithin(std::string_view text, size_t limit);

}  // namespace platform
