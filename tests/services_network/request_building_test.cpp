// What a request is built from: user agent, header checks, Content-Length rule,
// multipart bodies, the timing line.

#include "services/buffers.h"
#include "services/network/body_collector.h"
#include "services/network/content_length.h"
#include "services/network/fetch_transfer.h"
#include "services/network/header_fields.h"
#include "services/network/multipart_body.h"
#include "services/network/shown_url.h"
#include "services/network/user_agent.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(RequestBuilding, UserAgentNamesTheKernelMajorAndMinor) {
  EXPECT_EQ(userAgentForKernel("6.1.0-18-amd64"), "Vantrel/1.6.1 (Linux; 6.1)");
  EXPECT_EQ(userAgentForKernel("5.10"), "Vantrel/1.6.1 (Linux; 5.10)");
  EXPECT_EQ(userAgentForKernel("6-rc1"), "Vantrel/1.6.1 (Linux; 6)");
  EXPECT_EQ(userAgentForKernel(""), "Vantrel/1.6.1 (Linux; 0.0)");
  EXPECT_TRUE(std::regex_match(defaultUserAgent(), std::regex(R"(Vantrel/1\.6\.1 \(Linux; \d+(\.\d+)?\))")));
  EXPECT_EQ(&defaultUserAgent(), &defaultUserAgent());
}

TEST(RequestBuilding, ContentLengthRule) {
  struct Case {
    std::string text;
    std::optional<int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"10", 10},           {"+12", 12}, {"-3", -3}, {"0", 0},           {" 12", std::nullopt},
      {"12a", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},    {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(parseContentLength(c.text), c.expected) << c.text;
}

TEST(RequestBuilding, HeaderFieldsThatCouldAddLinesOrFieldsAreRefused) {
  struct Case {
    HeaderField field;
    std::optional<std::string_view> refusal;
  };
  const std::vector<Case> cases = {
      {{"X-Plain", "value"}, std::nullopt},
      {{"x-lower", std::nullopt}, std::nullopt},
      {{"X-Bad\r\nInjected", "1"}, "invalid name"},
      {{"X-Colon:", "1"}, "invalid name"},
      {{"", "1"}, "invalid name"},
      {{"X Space", "1"}, "invalid name"},
      {{"X-Value", "a\r\nInjected: 1"}, "invalid value"},
      {{"X-Value", "a\nb"}, "invalid value"},
      {{"X-Value", std::string("a\0b", 3)}, "invalid value"},
      {{"content-length", "5"}, "reserved"},
      {{"Transfer-Encoding", "chunked"}, "reserved"},
      {{"HOST", "example.com"}, "reserved"},
  };
  for (const auto& c : cases) EXPECT_EQ(headerRefusal(c.field), c.refusal) << printableText(c.field.name);
  EXPECT_EQ(printableText("a\r\nb"), "a\\x0D\\x0Ab");
}

TEST(RequestBuilding, MultipartBodyBytes) {
  const std::string fileBytes("\x00\x01\xff", 3);
  const int64_t file = Buffers::putBuffer({reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size()});
  const int64_t stale = Buffers::putBuffer({});
  Buffers::remove(stale);
  std::vector<MultipartEntry> entries(4);
  entries[0].name = "count";
  entries[0].text = "12";
  entries[1].name = "upload";
  entries[1].fileBufferId = file;
  entries[2].name = "named";
  entries[2].fileBufferId = stale;
  entries[2].fileName = "a.txt";
  entries[3].name = "evil\"\r\nX: y";
  entries[3].text = "v";
  const auto body = buildMultipartBody(entries, "B");
  const std::string expected =
      "--B\r\nContent-Disposition: form-data; name=\"count\"\r\n\r\n12\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"blob\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" + fileBytes + "\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"named\"; filename=\"a.txt\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"evil%22%0D%0AX: y\"\r\n\r\nv\r\n"
      "--B--\r\n";
  EXPECT_EQ(std::string(body.begin(), body.end()), expected);

  const auto empty = buildMultipartBody({}, "B");
  EXPECT_EQ(std::string(empty.begin(), empty.end()), "--B--\r\n");

  const std::string boundary = newMultipartBoundary();
  EXPECT_TRUE(std::regex_match(boundary, std::regex("Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
      << boundary;
  EXPECT_NE(boundary, newMultipartBoundary());
  EXPECT_EQ(multipartContentType("B"), "multipart/form-data; boundary=B");
}

TEST(RequestBuilding, TimeLineHasOneDecimalInTheCLocale) {
  EXPECT_EQ(fetchTimeLine("http://x/a", 0.04), "[Fetch] http://x/a time: 0.0s");
  EXPECT_EQ(fetchTimeLine("http://x/a", 2.06), "[Fetch] http://x/a time: 2.1s");
  EXPECT_EQ(fetchTimeLine("http://x/a", 61.0), "[Fetch] http://x/a time: 61.0s");
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Lines name URLs without their passwords, whatever else the text holds.
TEST(RequestBuilding, UrlsAreShownWithoutTheirPasswords) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"https://user:pw@host/app.js", "https://user@host/app.js"},
      {"http://user:pw@127.0.0.1:8080", "http://user@127.0.0.1:8080"},
      {"https://user:p:w@host/a?b=c:d@e", "https://user@host/a?b=c:d@e"},
      {"wss://a:b@[::1]:9/x", "wss://a@[::1]:9/x"},
      {"https://us%40er:p%40w@host/", "https://us%40er@host/"},
      {"https://user@host/app.js", "https://user@host/app.js"},
      {"https://host/path:with@signs", "https://host/path:with@signs"},
      {"app.js", "app.js"},
      {"see http://a:1@b/ and https://c:2@d/", "see http://a@b/ and https://c@d/"},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutPassword(c.text), c.shown) << c.text;
  EXPECT_EQ(fetchTimeLine("http://user:pw@x/a", 0.04), "[Fetch] http://user@x/a time: 0.0s");
}

TEST(RequestBuilding, BodyCollectorJoinsBlocksWhateverTheDeclaredLength) {
  // Blocks past the first megabyte and across chunk boundaries, with varied bytes so that the
  // order is checked.
  std::vector<std::string> blocks = {"abc", "", "defgh", std::string(70000, 'z')};
  for (int i = 0; i < 40; ++i) blocks.push_back(std::string(262144 + 7 * i, static_cast<char>('a' + i % 26)));
  std::string whole;
  for (const auto& b : blocks) whole += b;
  const std::vector<std::optional<int64_t>> declared = {
      std::nullopt, static_cast<int64_t>(whole.size()), 3, int64_t{1} << 40, -5, 0, INT64_MAX};
  for (const auto& length : declared) {
    SCOPED_TRACE(length ? std::to_string(*length) : "none");
    BodyCollector collector(length);
    for (const auto& b : blocks) {
      GBytes* bytes = g_bytes_new(b.data(), b.size());
      EXPECT_TRUE(collector.append(bytes));
      g_bytes_unref(bytes);
    }
    EXPECT_EQ(collector.size(), static_cast<int64_t>(whole.size()));
    const auto body = collector.take();
    EXPECT_EQ(std::string(body.begin(), body.end()), whole);
    EXPECT_EQ(collector.size(), 0);
  }
}

// The collector holds at most the bound: a block that would pass it is refused whole and what
// was kept stays as it was.
TEST(RequestBuilding, BodyCollectorRefusesBlocksPastTheBound) {
  const std::string block(std::size_t{4} << 20, 'b');
  GBytes* bytes = g_bytes_new_static(block.data(), block.size());
  GBytes* oneMore = g_bytes_new_static("x", 1);
  BodyCollector collector(std::nullopt);
  for (int64_t held = 0; held < kMaxBodyBytes; held += static_cast<int64_t>(block.size())) {
    ASSERT_TRUE(collector.append(bytes));
  }
  EXPECT_EQ(collector.size(), kMaxBodyBytes);
  EXPECT_FALSE(collector.append(oneMore));
  EXPECT_FALSE(collector.append(bytes));
  EXPECT_EQ(collector.size(), kMaxBodyBytes);
  g_bytes_unref(oneMore);
  g_bytes_unref(bytes);
}

}  // namespace
}  // namespace vantrel
