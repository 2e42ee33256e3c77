// What the last failed save or read of a file on this thread found, for
// the messages a program shows (the save helper's text is
// CFileUtility::lastSaveError), and the fault a test puts into the save
// helper's write.
#pragma once

#include <functional>
#include <string>

namespace zel {

// The system's error number behind the last failed CFileUtility save of
// this thread (ENOSPC, EACCES, ENOENT, ...; EIO where the system gave
// none); 0 after a save that succeeded.
int lastSaveErrno();

// Asked by the save helper before the content is written, with the
// target's path: a nonzero error number makes the write fail with it, as a
// full disk or a failing device would. Empty unless a test sets it.
std::function<int(const std::string& path)>& saveWriteFault();

// The last failed CXmlTreeBuilder::ReadDataFile of this thread, by
// whichever builder (a server reads its file through a builder of its
// own): the file, the line and column (0 when the file could not be
// opened) and the parser's message. A successful read of a file clears it.
struct FileReadFailure {
  std::string path;
  unsigned long line = 0;
  unsigned long column = 0;
  std::string message;
};
const FileReadFailure& lastFileReadFailure();

}  // namespace zel
