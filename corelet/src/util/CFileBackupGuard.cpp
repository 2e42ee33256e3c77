/*
 * Remembers the path of a file whose read failed, so that a later save to that path first keeps a
 * backup, or is refused if none can be made.
 */
#include "corelet/CFileBackupGuard.h"

#include <cerrno>

#include "corelet/CFileUtility.h"

namespace zel {

void CFileBackupGuard::readFinished(const std::string& file, bool ok) {
  // A failed read with no regular file at the path leaves damaged_ as it was: there is nothing to
  // back up.
  if (ok)
    damaged_.clear();
  else if (CFileUtility::existFile(file))
    damaged_ = file;
}

bool CFileBackupGuard::beforeSave(const std::string& file, std::string& message) {
  message.clear();
  backup_.clear();
  error_ = 0;
  if (damaged_.empty() || damaged_ != file || !CFileUtility::existFile(file)) return true;
  std::string backup;
  if (!CFileUtility::keepBackup(file, backup)) {
    error_ = errno != 0 ? errno : EIO;
    message = file + " could not be read and cannot be copied to a backup; it is not replaced";
    return false;
  }
  // Cleared only once the backup exists, so after a failed copy the next save tries again.
  damaged_.clear();
  backup_ = backup;
  message = file + " could not be read; it was kept as " + backup;
  return true;
}

}  // namespace zel
