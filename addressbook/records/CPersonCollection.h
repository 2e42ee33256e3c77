// The persons of the address book and its file: Load reads a book (the
// root element's name plays no part), Save writes it under the root
// PERSONS through a temporary file, so a failed save keeps the old file.
// Besides the persons the collection remembers the file of the last load
// or save with a path, the last-selected person id and (in the book of the
// mail client's contacts) the folder id of its last import; none of these
// is written to the file.
//
// A file that exists but could not be read whole holds persons the book
// never took: the first save over it copies it to "<file>.bak" (".bak.1",
// ... without overwriting an earlier copy) and only then replaces it; when
// no copy can be made the save writes nothing. The window tells the user
// the copy's name (TakeKeptBackup) or why nothing was saved.
//
// A save holds the book's save lock (zel::CFileSaveLock) through the
// rename, so two programs saving the book never write it at once; one that
// waits too long for the other's, or whose user stops waiting, writes
// nothing (GetLockRefusal). Load calls a test's WriteFaults::textTaken
// right after it took the file's text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "CPerson.h"
#include "CRecordCollection.h"
#include "corelet/CFileBackupGuard.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/FileBase.h"
#include "corelet/SharedFileRead.h"

namespace addressbook {

class CPersonCollection : public CRecordCollection<CPerson> {
 public:
  CPersonCollection() : CRecordCollection("PERSON") {}
  CPerson* NewPerson(const std::string& id) { return New(id); }
  void DeletePerson(const std::string& id) { Delete(id); }

  // Remembers path, empties the collection and reads the file once: its
  // text becomes the file's base and the book is made of it. True when the
  // whole file was read.
  bool Load(const std::string& path);
  // Writes the book to path, or to the remembered file when path is empty;
  // true when the file was written. Over a file whose last read failed it
  // first keeps the file as a copy; false without writing when it cannot.
  bool Save(const std::string& path);
  // The copy of an unread file a save made and nobody was told of yet;
  // "" when none. Handed out once.
  std::string TakeKeptBackup();
  // The system's error number when the last Save wrote nothing because the
  // unread file could not be copied aside; 0 otherwise.
  int GetBackupError() const { return backupError_; }
  // The book's save lock when the last Save wrote nothing because another
  // program held it for longer than the wait (it was saving the book), the
  // user stopped waiting or it cannot be locked; "" otherwise.
  const std::string& GetBusyLock() const { return lockRefusal_.lockFile; }
  // How the save lock refused the last Save (state Held when it did not).
  const zel::SaveLockOutcome& GetLockRefusal() const { return lockRefusal_; }
  const std::string& GetFileName() const { return fileName_; }
  // Loads the file when it exists, else writes the book there as a new file
  // (normally empty), holding the save lock from a second look through the
  // write: a file another program made meanwhile is loaded, not replaced.
  // True when the file was read or written.
  bool OpenOrCreate(const std::string& path);
  // The book as its file holds it (declaration and root PERSONS); false
  // when a record cannot be written.
  bool WriteText(std::string& text);
  // Reads the persons of a book's text into this collection (emptied
  // first); true when the whole text was read.
  bool ReadText(std::string_view text);
  // Whether the remembered file exists but its last load could not read it
  // whole (then a save keeps a copy of it first, and nothing is merged).
  bool IsFileUnread() const { return unread_; }
  // The file the last Load could not read whole was replaced meanwhile by
  // one that reads whole (another program saved the book, keeping the
  // damaged file as its copy): the book's changes are told and merged from
  // now on against what it read of the damaged file, noted as the base, and
  // no save copies the new file aside. Nothing when the file was read.
  void TakeFileReadableAgain();
  // What the last Load made of a file it could not read whole: the persons
  // it could read, as WriteText writes them. What the book's changes are
  // told against and dropped back to while the file stays unread; "" once
  // the file was read or written whole.
  const std::string& GetReadText() const { return readText_; }
  // The remembered file's base: its text as this collection last read it
  // (the book is made of this text) or wrote it, or as a merge noted it;
  // "" for none.
  const zel::FileBase& GetBase() const { return base_; }
  zel::FileBase& GetBase() { return base_; }
  const std::string& GetFileBase() const { return base_.Text(); }
  // What the last Load found at the file (Read when it took its text; the
  // system's error number with it).
  zel::SharedFileRead GetReadProblem() const { return readProblem_; }
  int GetReadError() const { return readError_; }

  void SetLastSelected(const std::string& id) { lastSelected_ = id; }
  const std::string& GetLastSelected() const { return lastSelected_; }

  void SetFolderId(const std::string& id) { folderId_ = id; }
  const std::string& GetFolderId() const { return folderId_; }

 private:
  // Whether another program held the save lock too long (then noted).
  bool Busy(const zel::CFileSaveLock& lock);
  // Save's write, under the save lock.
  bool WriteHoldingLock();

  std::string fileName_;
  std::string lastSelected_;
  std::string folderId_;
  zel::CFileBackupGuard backupGuard_;
  std::string keptBackup_;
  int backupError_ = 0;
  zel::SaveLockOutcome lockRefusal_;
  bool unread_ = false;
  std::string readText_;
  zel::FileBase base_;
  zel::SharedFileRead readProblem_ = zel::SharedFileRead::Missing;
  int readError_ = 0;
};

}  // namespace addressbook
