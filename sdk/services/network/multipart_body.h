#pragma once
// multipart/form-data bodies built from a script's form entries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct MultipartEntry {
  std::string name;
  // A file part takes its bytes from this buffer id (no bytes when the id is stale);
  // without one the entry is a text part holding `text`.
  std::optional<int64_t> fileBufferId;
  std::string text;
  std::string fileName = "blob";
};

// "Boundary-" followed by a new random UUID in upper case.
std::string newMultipartBoundary();

// "multipart/form-data; boundary=" + boundary.
std::string multipartContentType(std::string_view boundary);

// Field names and file names are escaped as browsers do (CR, LF and double quote become
// %0D, %0A and %22), so that they cannot end their header line or quoted string.
std::string escapeMultipartName(std::string_view name);

std::vector<uint8_t> buildMultipartBody(const std::vector<MultipartEntry>& entries, std::string_view boundary);

}  // namespace vantrel
