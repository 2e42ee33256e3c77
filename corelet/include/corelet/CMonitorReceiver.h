// The receiving end of the monitor log: binds the socket of a window name
// in the monitor's socket folder (see CMonitor) and hands out the lines that
// arrive. Used by the log monitor program and by tests that check what was
// logged. The socket file is removed when the receiver goes.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class CMonitorReceiver {
 public:
  // Binds the socket for windowName (made a plain file name as CMonitor
  // does). A stale socket file left by a receiver that ended is replaced;
  // a live receiver of the same name is not: isOpen() is then false.
  explicit CMonitorReceiver(std::string_view windowName);
  ~CMonitorReceiver();
  CMonitorReceiver(const CMonitorReceiver&) = delete;
  CMonitorReceiver& operator=(const CMonitorReceiver&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The socket file ("" when not open).
  const std::string& path() const { return path_; }
  // The socket, for an event loop that waits for lines itself.
  int fd() const { return fd_; }

  // Waits up to timeoutMs milliseconds (0: no wait) for one line; true with
  // the line (its bytes up to a zero byte) in line. Each wake-up takes every
  // datagram waiting on the socket (into one reused buffer), so a burst
  // costs one wait, and the socket's small queue is emptied at once.
  bool receive(std::string& line, int timeoutMs);
  // Waits up to timeoutMs for lines and appends every line waiting then;
  // the number appended.
  std::size_t receiveWaiting(std::vector<std::string>& lines, int timeoutMs);
  // Hands every datagram waiting now to each, whole (its bytes and their
  // count, zero bytes included), without waiting; the number handed out.
  // For a reader that judges the bytes itself (the log monitor program);
  // lines already taken by receive are not seen again.
  std::size_t readDatagrams(const std::function<void(const char* data, std::size_t size)>& each);
  // Every line that arrives until none comes for timeoutMs milliseconds.
  std::vector<std::string> receiveAll(int timeoutMs);
  // Every line this process's monitor has sent so far, without waiting for
  // a quiet spell: a line the monitor sent is on the socket already, and
  // lines it holds back (this receiver's queue was full) are handed over
  // while this reads, for at most timeoutMs milliseconds. Lines that other
  // threads or processes are still to send are not waited for.
  std::vector<std::string> receiveSent(int timeoutMs = 2000);

 private:
  // Takes every waiting datagram into taken_; false when none came.
  bool takeWaiting(int timeoutMs);

  int fd_ = -1;
  std::string path_;
  std::vector<char> buffer_;
  std::deque<std::string> taken_;  // received, not yet handed out
  unsigned long long inode_ = 0;
};

}  // namespace zel
