/*
 * Builds compressed response bodies for tests with zlib and brotli. The gzip and zlib encodings
 * share one helper that makes a single deflate call into a buffer sized from deflateBound, while
 * brotli uses the one-shot encoder. The bomb puts a gzip stream together by hand: a fixed header,
 * one compressed mebibyte repeated, a last empty block, then a CRC combined copy by copy and the
 * length. Only one mebibyte of input is ever held or compressed.
 */
#include "compressed_bodies.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace vantrel::testing {
namespace {

// 1 << 20 = 1048576 bytes, which is both the bomb's input size and the length each copy adds for
// crc32_combine.
constexpr uLong kMebibyte = 1 << 20;

// `windowBits` as deflateInit2 takes it: 15 + 16 for gzip, 15 for zlib, -15 for raw deflate.
std::string deflated(const std::string& text, int windowBits, int flush) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The bound plus 64 bytes of slack lets a single deflate call write everything, and the check on
  // done catches it if that ever falls short.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, flush);
  // With Z_FINISH, success is Z_STREAM_END. With a sync flush the stream stays open, so success is
  // Z_OK with all input consumed.
  const bool done = flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (!done) throw std::runtime_error("deflate failed");
  return out;
}

void appendLittleEndian(std::string& out, uint32_t value) {
  // Least significant byte first, as the gzip trailer needs, so 0x01020304 appends 04 03 02 01.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string gzipEncoded(const std::string& text) { return deflated(text, 15 + 16, Z_FINISH); }

std::string deflateEncoded(const std::string& text) { return deflated(text, 15, Z_FINISH); }

std::string brotliEncoded(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 64, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                             reinterpret_cast<const uint8_t*>(text.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("BrotliEncoderCompress failed");
  }
  // The encoder has replaced size with the bytes it actually wrote.
  out.resize(size);
  return out;
}

std::string gzipBomb(uint32_t mebibytes) {
  const std::string zeros(kMebibyte, '\0');
  // A fresh raw stream flushed to a byte boundary without a last block: it refers to nothing
  // before itself, so copies of it follow one another as one stream.
  const std::string piece = deflated(zeros, -15, Z_SYNC_FLUSH);
  // The CRC of one copy's uncompressed bytes, computed once and folded in for every copy.
  const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kMebibyte);
  // The gzip header: magic 1f 8b, method 8 (deflate), no flags, zero modification time, no extra
  // flags, and OS 0xff (unknown).
  std::string out = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\xff'};
  out.reserve(out.size() + piece.size() * mebibytes + 16);
  uLong crc = crc32(0, nullptr, 0);
  for (uint32_t i = 0; i < mebibytes; ++i) {
    out += piece;
    // This extends the running CRC as if one more mebibyte of zeros followed, so with mebibytes =
    // 3 it ends as the CRC of 3 MiB of zeros.
    crc = crc32_combine(crc, pieceCrc, static_cast<z_off_t>(kMebibyte));
  }
  out += std::string{'\x03', '\0'};  // the last block: fixed codes, nothing but its end
  appendLittleEndian(out, static_cast<uint32_t>(crc));
  // The length field keeps the size modulo 2^32. The product is taken in 64 bits and then
  // truncated, so 4096 MiB is written as 0.
  appendLittleEndian(out, static_cast<uint32_t>(static_cast<uint64_t>(mebibytes) * kMebibyte));
  return out;
}

}  // namespace vantrel::testing
