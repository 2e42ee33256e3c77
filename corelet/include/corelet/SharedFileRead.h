// Reads a whole file that other programs write (the master data's user
// files, the address book): opening never waits (a named pipe at the name
// is refused, not waited on), only a regular file is read, at most
// kSharedFileLimit bytes, and one that grows past that during the read is
// not taken. A symbolic link is followed.
#pragma once

#include <cstddef>
#include <string>

namespace zel {

constexpr std::size_t kSharedFileLimit = std::size_t{64} << 20;  // 64 MiB

enum class SharedFileRead {
  Read,
  Missing,     // nothing at the name (or a missing folder on the way)
  Refused,     // cannot be opened: error holds the system's error number
  Folder,      // a folder at the name
  NotRegular,  // a pipe, device or socket at the name
  TooLarge,    // larger than kSharedFileLimit
  Failed       // a read failed: error holds the system's error number
};

// bytes: the whole file on Read, else empty. error: the system's error
// number for Refused and Failed, else 0.
SharedFileRead ReadSharedFile(const std::string& path, std::string& bytes, int& error);

}  // namespace zel
