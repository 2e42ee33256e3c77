// What the two master-data dialogs do with their catalogue part: write the
// user's entries back, read the part again from its files, and the keyword
// search through the part's entries.
//
// Writing goes to the user folder of the country
// ("<program>/userdata/config/D" or ".../A") through the catalogue root's
// SaveEx with the shipped entries left out, never through the part's own
// file: after a re-read that file may be the shipped one. A part the
// application could not load with its user file is not written (message
// 61621, level-4 line), so a user file that could not be read is never
// replaced by a part without its entries.
//
// Reading again: the shipped file "<program>/system/config/<D|A>/<part>.cfg"
// empties the part and is read, then the user file adds the user's entries.
// A file that cannot be read is told (file and reason); a user file that
// could not be read again is not written over until it has been read. Both
// files read whole, the application counts the part as loaded from then on
// (LayerEnvironment().partReadAgain), also when it could not load it.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace merulin {

// "D" for "AUSTRIA" gives "A"; any other country "D" (as the loader).
std::string CountryLetter();
// True when written; who names the caller in the log lines. A save that
// fails says so (file and reason, the changes kept for another OK). When another program (a second
// Merulin) saved the user file since this one read or wrote it, the part
// is merged with that file against the entries noted then: an entry this
// program did not change takes the file's state (edited, deleted or added
// there), one it changed keeps its own, and of one both changed the user
// is asked which to keep (Abbrechen: nothing is written, false).
bool SaveCataloguePart(QWidget* parent, const std::string& part, const std::string& who);
// Notes the user file of the part as read or written now: its state and
// its entries, against which a later save tells what changed where.
void NoteCataloguePartFile(const std::string& part);
// The same by the user file's whole path: what the program's start uses,
// which reads the parts before the layer pages know the program folder and
// the country.
void NoteUserCatalogueFile(const std::string& file);
// Whether the user file changed since it was noted.
bool CataloguePartChangedOnDisk(const std::string& part);
// open(path, reset) is the collection's Open; the result its answer. The
// shipped file empties the part also when it is missing; what cannot be
// read is told in one message over parent. After a user file that could
// not be read, SaveCataloguePart refuses to write the part (the user's
// entries would be missing from it) until the part was read again.
void RestoreCataloguePart(QWidget* parent, const std::string& part, const std::string& who,
                          const std::function<bool(const std::string& path, bool reset)>& open);

// What the user is told about a part's file, shared by the program's start
// and the dialogs: the part's entries as a plural noun ("Materialien",
// "Aufbauten"), why the file could not be read (what is found wrong
// before reading, else the reader's finding with line and column, else
// that its content does not fit the part), and the messages for a shipped
// file and for a user file that could not be read, each naming the file
// and the reason.
std::string CataloguePartNoun(const std::string& part);
std::string CatalogueFileProblem(const std::string& part, const std::string& file);
std::string ShippedCatalogueProblemText(const std::string& part, const std::string& shippedFile);
std::string UserCatalogueProblemText(const std::string& part, const std::string& userFile);

// The keyword search over count entries from start: the first index whose
// entry matches (match(index)), else -1.
int SearchEntries(int start, int count, const std::function<bool(int index)>& match);

}  // namespace merulin
