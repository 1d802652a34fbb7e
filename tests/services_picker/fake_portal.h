#pragma once
// A private session bus (GLib's GTestDBus) and, on demand, a stand-in for the desktop portal on
// it: it answers FileChooser.OpenFile with the request path the caller expects, keeps every call,
// and sends Request.Response when the test says so. It also keeps OpenURI.OpenDirectory calls
// with the path their descriptor names. Everything runs on the main loop of the test.

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

class TestBus {
 public:
  TestBus();
  ~TestBus();
  TestBus(const TestBus&) = delete;
  TestBus& operator=(const TestBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  GTestDBus* bus_;
  std::string address_;
};

struct ChooserCall {
  std::string sender;
  std::string handle;
  std::string parentWindow;
  std::string title;
  bool multiple = false;
  bool directory = true;
  std::string filters;        // type and text of "filters", "" when absent
  std::string currentFilter;  // type and text of "current_filter", "" when absent
};

struct OpenDirectoryCall {
  std::string parentWindow;
  std::string path;  // what the descriptor names
};

class FakePortal {
 public:
  explicit FakePortal(const std::string& address);
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // Pumps the main loop until `count` OpenFile calls arrived (or 5 s pass).
  bool waitForCalls(size_t count);
  // Sends Response(code, {"uris": uris}) for the call.
  void respond(size_t call, uint32_t code, const std::vector<std::string>& uris = {});

  std::vector<ChooserCall> calls;
  std::vector<OpenDirectoryCall> directories;

 private:
  GDBusConnection* connection_ = nullptr;
  guint registration_[2] = {0, 0};
  guint name_ = 0;
  bool named_ = false;
};

}  // namespace vantrel::testing
