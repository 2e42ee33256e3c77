// The monitor log: every deliverable but the updater sends its log lines
// through the process's one CMonitor to the log monitor program.
//
// Settings live below the program's registry key (HKEY_CURRENT_USER):
// "<key>\Monitoring", value "WindowName" (the receiver's name; without it
// nothing is sent) and "WindowPriority" (the highest level sent, 6 when
// missing). Both are read at initialize; the priority is read again at
// most once a second while lines are sent, so a priority picked in the
// monitor program reaches the senders.
//
// A line is "dd.MM.yyyy " (11 characters), "HH:mm:ss " (9), the level word
// with its colon padded to 10 characters ("ERROR:    "), then the text;
// local time. It travels as one datagram over a Unix socket: the folder
// $XDG_RUNTIME_DIR/halvemark-monitor/ (else /tmp/halvemark-monitor-<uid>/),
// which must be a real folder owned by the user and closed to everyone
// else, and in it the socket file named after the window name made a plain
// file name (socketFileName). Sending never fails its caller: without a
// receiver (no socket file, or nobody bound to it), and on every other send error that never passes (EACCES,
// ENOTSOCK, EPROTOTYPE, EMSGSIZE, EINVAL, ...), the line is dropped at once and counted. A receiver's queue
// holds only a few datagrams, so when it is full, or when the system is short of buffers or memory for a
// moment (ENOBUFS, ENOMEM), the line waits in the monitor's own
// queue (at most MaxPendingLines lines and MaxPendingBytes bytes) and a
// background thread hands it over as soon as the receiver has read; a
// receiver that has taken no line for two seconds loses the waiting lines.
// One call hands over at most MaxHandOverPerCall
// waiting lines: a send that finds a long queue (such as the one a receiver
// that ended leaves behind) hands over a few and leaves the rest to the
// background thread, which takes a slice out of the queue and sends it
// without the lock and lets waiting senders in between two slices, so a
// send never works through the whole queue nor waits for the thread's
// sends. A line that finds the queue full waits for the thread to make
// room for as long as the receiver keeps taking lines, so a fast sender is
// held to the pace of a receiver that reads (however briefly either is kept
// from running on a busy machine) and loses nothing; only while the
// receiver has taken nothing for two seconds does such a line not wait.
// Lines that find the queue full then, or are given up, are counted, and
// where they would have been the receiver gets one line
// "<n> lines dropped" (level WARNING) instead. Control characters in a
// text (CR, LF, tab, ...) are sent as blanks, so a line stays one line.
// send may be called from several threads; lines keep their order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zel {

// The log levels.
enum typLogLevels {
  LEVEL_EMERGENCY = 0,
  LEVEL_ALERT = 1,
  LEVEL_CRITICAL = 2,
  LEVEL_ERROR = 3,
  LEVEL_WARNING = 4,
  LEVEL_NOTICE = 5,
  LEVEL_INFO = 6,
  LEVEL_DEBUG = 7
};

class CDateTime;

class CMonitor {
 public:
  // Priority used when "WindowPriority" is missing.
  static constexpr int DefaultPriority = LEVEL_INFO;
  // Longest socket file name taken from a window name, in bytes.
  static constexpr std::size_t MaxSocketNameLength = 64;
  // Longest line sent, in bytes; a longer text is cut.
  static constexpr std::size_t MaxLineLength = 60000;
  // Most lines, and most bytes, waiting for a busy receiver; further lines
  // are dropped and counted.
  static constexpr std::size_t MaxPendingLines = 4096;
  static constexpr std::size_t MaxPendingBytes = std::size_t{4} << 20;
  // Most waiting lines one send, or one slice of the background thread,
  // hands over (or finds undeliverable and drops).
  static constexpr std::size_t MaxHandOverPerCall = 16;

  // The process's monitor.
  static CMonitor* getMonitor();

  // Binds the monitor to a program's registry key (such as
  // "SOFTWARE\Halvemark\Merulin"): reads its "Monitoring" values, makes the
  // key the base of relative CRegistryKey names and installs the component
  // runtime's log hook, so the runtime's refusals reach the log. A later
  // call with another key rebinds the monitor.
  void initialize(std::string_view key);
  // The key of the last initialize ("" before it and after cleanup).
  std::string currentKey() const;

  // Sends one line unless level is above the window priority.
  void send(int level, std::string_view text);
  // Whether a line of that level would be sent now (a key bound, a
  // receiver named, the level within the priority): a caller that builds a
  // costly text (numbers formatted in a calculation run for every row of a
  // list) asks first and builds it only then.
  bool sends(int level);

  // Uses priority at once and stores it as "WindowPriority".
  void setWindowPriority(int priority);
  int windowPriority() const;
  std::string windowName() const;

  // Bytes of the lines waiting in the queue now (at most MaxPendingBytes).
  std::size_t pendingBytes() const;
  // Lines waiting in the queue now, and lines dropped since the process
  // started (each counted once, whether or not its "lines dropped" line
  // has been sent yet; a line lost to a receiver that is gone too).
  std::size_t pendingLines() const;
  unsigned long long droppedLines() const;
  // Waits up to timeoutMs milliseconds until every waiting line (and the
  // "lines dropped" line of any drops) has been handed to the receiver or
  // given up; true when the queue is empty. Programs that end right after
  // their last lines call it so those lines are not lost with the process.
  bool flush(int timeoutMs);

  // Tests: called by the background thread, without the lock, before each
  // slice of waiting lines it hands over; nullptr removes it.
  void setHandOverGate(std::function<void()> gate);
  // Tests: called before each datagram is sent (by a sender or by the
  // background thread); a non-zero result is taken as the send's errno
  // instead of sending. nullptr removes it.
  void setSendFault(std::function<int()> fault);

  // Closes the socket, removes the log hook and forgets the key; later
  // lines are dropped until the next initialize.
  void cleanup();

  // "EMERGENCY" ... "DEBUG"; a level outside 0..7 counts as DEBUG.
  static const char* levelName(int level);
  // The line as sent, for the given time.
  static std::string composeLine(int level, std::string_view text, const CDateTime& when);
  // The socket folder; with create it is made (mode 0700) when missing.
  // False when it is missing or unsafe (not a folder, a link, another
  // owner, open to group or others).
  static bool socketFolder(bool create, std::string& folder);
  // The window name as a plain file name: "/", "\" and control characters
  // become "_", a leading "." becomes "_" (so neither "." nor ".." nor a
  // hidden name), cut to MaxSocketNameLength bytes at a character
  // boundary. "" for an empty name.
  static std::string socketFileName(std::string_view windowName);

  CMonitor(const CMonitor&) = delete;
  CMonitor& operator=(const CMonitor&) = delete;

 private:
  CMonitor();
  ~CMonitor();
  // A waiting line, or (dropped > 0) the place of that many dropped lines.
  struct Pending {
    std::string path;
    std::string line;
    std::size_t dropped = 0;
  };
  // What became of one datagram (sendDatagram alone decides): handed to the receiver, to be sent again (the
  // receiver's queue is full, or the system short of buffers or memory), or lost: the receiver is gone, or
  // another error that never passes (Gone).
  enum class Sent { Delivered, Full, Failed, Gone };
  void readSettingsLocked();
  void refreshLocked();
  static Sent sendDatagram(int fd, const std::string& path, const std::string& line,
                           const std::function<int()>& fault);
  Sent sendLocked(const std::string& path, const std::string& line);
  // True when a line of bytes (path and line) has room in the queue.
  bool fitsLocked(std::size_t bytes) const;
  void enqueueLocked(const std::string& path, std::string line);
  void dropLocked(const std::string& path, std::size_t lines);
  // Hands the first waiting line (or "lines dropped" line) over, or drops
  // it (counted) when it is lost (Gone); false when it must wait.
  bool sendFrontLocked();
  // Sends one waiting entry on fd (without the lock).
  static Sent handOver(int fd, const Pending& entry, const std::function<int()>& fault);
  void startFlusherLocked();
  void flushLoop();
  // The flusher's socket connected to a receiver, to wait for room there.
  struct RoomProbe {
    int fd = -1;
    std::string path;
    ~RoomProbe();
  };
  static void waitForRoom(RoomProbe& probe, const std::string& path);

  mutable std::mutex mutex_;
  std::string key_;
  std::string windowName_;
  int priority_ = DefaultPriority;
  int socket_ = -1;
  long long lastRead_ = 0;  // steady clock, milliseconds
  std::deque<Pending> pending_;
  std::size_t pendingBytes_ = 0;
  std::size_t pendingLines_ = 0;
  // Steady clock, milliseconds: when the receiver last took a waiting line,
  // or when a line began to wait after none did, whichever is later.
  long long lastTaken_ = 0;
  unsigned long long droppedLines_ = 0;
  std::condition_variable wake_;
  std::function<void()> gate_;
  std::function<int()> sendFault_;
  // Senders waiting for the lock: the background thread lets them in
  // before its next slice.
  std::atomic<int> waitingSenders_{0};
  // The flusher has a slice of the queue out, being sent without the lock.
  bool inFlight_ = false;
  unsigned long long epoch_ = 0;  // counts cleanups
  pid_t flusherPid_ = 0;  // process that runs the flusher thread (0: none)
};

}  // namespace zel
