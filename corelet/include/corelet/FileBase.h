// The base of a file that more than one program saves (the master data's
// user files, the address book): the file's text as this program last read
// it or wrote it, against which another program's changes are found when
// this program saves or looks again. A merge may note a base of its own
// (the entries the file held, in their written form); such a base is not
// byte for byte what the file holds.
//
// With the text the base keeps whether it is the file's very bytes, and a
// look at the file compares the bytes it reads with them (Holds): only the
// bytes tell that the file still is as noted. Its identity does not: a
// save of another program through a temporary file and rename gives the
// file a new inode, but inode numbers are used again, and a save within
// one tick of the file system's clock with the same size keeps size and
// modification time.
#pragma once

#include <string>
#include <string_view>

#include "corelet/SharedFileRead.h"

namespace zel {

class FileBase {
 public:
  // Reads the file (ReadSharedFile: without waiting, only a regular file,
  // at most kSharedFileLimit bytes) and takes its bytes as the base. A file
  // that is missing or cannot be read leaves an empty base. Returns what
  // the read found; error: the system's error number with it.
  SharedFileRead Read(const std::string& path, int& error);
  // The bytes this program has just written into the file (or read from it
  // by other means) become the base.
  void TakeFileBytes(std::string bytes);
  // A base noted otherwise (a merge's entries in their written form): not
  // taken as the file's bytes.
  void Note(std::string text);
  // No base: nothing was read or written.
  void Clear();

  // The base's text ("" for none).
  const std::string& Text() const { return text_; }
  // Whether the text is the file's bytes as read or written.
  bool IsFileBytes() const { return fileBytes_; }
  // Whether bytes are the very bytes the base was taken from; never for a
  // noted base.
  bool Holds(std::string_view bytes) const { return fileBytes_ && bytes == text_; }

 private:
  std::string text_;
  bool fileBytes_ = false;
};

}  // namespace zel
