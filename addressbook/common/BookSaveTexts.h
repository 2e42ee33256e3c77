// What a window says after it saved its book of persons: why a save
// failed, with the file, and where the file the book could not read whole
// was kept before the save replaced it.
#pragma once

#include <string>

#include "CPersonCollection.h"
#include "hmqt/EntryFileMerge.h"
#include "hmqt/FileErrors.h"

namespace addressbook {

// "Das Adressbuch konnte nicht gespeichert werden: ..." for the last failed
// Save of book: the write's reason, that another program was saving the
// book (or the user stopped waiting for it), or that the unread file was not replaced because no copy of it
// could be made.
inline std::string BookSaveFailureText(const CPersonCollection& book) {
  if (!book.GetBusyLock().empty())
    return hmqt::SaveFailureText("Das Adressbuch", book.GetFileName(), hmqt::SaveLockReason(book.GetLockRefusal()));
  const int backupError = book.GetBackupError();
  if (backupError == 0) return hmqt::SaveFailureText("Das Adressbuch", book.GetFileName());
  // What stands at the name could not be read: told with its reason.
  const zel::SharedFileRead problem = book.GetReadProblem();
  if (problem != zel::SharedFileRead::Read && problem != zel::SharedFileRead::Missing)
    return hmqt::SaveFailureText("Das Adressbuch", book.GetFileName(),
                                 "die Datei kann nicht gelesen werden: " +
                                     hmqt::SharedFileReadReason(problem, book.GetReadError()) +
                                     "; sie wird deshalb nicht ersetzt");
  return hmqt::SaveFailureText("Das Adressbuch", book.GetFileName(),
                               "die Datei konnte beim Öffnen nicht vollständig gelesen werden, und von ihr lässt "
                               "sich keine Sicherungskopie anlegen (" +
                                   hmqt::FileErrorReason(backupError) + "); sie wird deshalb nicht ersetzt");
}

// After a save: the copy it made of the file the book could not read
// whole, told once; "" when there is none to tell.
inline std::string KeptBackupText(CPersonCollection& book) {
  const std::string backup = book.TakeKeptBackup();
  if (backup.empty()) return std::string();
  return "Das Adressbuch \"" + book.GetFileName() +
         "\" konnte beim Öffnen nicht vollständig gelesen werden. Ihre Änderungen sind gespeichert; die Datei, wie "
         "sie vorher war, ist als Sicherungskopie erhalten:\n\"" +
         backup + "\"";
}

}  // namespace addressbook
