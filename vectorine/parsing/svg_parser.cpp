#include "vectorine/svg_parser.h"

#include <libxml/parser.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "svg_document_walker.h"
#include "svg_file_url.h"
#include "svg_limits.h"

namespace vectorine {
namespace {

SVGParseResult failure(SVGParseError error) { return {std::nullopt, error}; }

void initialiseLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

struct DocumentDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

SVGParseResult SVGParser::parse(std::span<const std::uint8_t> data) {
  if (data.empty()) return failure(SVGParseError::emptyData);
  if (data.size() > limits::kMaxInputBytes) return failure(SVGParseError::parseFailed);
  initialiseLibxml();
  // Recover keeps what a truncated file held; nothing is fetched and no entity is expanded
  // into the tree, and libxml2's own size and depth limits stay on.
  const int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR |
                      XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
  std::unique_ptr<xmlDoc, DocumentDeleter> doc(
      xmlReadMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()),
                    nullptr, nullptr, options));
  // Text that holds no readable SVG element is an empty picture.
  if (!doc) return {ParsedSVG{}, SVGParseError::parseFailed};
  auto svg = buildParsedSVG(xmlDocGetRootElement(doc.get()));
  if (!svg) return failure(SVGParseError::parseFailed);
  return {std::move(svg), SVGParseError::parseFailed};
}

SVGParseResult SVGParser::parse(std::string_view string) {
  return parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(string.data()),
                                             string.size()));
}

SVGParseResult SVGParser::parseURL(std::string_view url) {
  auto path = filePathFromURL(url);
  if (!path) return failure(SVGParseError::parseFailed);
  std::ifstream file(*path, std::ios::binary);
  if (!file) return failure(SVGParseError::parseFailed);
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    if (bytes.size() > limits::kMaxInputBytes) return failure(SVGParseError::parseFailed);
  }
  if (file.bad()) return failure(SVGParseError::parseFailed);
  // An empty file is a file nothing could be read from.
  if (bytes.empty()) return failure(SVGParseError::parseFailed);
  return parse(std::span<const std::uint8_t>(bytes));
}

}  // namespace vectorine
