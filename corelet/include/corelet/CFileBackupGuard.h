// Keeps a file whose read failed from being lost by a later save over it.
//
// A reader that remembers its file (a catalogue part, a project) tells the
// guard how each read of it ended. When the read of an existing file
// failed, the next save over that file first copies it to "<name>.bak"
// (or ".bak.1", ".bak.2", ... without overwriting an earlier one), so the
// content after the fault, which the reader never took, survives.
#pragma once

#include <string>

namespace zel {

class CFileBackupGuard {
 public:
  // After every read of file: ok whether it was read whole.
  void readFinished(const std::string& file, bool ok);
  // Before a save over file. True when the save may go on; message then
  // names the backup made ("" when none was needed). False when a backup
  // was needed and could not be made: the save must not replace the file.
  bool beforeSave(const std::string& file, std::string& message);
  // The copy the last beforeSave made ("" when it made none), and the
  // system's error number when it was needed and could not be made (0
  // otherwise), for the message a window shows.
  const std::string& lastBackup() const { return backup_; }
  int lastError() const { return error_; }

 private:
  std::string damaged_;  // the existing file whose last read failed
  std::string backup_;
  int error_ = 0;
};

}  // namespace zel
