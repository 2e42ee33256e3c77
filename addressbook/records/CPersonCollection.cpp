#include "CPersonCollection.h"

#include "corelet/CFileSaveLock.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/CXmlTreeBuilder.h"

namespace addressbook {

bool CPersonCollection::Load(const std::string& path) {
  fileName_ = path;
  RemoveAll();
  zel::CXmlTreeBuilder builder(this, "1.0");
  const bool read = builder.ReadDataFile(path, false);
  backupGuard_.readFinished(path, read);
  return read;
}

bool CPersonCollection::Save(const std::string& path) {
  if (!path.empty()) fileName_ = path;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO,
                                    "CPersonCollection::Save - saving addressbook to " + fileName_);
  busyLock_.clear();
  backupError_ = 0;
  // Another program's save of the book is not written over halfway: it
  // holds the book's save lock until its rename, and this save waits.
  const zel::CFileSaveLock lock(fileName_);
  if (lock.state() == zel::CFileSaveLock::State::Busy) {
    busyLock_ = lock.lockFile();
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR,
                                      "CPersonCollection::Save - " + fileName_ + " is being saved by another program");
    return false;
  }
  // A file the last load could not read whole is copied aside first; no
  // copy, no save.
  std::string note;
  const bool mayReplace = backupGuard_.beforeSave(fileName_, note);
  backupError_ = backupGuard_.lastError();
  if (!note.empty()) zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CPersonCollection::Save - " + note);
  if (!mayReplace) return false;
  if (!backupGuard_.lastBackup().empty()) keptBackup_ = backupGuard_.lastBackup();
  zel::CXmlTreeBuilder builder(this, "1.0");
  return builder.WriteDataFile(fileName_, "PERSONS", false, false);
}

std::string CPersonCollection::TakeKeptBackup() {
  std::string backup;
  backup.swap(keptBackup_);
  return backup;
}

bool CPersonCollection::OpenOrCreate(const std::string& path) {
  return zel::CFileUtility::existFile(path) ? Load(path) : Save(path);
}

}  // namespace addressbook
