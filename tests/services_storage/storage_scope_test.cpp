#include "services/storage/project_file_name.h"
#include "services/storage/storage_scope.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(StorageScope, ProjectsFromTheNetworkGetTheirOriginAndLocalOnesTheLocalScope) {
  const struct {
    const char* identity;
    const char* origin;  // "" for the local scope
  } cases[] = {
      {"http://127.0.0.1:8080/reader.js", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8080/other/path.js?x=1#y", "http://127.0.0.1:8080"},
      {"http://127.0.0.1/reader.js", "http://127.0.0.1:80"},
      {"https://Example.COM/app.js", "https://example.com:443"},
      {"HTTPS://example.com:8443", "https://example.com:8443"},
      {"https://user:secret@example.com/app.js", "https://example.com:443"},
      {"http://[::1]:9000/app.js", "http://[::1]:9000"},
      {"http://[0:0:0:0:0:0:0:1]:9000/app.js", "http://[::1]:9000"},
      {"https://[2001:DB8:0:0:0:0:0:A]/app.js", "https://[2001:db8::a]:443"},
      {"https://[::FFFF:127.0.0.1]/app.js", "https://[::ffff:127.0.0.1]:443"},
      {"https://bücher.example/app.js", "https://xn--bcher-kva.example:443"},
      {"todo.js", ""},
      {"examples/showcase", ""},
      {"file:///home/me/app.js", ""},
      {"ftp://example.com/app.js", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const StorageScope scope = StorageScope::ofProject(c.identity);
    EXPECT_EQ(scope.origin(), c.origin) << c.identity;
    EXPECT_EQ(scope.isLocal(), std::string(c.origin).empty()) << c.identity;
  }
  EXPECT_EQ(StorageScope::ofProject("https://example.com/a.js"), StorageScope::ofProject("https://EXAMPLE.com:443/b.js"));
  EXPECT_EQ(StorageScope::ofProject("http://[::1]/a.js"), StorageScope::ofProject("http://[0000:0::0:1]:80/b.js"));
  EXPECT_FALSE(StorageScope::ofProject("http://127.0.0.1:1/") == StorageScope::ofProject("http://127.0.0.1:2/"));
  EXPECT_FALSE(StorageScope::ofProject("http://127.0.0.1/") == StorageScope::ofProject("https://127.0.0.1/"));
}

TEST(StorageScope, AnHttpTextThatDoesNotParseIsStillKeptFromTheLocalStores) {
  for (const char* identity : {"http://", "https:///nohost", "http://exa mple.com:99999999/"}) {
    const StorageScope scope = StorageScope::ofProject(identity);
    EXPECT_FALSE(scope.isLocal()) << identity;
    EXPECT_EQ(scope.fileName("default").rfind("origin_", 0), 0u) << identity;
  }
  EXPECT_FALSE(StorageScope::ofProject("http://") == StorageScope::ofProject("https://"));
}

TEST(StorageScope, LocalFileNamesStayAsTheyWere) {
  const StorageScope local = StorageScope::local();
  for (const std::string& id : {std::string("default"), std::string("todo"), std::string("../../escape"),
                                std::string(1000, 'x')}) {
    EXPECT_EQ(local.fileName(id), projectFileName(id)) << id;
  }
  EXPECT_EQ(local.fileName("default"), "project_default.json");
}

TEST(StorageScope, OriginFileNamesCarryTheOriginAndNeverMeet) {
  EXPECT_EQ(StorageScope::ofProject("http://127.0.0.1:8080/a.js").fileName("default"),
            "origin_http_127.0.0.1_8080_default.json");
  EXPECT_EQ(StorageScope::ofProject("http://[::1]:9000/").fileName("my_list"), "origin_http_%3A%3A1_9000_my_list.json");
  EXPECT_EQ(StorageScope::ofProject("https://example.com/").fileName("../x"), "origin_https_example.com_443_..%2Fx.json");

  // Pairs of (origin, store) that a careless joining would spell alike.
  const std::string longHost = "http://" + std::string(240, 'h') + ":1/";
  const struct {
    std::string identity;
    std::string store;
  } stores[] = {
      {"http://h:80/", "8080_x"},
      {"http://h_80:8080/", "x"},
      {"http://h:8080/", "x"},
      {"http://h:80/", "8080%5Fx"},
      {"https://h:80/", "x"},
      {"http://h:8/", "0_x"},
      {"http://h:80/", "x"},
      {"http://", "x"},
      {"http:", "x"},
      {"http://a:1/", std::string(400, 's')},
      {"http://a:1/", std::string(400, 's') + "t"},
      {longHost, "x"},
      {longHost, "y"},
      {"todo.js", "x"},
      {"todo.js", "origin_http_h_80_x"},
  };
  std::set<std::string> names;
  for (const auto& s : stores) {
    const std::string name = StorageScope::ofProject(s.identity).fileName(s.store);
    EXPECT_LE(name.size(), 255u) << s.identity;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_TRUE(names.insert(name).second) << s.identity << " " << s.store << " gives a name already used: " << name;
  }
}

TEST(StorageScope, AWorldOfANetworkOriginNeverLeavesIt) {
  const StorageScope local = StorageScope::local();
  const StorageScope remote = StorageScope::ofProject("http://127.0.0.1:8080/a.js");
  const StorageScope other = StorageScope::ofProject("https://example.com/b.js");
  EXPECT_EQ(scopeOfOpenedProject(local, std::nullopt), local);
  EXPECT_EQ(scopeOfOpenedProject(local, "todo.js"), local);
  EXPECT_EQ(scopeOfOpenedProject(local, "http://127.0.0.1:8080/x.js"), remote);
  EXPECT_EQ(scopeOfOpenedProject(remote, std::nullopt), remote);
  EXPECT_EQ(scopeOfOpenedProject(remote, "todo.js"), remote);
  EXPECT_EQ(scopeOfOpenedProject(remote, "https://example.com/b.js"), remote);
  EXPECT_EQ(scopeOfOpenedProject(other, "http://127.0.0.1:8080/x.js"), other);
}

}  // namespace
}  // namespace vantrel
