#include "CPersonCollection.h"

#include <filesystem>
#include <system_error>

#include "corelet/CFileSaveLock.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/CXmlTreeBuilder.h"
#include "corelet/SharedFileRead.h"
#include "corelet/WriteFaults.h"

namespace addressbook {

bool CPersonCollection::Load(const std::string& path) {
  fileName_ = path;
  RemoveAll();
  // The book is made of the text kept as the file's base, read once: a
  // save of another program after this read counts as that program's
  // when this book is saved, and nothing it deleted comes back. Only a
  // regular file is read, without waiting (a named pipe at the name) and
  // up to the size the master data's files may have.
  zel::CXmlTreeBuilder builder(this, "1.0");
  readProblem_ = base_.Read(path, readError_);
  bool read = false;
  if (readProblem_ == zel::SharedFileRead::Read) {
    if (zel::writeFaults().textTaken) zel::writeFaults().textTaken(path);
    read = builder.ReadDataFileText(path, base_.Text(), false);
  }
  backupGuard_.readFinished(path, read);
  // Anything at the name that was not read whole (a folder, a pipe, a file
  // this user may not read) is not replaced without a copy.
  unread_ = !read && readProblem_ != zel::SharedFileRead::Missing;
  readText_.clear();
  if (unread_ && !WriteText(readText_)) readText_.clear();
  return read;
}

bool CPersonCollection::WriteText(std::string& text) {
  zel::CXmlTreeBuilder builder(this, "1.0");
  return builder.WriteDataString(text, "PERSONS", false, false);
}

bool CPersonCollection::ReadText(std::string_view text) {
  RemoveAll();
  zel::CXmlTreeBuilder builder(this, "1.0");
  return builder.ReadDataString(text, false);
}

bool CPersonCollection::Save(const std::string& path) {
  if (!path.empty()) fileName_ = path;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO,
                                    "CPersonCollection::Save - saving addressbook to " + fileName_);
  lockRefusal_ = {};
  backupError_ = 0;
  // Another program's save of the book is not written over halfway: it
  // holds the book's save lock until its rename, and this save waits.
  const zel::CFileSaveLock lock(fileName_);
  return !Busy(lock) && WriteHoldingLock();
}

bool CPersonCollection::Busy(const zel::CFileSaveLock& lock) {
  if (!lock.refusesSave()) return false;
  lockRefusal_ = zel::SaveLockOutcome::Of(lock);
  zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CPersonCollection::Save - " + fileName_ +
                                                          " not saved: its save lock is held elsewhere, given up "
                                                          "or cannot be locked");
  return true;
}

bool CPersonCollection::WriteHoldingLock() {
  // A file the last load could not read whole is copied aside first; no
  // copy, no save.
  std::string note;
  const bool mayReplace = backupGuard_.beforeSave(fileName_, note);
  backupError_ = backupGuard_.lastError();
  if (!note.empty()) zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CPersonCollection::Save - " + note);
  if (!mayReplace) return false;
  if (!backupGuard_.lastBackup().empty()) keptBackup_ = backupGuard_.lastBackup();
  std::string text;
  const bool made = WriteText(text);
  if (!zel::CFileUtility::saveFile(fileName_, [&](std::ostream& out) {
        return made && out.write(text.data(), static_cast<std::streamsize>(text.size()));
      }))
    return false;
  base_.TakeFileBytes(std::move(text));
  unread_ = false;
  readText_.clear();
  return true;
}

void CPersonCollection::TakeFileReadableAgain() {
  if (!unread_) return;
  base_.Note(readText_);
  backupGuard_.readFinished(fileName_, true);
  unread_ = false;
  readText_.clear();
}

std::string CPersonCollection::TakeKeptBackup() {
  std::string backup;
  backup.swap(keptBackup_);
  return backup;
}

bool CPersonCollection::OpenOrCreate(const std::string& path) {
  // Whatever stands at the name is read (and refused when it is no
  // regular file), never replaced by a new book.
  const auto there = [&path] {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // What cannot be looked at (no permission on the way) may be there.
    if (error) return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
    return std::filesystem::exists(status);
  };
  if (there()) return Load(path);
  // The book is created only while it is still missing: another program
  // may have made it since the look above (its save holds the lock until
  // its rename), and then its book is read, never replaced.
  fileName_ = path;
  lockRefusal_ = {};
  backupError_ = 0;
  const zel::CFileSaveLock lock(path);
  if (Busy(lock)) return false;
  if (there()) return Load(path);
  zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO, "CPersonCollection::Save - saving addressbook to " + path);
  return WriteHoldingLock();
}

}  // namespace addressbook
