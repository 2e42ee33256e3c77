// What marks a running Merulin for other programs: its process identity,
// the machine's boot, and the small files it keeps for others to read (the
// temporary folder's marker, a catalogue's lock file) with the one reader
// for them.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace merulin_app {

// A process as "<pid>-<start ticks>": its id and its start time in clock
// ticks after boot (field 22 of /proc/<pid>/stat), which a later process
// with the same id does not share. "" when no process of that id can be
// seen from here (ended, or hidden from this process).
std::string ProcessIdentity(long pid);

// The machine's boot id: the same for every process of this machine until
// it starts again; "" when it cannot be read.
std::string BootId();

// A small file that another program wrote for others to read and holds a
// flock on while it runs. Another program's file is read with care: the
// name is not followed when it is a symbolic link, opening does not wait
// (a FIFO at the name), only a regular file is taken, and at most kLimit
// bytes are read. The descriptor stays open for a flock on the file; the
// flock goes with it.
class MarkerFile {
 public:
  static constexpr std::size_t kLimit = 4096;

  MarkerFile() = default;
  // access: O_RDONLY or O_RDWR.
  explicit MarkerFile(const std::string& path, int access = O_RDONLY);
  MarkerFile(MarkerFile&& other) noexcept;
  MarkerFile& operator=(MarkerFile&& other) noexcept;
  MarkerFile(const MarkerFile&) = delete;
  MarkerFile& operator=(const MarkerFile&) = delete;
  ~MarkerFile();

  // Opened, and a regular file.
  bool IsOpen() const { return fd_ >= 0; }
  // Why it is not open: the open's errno (ENOENT: nothing there, ELOOP: a
  // symbolic link), EINVAL for anything but a regular file.
  int Error() const { return error_; }
  int Fd() const { return fd_; }
  // The whole text from its start, read now; none when it cannot be read
  // or is longer than limit.
  std::optional<std::string> Text(std::size_t limit = kLimit) const;
  // Whether path names this very file now (device and inode; a symbolic
  // link at path is not followed).
  bool IsAt(const std::string& path) const;
  // Closes the file, letting a flock taken through it go.
  void Close();

 private:
  int fd_ = -1;
  int error_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace merulin_app
