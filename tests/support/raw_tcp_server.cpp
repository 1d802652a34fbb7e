/*
 * A loopback TCP server for tests that answers each connection with one fixed byte string, or with
 * silence when that string is empty. The constructor binds a kernel-chosen port and starts a
 * thread running State::serve. The destructor writes a byte to a pipe that the thread polls
 * alongside the listener, joins the thread, and then closes the descriptors. Connections are
 * served one at a time on that thread, and the connection count is the one value other threads
 * read, under the mutex.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vantrel::testing {
namespace {

int listenLocal(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    // On failure the port argument is left untouched and the caller sees -1.
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

struct RawTcpServer::State {
  std::string reply;
  int listener = -1;
  int wake[2] = {-1, -1};
  std::thread thread;
  mutable std::mutex lock;
  std::size_t connections = 0;
  std::vector<int> held;  // silent connections, closed at the end

  void serve() {
    for (;;) {
      pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
      // A failed poll, such as one interrupted by a signal, just retries.
      if (::poll(fds, 2, -1) < 0) continue;
      // The stop byte is checked before accepting, so shutdown wins even when a client is waiting.
      if ((fds[1].revents & POLLIN) != 0) break;
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      {
        std::lock_guard<std::mutex> guard(lock);
        ++connections;
      }
      // An empty reply means the connection is held open without reading or writing until the
      // server stops.
      if (reply.empty()) {
        held.push_back(client);
        continue;
      }
      readHead(client);
      std::size_t sent = 0;
      while (sent < reply.size()) {
        const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        // Sending stops on any error or closed peer, and MSG_NOSIGNAL keeps a vanished peer from
        // raising SIGPIPE.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      // Half-closing first lets the client see the end of the stream. Reading again before close
      // takes up whatever the client still sends, for at most readHead's two-second waits.
      readHead(client);  // drain until the peer closes, bounded below
      ::close(client);
    }
    for (int fd : held) ::close(fd);
  }

  // Reads until the blank line ending a request head, the peer's close, or two seconds.
  static void readHead(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      // A timeout or poll error ends reading without a complete head.
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<std::size_t>(n));
    }
  }
};

RawTcpServer::RawTcpServer(std::string reply) : state_(std::make_shared<State>()) {
  state_->reply = std::move(reply);
  state_->listener = listenLocal(port_);
  if (state_->listener < 0 || ::pipe2(state_->wake, O_CLOEXEC) != 0) {
    throw std::runtime_error("raw test server could not listen on 127.0.0.1");
  }
  // The thread gets a raw pointer, which is fine because the destructor joins the thread before
  // state_ can go.
  state_->thread = std::thread([s = state_.get()] { s->serve(); });
}

RawTcpServer::~RawTcpServer() {
  const char stop = 1;
  // One byte is enough to wake the poll in serve, so the write's result is not needed.
  [[maybe_unused]] const ssize_t n = ::write(state_->wake[1], &stop, 1);
  state_->thread.join();
  ::close(state_->listener);
  ::close(state_->wake[0]);
  ::close(state_->wake[1]);
}

std::string RawTcpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::size_t RawTcpServer::connectionCount() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->connections;
}

// Binds and closes at once, returning a port that had no listener when returned, or 0 if binding
// failed.
uint16_t closedLocalPort() {
  uint16_t port = 0;
  const int fd = listenLocal(port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace vantrel::testing
