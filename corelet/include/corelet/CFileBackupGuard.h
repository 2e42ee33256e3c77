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

 private:
  std::string damaged_;  // the existing file whose last read failed
};

}  // namespace zel
