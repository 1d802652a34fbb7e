#pragma once
// Response bodies in the content codings a server may name (Content-Encoding), made by the test
// itself: gzip, zlib ("deflate") and brotli ("br") encodings of a text, and a gzip bomb.

#include <cstdint>
#include <string>

namespace vantrel::testing {

std::string gzipEncoded(const std::string& text);
std::string deflateEncoded(const std::string& text);
std::string brotliEncoded(const std::string& text);

// A whole gzip stream of `mebibytes` MiB of zero bytes, about a thousandth of that in size:
// one compressed mebibyte repeated (each copy stands alone), a last empty block and the trailer.
std::string gzipBomb(uint32_t mebibytes);

}  // namespace vantrel::testing
