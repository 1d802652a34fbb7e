/*
 * Reads picked files for the desktop picker. readPickedFile turns a file URI into a FileResponse
 * and refuses remote hosts, non-regular files and anything over kMaxPickedFileBytes.
 * PickedFileReader::read records the callback on the main thread and queues a job under `lock_`,
 * starting one worker thread lazily. The worker reads each job's URIs in order and posts the
 * results back. There the callback is found by job id through a weak pointer, so a reader
 * destroyed in the meantime delivers nothing.
 */
#include "services/system/picked_file_reader.h"

#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/system/accept_patterns.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel {
namespace {

constexpr size_t kReadChunk = size_t{16} << 20;

// The cap in MiB, e.g. "larger than 256 MiB" for the 256 MiB limit.
std::string tooLarge() { return "larger than " + std::to_string(kMaxPickedFileBytes >> 20) + " MiB"; }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads into `data` from `offset` until it is full or the file ends; false with errno set.
bool readInto(int fd, std::vector<uint8_t>& data, size_t& filled) {
  // A short read is not the end: the loop keeps reading until the buffer is full or read returns
  // 0.
  while (filled < data.size()) {
    const size_t want = std::min(kReadChunk, data.size() - filled);
    const ssize_t got = ::read(fd, data.data() + filled, want);
    if (got < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

std::string pickedFileName(const std::string& uri) {
  std::string path = uri.substr(0, uri.find_first_of("?#"));
  const size_t slash = path.find_last_of('/');
  const std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
  gchar* decoded = g_uri_unescape_string(segment.c_str(), nullptr);
  // If unescaping fails the raw segment is kept; either way invalid UTF-8 is replaced, so the name
  // is always valid text.
  gchar* valid = g_utf8_make_valid(decoded != nullptr ? decoded : segment.c_str(), -1);
  std::string name = valid;
  g_free(valid);
  g_free(decoded);
  return name;
}

std::optional<FileResponse> readPickedFile(const std::string& uri, std::string* reason) {
  gchar* host = nullptr;
  gchar* local = g_filename_from_uri(uri.c_str(), &host, nullptr);
  const bool remote = host != nullptr && g_strcmp0(host, "localhost") != 0;
  g_free(host);
  if (local == nullptr || remote) {
    g_free(local);
    *reason = "not a local file";
    return std::nullopt;
  }
  const std::string path = local;
  g_free(local);

  // O_NONBLOCK keeps the open from stalling on a FIFO, and fstat on the open descriptor checks the
  // very file that is then read.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    *reason = g_strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    *reason = "not a regular file";
    return std::nullopt;
  }
  // The size is checked before allocating, so the first buffer never exceeds the cap.
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > kMaxPickedFileBytes) {
    *reason = tooLarge();
    return std::nullopt;
  }

  FileResponse response;
  response.data.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  if (!readInto(file.get(), response.data, filled)) {
    *reason = g_strerror(errno);
    return std::nullopt;
  }
  if (filled < response.data.size()) {
    response.data.resize(filled);  // it shrank while being read
  } else {
    // It may have grown since fstat: take the rest, within the cap.
    std::vector<uint8_t> more(64 * 1024);
    // Reads 64 KiB at a time until end of file; passing the cap fails the whole file instead of
    // cutting it.
    for (;;) {
      size_t got = 0;
      if (!readInto(file.get(), more, got)) {
        *reason = g_strerror(errno);
        return std::nullopt;
      }
      if (got == 0) break;
      if (response.data.size() + got > kMaxPickedFileBytes) {
        *reason = tooLarge();
        return std::nullopt;
      }
      response.data.insert(response.data.end(), more.begin(), more.begin() + static_cast<ptrdiff_t>(got));
    }
  }
  response.name = pickedFileName(uri);
  // The type comes from the decoded name only, not from the bytes.
  response.type = mimeTypeForName(response.name);
  response.size = static_cast<int64_t>(response.data.size());
  return response;
}

PickedFileReader::PickedFileReader() : self_(std::make_shared<PickedFileReader*>(this)) {}

PickedFileReader::~PickedFileReader() {
  *self_ = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock, so the worker cannot check its wait predicate and then sleep past the
    // flag.
    stopping_ = true;
  }
  wake_.notify_all();
  // Because stopping_ is checked only between files, the join can wait for one file read in
  // progress to finish.
  if (worker_.joinable()) worker_.join();
}

void PickedFileReader::read(std::vector<std::string> uris, Deliver deliver) {
  // waiting_ and nextId_ are touched only on the main thread and need no lock; the id lets the
  // posted result find its callback.
  const uint64_t id = nextId_++;
  waiting_[id] = std::move(deliver);
  {
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.push_back({id, std::move(uris)});
    // The worker starts on the first read and then lives until the destructor stops it.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
}

void PickedFileReader::work() {
  // Only a weak copy goes into posted results, since they can reach the main loop after the reader
  // is gone.
  std::weak_ptr<PickedFileReader*> self = self_;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::vector<FileResponse> files;
    std::vector<std::string> failures;
    for (const std::string& uri : job.uris) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        // Checked before each file, so stopping never waits for more than the file in progress.
        if (stopping_) return;
      }
      std::string reason;
      if (std::optional<FileResponse> file = readPickedFile(uri, &reason)) {
        files.push_back(std::move(*file));
      } else {
        failures.push_back("[FilePicker] cannot read " + pickedFileName(uri) + ": " + reason);
      }
    }
    platform::postToMain([self, id = job.id, files = std::move(files), failures = std::move(failures)]() mutable {
      std::shared_ptr<PickedFileReader*> reader = self.lock();
      if (!reader || *reader == nullptr) return;
      auto found = (*reader)->waiting_.find(id);
      if (found == (*reader)->waiting_.end()) return;
      Deliver deliver = std::move(found->second);
      (*reader)->waiting_.erase(found);
      // Failure lines print on the main thread just before the files are delivered.
      for (const std::string& line : failures) platform::printLine(line);
      deliver(std::move(files));
    });
  }
}

}  // namespace vantrel
