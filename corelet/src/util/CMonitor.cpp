#include "corelet/CMonitor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "com/coapi.h"
#include "corelet/CDateTime.h"
#include "corelet/CRegistryKey.h"

namespace zel {

// A receiver that has taken no waiting line for this long counts as reading
// nothing: its waiting lines are given up, and a send that finds the queue
// full no longer waits for room.
constexpr long long kStallMillis = 2000;

namespace {

constexpr const char* kLevelNames[] = {"EMERGENCY", "ALERT",  "CRITICAL", "ERROR",
                                       "WARNING",   "NOTICE", "INFO",     "DEBUG"};

long long nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The runtime's refusals and failures go to the log like any other line.
void runtimeLogHook(int level, const std::string& text) {
  CMonitor::getMonitor()->send(level, text);
}

// Length of the longest prefix of text of at most max bytes that does not
// end inside a UTF-8 sequence.
std::size_t utf8Cut(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

CMonitor::CMonitor() = default;

CMonitor::~CMonitor() {
  if (socket_ >= 0) ::close(socket_);
}

CMonitor* CMonitor::getMonitor() {
  // Never destroyed: lines may still be sent while static objects of the
  // process are torn down.
  static CMonitor* monitor = new CMonitor();
  return monitor;
}

const char* CMonitor::levelName(int level) {
  if (level < 0 || level > 7) level = LEVEL_DEBUG;
  return kLevelNames[level];
}

std::string CMonitor::composeLine(int level, std::string_view text, const CDateTime& when) {
  std::string line;
  line.reserve(30 + text.size());
  line += when.Format(CDateTime::LocaleGerman, CDateTime::DateValueOnly);
  line.resize(11, ' ');
  line += when.Format(CDateTime::LocaleGerman, CDateTime::TimeValueOnly);
  line.resize(20, ' ');
  line += levelName(level);
  line += ':';
  line.resize(30, ' ');
  // The receiver takes the text up to a zero byte.
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  const std::size_t start = line.size();
  line.append(text.substr(0, utf8Cut(text, MaxLineLength - line.size())));
  // A line break or tab inside would split or shift the line at the
  // receiver: control characters go as blanks.
  for (std::size_t i = start; i < line.size(); ++i) {
    const auto u = static_cast<unsigned char>(line[i]);
    if (u < 0x20 || u == 0x7F) line[i] = ' ';
  }
  return line;
}

bool CMonitor::socketFolder(bool create, std::string& folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/')
    folder = std::string(runtime) + "/halvemark-monitor";
  else
    folder = "/tmp/halvemark-monitor-" + std::to_string(::getuid());

  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (!create || errno != ENOENT) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(folder.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string CMonitor::socketFileName(std::string_view windowName) {
  std::string name(windowName.substr(0, utf8Cut(windowName, MaxSocketNameLength)));
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name;
}

void CMonitor::readSettingsLocked() {
  windowName_.clear();
  priority_ = DefaultPriority;
  if (!key_.empty()) {
    const CRegistryKey monitoring = CRegistryKey::FullPath(key_ + "\\Monitoring");
    monitoring.get("WindowName", windowName_);
    monitoring.get("WindowPriority", priority_);
  }
  lastRead_ = nowMillis();
}

void CMonitor::refreshLocked() {
  // Only the priority changes while a program runs (the monitor program
  // writes it when the user picks a level); a failed read keeps the last.
  if (key_.empty() || nowMillis() - lastRead_ < 1000) return;
  CRegistryKey::FullPath(key_ + "\\Monitoring").get("WindowPriority", priority_);
  lastRead_ = nowMillis();
}

void CMonitor::initialize(std::string_view key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The receiver of the key bound before (none after cleanup) stays when
    // the new key names none: the lines of a component that binds the
    // monitor to a key of its own (the data-model server, loaded into a
    // program, binds it to "SOFTWARE\Draftlex\Draftlex") then reach the
    // monitor program that watches the program's key.
    const std::string receiver = key_.empty() ? std::string() : windowName_;
    key_.assign(key);
    while (!key_.empty() && key_.back() == '\\') key_.pop_back();
    CRegistryKey::SetBaseKey(key_);
    readSettingsLocked();
    if (windowName_.empty()) windowName_ = receiver;
    if (socket_ < 0) socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  }
  com::SetLogHook(&runtimeLogHook);
}

std::string CMonitor::currentKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return key_;
}

bool CMonitor::sends(int level) {
  if (level < LEVEL_EMERGENCY || level > LEVEL_DEBUG) level = LEVEL_DEBUG;
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ < 0 || key_.empty()) return false;
  refreshLocked();
  return level <= priority_ && !windowName_.empty();
}

void CMonitor::send(int level, std::string_view text) {
  // The line names a level outside 0-7 DEBUG (levelName), and the
  // filter must judge it by the level the line shows.
  if (level < LEVEL_EMERGENCY || level > LEVEL_DEBUG) level = LEVEL_DEBUG;
  waitingSenders_.fetch_add(1);
  std::unique_lock<std::mutex> lock(mutex_);
  waitingSenders_.fetch_sub(1);
  if (socket_ < 0 || key_.empty()) return;
  refreshLocked();
  if (level > priority_ || windowName_.empty()) return;

  // No folder (no receiver ever started), an unsafe one or a path too long
  // for a socket: the line cannot go anywhere and is dropped, counted.
  std::string folder;
  const bool haveFolder = socketFolder(false, folder);
  const std::string path = folder + "/" + socketFileName(windowName_);
  if (!haveFolder || path.size() >= sizeof(sockaddr_un::sun_path)) {
    ++droppedLines_;
    return;
  }

  CDateTime now;
  now.SetCurrentTime(false, false);
  std::string line = composeLine(level, text, now);
  // Lines already waiting go first, so the order stays. What the receiver
  // has room for goes now rather than at the flusher's next turn, but no
  // more than one slice: a long queue (one that a receiver that ended
  // left behind is dropped line by line) is the flusher's work.
  // While the flusher has a slice out, its lines go first: this one waits.
  for (std::size_t n = 0; n < MaxHandOverPerCall && !inFlight_ && !pending_.empty() && sendFrontLocked(); ++n) {
  }
  if (!inFlight_ && pending_.empty()) {
    const Sent sent = sendLocked(path, line);
    if (sent == Sent::Gone) ++droppedLines_;
    if (sent == Sent::Delivered || sent == Sent::Gone) return;
  }
  const std::size_t bytes = path.size() + line.size();
  if (!fitsLocked(bytes)) {
    // A full queue: a sender that outruns a receiver that is reading waits
    // for the flusher to make room rather than lose the line, however long
    // the receiver or the flusher take to get their turn on a busy machine.
    // Only a receiver that has taken nothing for kStallMillis lets the line
    // be dropped (counted), and then at once.
    startFlusherLocked();
    wake_.notify_all();
    while (socket_ >= 0 && !fitsLocked(bytes) && nowMillis() - lastTaken_ < kStallMillis) {
      const std::chrono::milliseconds stallAt(lastTaken_ + kStallMillis);
      wake_.wait_until(lock, std::chrono::steady_clock::time_point(stallAt));
    }
    if (socket_ < 0) return;
  }
  enqueueLocked(path, std::move(line));
  startFlusherLocked();
  // All waiters: the flusher, and senders waiting for room.
  wake_.notify_all();
}

bool CMonitor::fitsLocked(std::size_t bytes) const {
  return pendingLines_ < MaxPendingLines && pendingBytes_ + bytes <= MaxPendingBytes;
}

void CMonitor::enqueueLocked(const std::string& path, std::string line) {
  const std::size_t bytes = path.size() + line.size();
  if (!fitsLocked(bytes)) {
    dropLocked(path, 1);
    return;
  }
  // The first waiting line starts the receiver's clock: it has kStallMillis
  // to take it.
  if (pending_.empty() && !inFlight_) lastTaken_ = nowMillis();
  pending_.push_back(Pending{path, std::move(line), 0});
  pendingBytes_ += bytes;
  ++pendingLines_;
}

void CMonitor::dropLocked(const std::string& path, std::size_t lines) {
  droppedLines_ += lines;
  // One place per run of drops: it becomes the "lines dropped" line.
  if (!pending_.empty() && pending_.back().dropped > 0 && pending_.back().path == path)
    pending_.back().dropped += lines;
  else
    pending_.push_back(Pending{path, std::string(), lines});
}

std::size_t CMonitor::pendingBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pendingBytes_;
}

std::size_t CMonitor::pendingLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pendingLines_;
}

unsigned long long CMonitor::droppedLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return droppedLines_;
}

bool CMonitor::flush(int timeoutMs) {
  const long long until = nowMillis() + (timeoutMs < 0 ? 0 : timeoutMs);
  std::unique_lock<std::mutex> lock(mutex_);
  // The flusher signals nothing when it empties the queue; a short sleep
  // between looks keeps this simple and costs a waiting caller little.
  while ((!pending_.empty() || inFlight_) && socket_ >= 0) {
    if (nowMillis() >= until) return false;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    lock.lock();
  }
  return pending_.empty() && !inFlight_;
}

CMonitor::Sent CMonitor::sendDatagram(int fd, const std::string& path, const std::string& line,
                                     const std::function<int()>& fault) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Never blocks. A send error either passes or it does not. A full queue
  // (EAGAIN) and a system short of buffers or memory (ENOBUFS, ENOMEM) or a
  // signal (EINTR) pass: the line waits and goes again. Every other error
  // never passes for this receiver: nobody bound to the socket or no socket
  // file (ECONNREFUSED, ENOENT), and refusals such as EACCES, ENOTSOCK,
  // EPROTOTYPE, EMSGSIZE or EINVAL. Retrying those would hold the line (and
  // senders behind it) for nothing, so the line is lost, counted.
  int error = fault ? fault() : 0;
  if (error == 0) {
    if (::sendto(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
                 sizeof addr) >= 0)
      return Sent::Delivered;
    error = errno;
  }
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return Sent::Full;
    case ENOBUFS:
    case ENOMEM:
    case EINTR:
      return Sent::Failed;
    default:
      return Sent::Gone;
  }
}

CMonitor::Sent CMonitor::sendLocked(const std::string& path, const std::string& line) {
  return sendDatagram(socket_, path, line, sendFault_);
}

CMonitor::Sent CMonitor::handOver(int fd, const Pending& entry, const std::function<int()>& fault) {
  std::string notice;
  if (entry.dropped > 0) {
    CDateTime now;
    now.SetCurrentTime(false, false);
    notice = composeLine(LEVEL_WARNING, std::to_string(entry.dropped) + " lines dropped", now);
  }
  return sendDatagram(fd, entry.path, entry.dropped > 0 ? notice : entry.line, fault);
}

bool CMonitor::sendFrontLocked() {
  Pending& front = pending_.front();
  std::string notice;
  if (front.dropped > 0) {
    CDateTime now;
    now.SetCurrentTime(false, false);
    notice = composeLine(LEVEL_WARNING, std::to_string(front.dropped) + " lines dropped", now);
  }
  const Sent sent = sendLocked(front.path, front.dropped > 0 ? notice : front.line);
  if (sent == Sent::Full || sent == Sent::Failed) return false;
  if (front.dropped == 0) {
    pendingBytes_ -= front.path.size() + front.line.size();
    --pendingLines_;
    if (sent == Sent::Gone) ++droppedLines_;
  }
  pending_.pop_front();
  lastTaken_ = nowMillis();
  return true;
}

void CMonitor::startFlusherLocked() {
  // A forked child has no flusher thread even when its parent had one.
  if (flusherPid_ == ::getpid()) return;
  flusherPid_ = ::getpid();
  std::thread([this] { flushLoop(); }).detach();
}

CMonitor::RoomProbe::~RoomProbe() {
  if (fd >= 0) ::close(fd);
}

void CMonitor::waitForRoom(RoomProbe& probe, const std::string& path) {
  // A datagram socket connected to the receiver reports itself writable
  // only while the receiver's queue has room; an unconnected one cannot
  // tell. Without it (the receiver went), a short sleep stands in.
  if (probe.path != path || probe.fd < 0) {
    if (probe.fd >= 0) ::close(probe.fd);
    probe.fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    probe.path = path;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (probe.fd >= 0 && ::connect(probe.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(probe.fd);
      probe.fd = -1;
    }
  }
  if (probe.fd < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  pollfd p{probe.fd, POLLOUT, 0};
  if (::poll(&p, 1, 50) > 0 && (p.revents & (POLLERR | POLLHUP))) {
    // The receiver went or was replaced: connect again next time.
    ::close(probe.fd);
    probe.fd = -1;
  }
}

void CMonitor::flushLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  RoomProbe roomProbe;
  int flusherSocket = -1;  // its own, so cleanup never closes it under a send
  for (;;) {
    wake_.wait(lock, [this] { return !pending_.empty(); });
    if (socket_ < 0) {
      pending_.clear();
      pendingBytes_ = pendingLines_ = 0;
      continue;
    }
    if (gate_) {
      const std::function<void()> gate = gate_;
      lock.unlock();
      gate();
      lock.lock();
      if (pending_.empty() || socket_ < 0) continue;
    }
    // One slice at a time, sent without the lock: a sender never waits for
    // the flusher's sends, only for it to take the slice out or put back
    // what did not go. Senders waiting for the lock go first between two
    // slices.
    std::vector<Pending> slice;
    while (slice.size() < MaxHandOverPerCall && !pending_.empty()) {
      slice.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    inFlight_ = true;
    const unsigned long long epoch = epoch_;
    const std::function<int()> fault = sendFault_;
    lock.unlock();
    if (flusherSocket < 0) flusherSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    std::size_t handed = 0, gone = 0;
    Sent sent = Sent::Delivered;
    for (; handed < slice.size(); ++handed) {
      sent = handOver(flusherSocket, slice[handed], fault);
      if (sent == Sent::Full || sent == Sent::Failed) break;
      if (sent == Sent::Gone && slice[handed].dropped == 0) ++gone;
    }
    while (waitingSenders_.load() > 0) std::this_thread::yield();
    lock.lock();
    inFlight_ = false;
    droppedLines_ += gone;
    if (epoch != epoch_) continue;  // cleaned up meanwhile: the slice is gone
    for (std::size_t k = 0; k < handed; ++k)
      if (slice[k].dropped == 0) {
        pendingBytes_ -= slice[k].path.size() + slice[k].line.size();
        --pendingLines_;
      }
    for (std::size_t k = slice.size(); k > handed; --k) pending_.push_front(std::move(slice[k - 1]));
    if (handed > 0) {
      lastTaken_ = nowMillis();
      wake_.notify_all();  // senders waiting for room in a full queue
      continue;
    }
    const Pending& front = pending_.front();
    // The clock runs from the receiver's last taken line (whoever handed it
    // over) or from the first line that waited since, never from an older
    // moment the flusher found the receiver full.
    const long long now = nowMillis();
    const bool stalled = now - lastTaken_ >= kStallMillis;
    if (stalled && pendingLines_ > 0) {
      // The receiver reads nothing: give up the waiting lines rather than
      // hold them; what is left is the count of all of them.
      std::size_t lines = 0;
      for (const Pending& p : pending_) lines += p.dropped > 0 ? p.dropped : 1;
      const std::string path = pending_.front().path;
      droppedLines_ += pendingLines_;
      pending_.clear();
      pending_.push_back(Pending{path, std::string(), lines});
      pendingBytes_ = pendingLines_ = 0;
      wake_.notify_all();  // senders waiting for room: there is room now
      continue;
    }
    // Only the count is left for a receiver that reads nothing: try again
    // now and then. Otherwise wait until the receiver has room again, so
    // lines go on the moment it has read; after a failure that was not a
    // full queue, a moment's pause stands in (the receiver may have room).
    const std::string path = front.path;
    lock.unlock();
    if (stalled)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    else if (sent == Sent::Failed)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
      waitForRoom(roomProbe, path);
    lock.lock();
  }
}

void CMonitor::setHandOverGate(std::function<void()> gate) {
  std::lock_guard<std::mutex> lock(mutex_);
  gate_ = std::move(gate);
}

void CMonitor::setSendFault(std::function<int()> fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  sendFault_ = std::move(fault);
}

void CMonitor::setWindowPriority(int priority) {
  std::lock_guard<std::mutex> lock(mutex_);
  priority_ = priority;
  if (!key_.empty()) CRegistryKey::FullPath(key_ + "\\Monitoring").set("WindowPriority", priority);
  lastRead_ = nowMillis();
}

int CMonitor::windowPriority() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return priority_;
}

std::string CMonitor::windowName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return windowName_;
}

void CMonitor::cleanup() {
  com::SetLogHook(nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  ++epoch_;
  pending_.clear();
  pendingBytes_ = pendingLines_ = 0;
  key_.clear();
  windowName_.clear();
  priority_ = DefaultPriority;
}

}  // namespace zel
