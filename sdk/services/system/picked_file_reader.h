#pragma once
// Reads chosen files on a worker thread, one after another, and hands them back on the main
// thread in the order they were chosen. Only local regular files are read (opened without
// blocking, so a FIFO or device never stalls the worker), each at most kMaxPickedFileBytes. A
// file that cannot be read is left out, with a line on standard output.

#include "services/system/file_picker.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

inline constexpr uint64_t kMaxPickedFileBytes = uint64_t{256} << 20;

// The name a URI's last path segment decodes to (valid UTF-8).
std::string pickedFileName(const std::string& uri);

// The file of one URI, or nothing with the reason. Any thread.
std::optional<FileResponse> readPickedFile(const std::string& uri, std::string* reason);

class PickedFileReader {
 public:
  using Deliver = std::function<void(std::vector<FileResponse>)>;

  PickedFileReader();
  ~PickedFileReader();  // stops the worker; reads not yet handed back are dropped
  PickedFileReader(const PickedFileReader&) = delete;
  PickedFileReader& operator=(const PickedFileReader&) = delete;

  // `deliver` runs on the main thread with the files that could be read, in the URIs' order.
  // Main thread.
  void read(std::vector<std::string> uris, Deliver deliver);

 private:
  struct Job {
    uint64_t id;
    std::vector<std::string> uris;
  };

  void work();

  std::map<uint64_t, Deliver> waiting_;  // main thread only
  uint64_t nextId_ = 1;
  std::shared_ptr<PickedFileReader*> self_;

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace vantrel
