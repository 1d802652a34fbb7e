// Readers over the byte store: JSON, strict text, repaired slices, stale ids.

#include "services/buffers.h"
#include "services/network/buffer_readers.h"
#include "services/network/local_asset_cache.h"
#include "services/network/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

int64_t store(const std::string& bytes) {
  return Buffers::putBuffer({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string captured(const std::function<void()>& work) {
  ::testing::internal::CaptureStdout();
  work();
  return ::testing::internal::GetCapturedStdout();
}

TEST(BufferReaders, JsonKeepsOnlyObjectsAndArraysQuietly) {
  struct Case {
    std::string bytes;
    std::optional<nlohmann::json> expected;
  };
  const std::vector<Case> cases = {
      {"[1,2]", nlohmann::json::array({1, 2})},
      {R"({"a":{"b":[true,null,"x"]}})", nlohmann::json::parse(R"({"a":{"b":[true,null,"x"]}})")},
      {"42", std::nullopt},
      {"\"text\"", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
      {"{\"a\":", std::nullopt},
      {"", std::nullopt},
      {"[\"\xff\"]", std::nullopt},
      {std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), std::nullopt},
      {std::string(100000, '['), std::nullopt},
      {std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), std::nullopt},  // set below
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const int64_t id = store(cases[i].bytes);
    std::optional<nlohmann::json> value;
    EXPECT_EQ(captured([&] { value = fetchToJson(id); }), "");
    if (i + 1 == cases.size()) {
      EXPECT_TRUE(value.has_value());  // exactly at the depth limit is still accepted
    } else {
      EXPECT_EQ(value, cases[i].expected);
    }
  }
}

TEST(BufferReaders, TextIsStrictUtf8) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"hello", "hello"},
      {"", ""},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"\xff\xfe", ""},
      {"\xc3", ""},              // cut
      {"\xc0\xaf", ""},          // overlong
      {"\xed\xa0\x80", ""},      // surrogate
      {"\xf4\x90\x80\x80", ""},  // above U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const int64_t id = store(c.bytes);
    std::string text;
    EXPECT_EQ(captured([&] { text = fetchToText(id); }), "");
    EXPECT_EQ(text, c.expected);
  }
}

TEST(BufferReaders, SliceClampsAndRepairs) {
  const int64_t hello = store("hello");
  const int64_t eacute = store("\xc3\xa9");
  const int64_t mixed = store("a\xe2\x82\xac" "b");  // a € b
  struct Case {
    int64_t id;
    int64_t start;
    int64_t end;
    std::string expected;
  };
  const std::string fffd = "\xef\xbf\xbd";
  const std::vector<Case> cases = {
      {hello, -5, 3, "hel"},
      {hello, 3, 100, "lo"},
      {hello, 4, 2, ""},
      {hello, 0, 5, "hello"},
      {hello, 5, 9, ""},
      {hello, INT64_MIN, INT64_MAX, "hello"},
      {hello, INT64_MAX, INT64_MIN, ""},
      {eacute, 0, 1, fffd},
      {eacute, 1, 2, fffd},
      {mixed, 0, 3, "a" + fffd},      // a cut three-byte sequence is one replacement
      {mixed, 2, 5, fffd + fffd + "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    EXPECT_EQ(fetchSlice(c.id, c.start, c.end), c.expected);
  }
  EXPECT_EQ(repairUtf8("\xf0\x9f\x98"), fffd);
  EXPECT_EQ(repairUtf8("\xff\xfe"), fffd + fffd);
  EXPECT_EQ(repairUtf8("\xed\xa0\x80"), fffd + fffd + fffd);
}

TEST(BufferReaders, StaleIdsPrintTheirLineAndFallBack) {
  const int64_t id = store("kept");
  std::vector<uint8_t> before = *Buffers::get(id);
  Buffers::remove(id);
  Buffers::remove(id);  // twice: nothing
  EXPECT_EQ(std::string(before.begin(), before.end()), "kept");

  std::optional<nlohmann::json> json = nlohmann::json::array();
  std::string text = "x";
  std::string slice = "x";
  const std::string n = std::to_string(id);
  EXPECT_EQ(captured([&] { json = fetchToJson(id); }), "[Buffers] fetchToJson: stale id " + n + "\n");
  EXPECT_EQ(captured([&] { text = fetchToText(id); }), "[Buffers] fetchToText: stale id " + n + "\n");
  EXPECT_EQ(captured([&] { slice = fetchSlice(id, 0, 2); }), "[Buffers] fetchSlice: stale id " + n + "\n");
  EXPECT_FALSE(json.has_value());
  EXPECT_EQ(text, "");
  EXPECT_EQ(slice, "");
  EXPECT_EQ(captured([&] { text = fetchToText(-1); }), "[Buffers] fetchToText: stale id -1\n");
  EXPECT_EQ(captured([&] { text = fetchToText(id + 1000000); }),
            "[Buffers] fetchToText: stale id " + std::to_string(id + 1000000) + "\n");
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(LocalAssetCache, HostFirstThenResourcesAndOneIdPerLiveBuffer) {
  int hostCalls = 0;
  const LocalAssetCache::Loader host = [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    ++hostCalls;
    if (name == "host.txt") return std::vector<uint8_t>{'h'};
    return std::nullopt;
  };
  const LocalAssetCache::Loader resources = [](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name == "host.txt" || name == "res.txt") return std::vector<uint8_t>{'r'};
    return std::nullopt;
  };
  LocalAssetCache cache;
  const int64_t fromHost = cache.fetchLocal("host.txt", host, resources);
  EXPECT_EQ(fetchToText(fromHost), "h");
  EXPECT_EQ(cache.fetchLocal("host.txt", host, resources), fromHost);  // same id, stored once
  const int64_t fromResources = cache.fetchLocal("res.txt", host, resources);
  EXPECT_EQ(fetchToText(fromResources), "r");
  EXPECT_EQ(cache.fetchLocal("res.txt", nullptr, resources), fromResources);
  EXPECT_EQ(cache.fetchLocal("missing", host, resources), -1);
  EXPECT_EQ(cache.fetchLocal("host.txt", nullptr, nullptr), -1);
  EXPECT_EQ(hostCalls, 4);

  Buffers::remove(fromHost);
  const int64_t reloaded = cache.fetchLocal("host.txt", host, resources);
  EXPECT_GT(reloaded, fromHost);
  EXPECT_EQ(fetchToText(reloaded), "h");
}

}  // namespace
}  // namespace vantrel
