// What the last failed save or read of a file on this thread found, for
// the messages a program shows (the save helper's text is
// CFileUtility::lastSaveError). The faults a test puts into the write path
// are in WriteFaults.h.
#pragma once

#include <functional>
#include <string>

namespace zel {

// The system's error number behind the last failed CFileUtility save of
// this thread (ENOSPC, EACCES, ENOENT, ...; ENOMEM when the content ran
// out of memory); 0 after a save that succeeded, and after one whose
// content could not be made (SaveStep::Content), which no system call
// refused.
int lastSaveErrno();

// The step of the last failed CFileUtility save of this thread; None after
// a save that succeeded. The reason a program gives is chosen from it and
// lastSaveErrno, never from the helper's text (it starts with the path).
enum class SaveStep {
  None,
  Name,       // no file name, a link that cannot be followed, a folder there
  ReadOnly,   // the file exists and this user may not write it
  Folder,     // the folder cannot be opened
  Temporary,  // no temporary file can be made or named
  Content,    // the content could not be made: its writer gave up without
              // a system error, or threw (lastSaveCause)
  Write,      // the content could not be written
  Replace,    // the temporary file could not take the file's place
};
SaveStep lastSaveStep();

// What the content's writer threw in the last failed save of this thread
// (its what()); "" when it threw nothing or something without a text.
const std::string& lastSaveCause();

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

// A file as it stands on disk (device, inode, size, modification time in
// nanoseconds), or that it is not there. A program keeps the stamp of a
// file it read or wrote and compares it before the next save: a different
// one means another program changed the file since.
struct FileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0, modified = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp FileStampOf(const std::string& path);

}  // namespace zel
