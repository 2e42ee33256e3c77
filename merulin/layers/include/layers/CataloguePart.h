// What the two master-data dialogs do with their catalogue part: write the
// user's entries back, read the part again from its files, and the keyword
// search through the part's entries.
//
// Writing goes to the user folder of the country
// ("<program>/userdata/config/D" or ".../A") through the catalogue root's
// SaveEx with the shipped entries left out (into a scratch folder; the save
// helper then writes those bytes over the user file while it still holds
// what was merged), never through the part's own file: after a re-read
// that file may be the shipped one. A part the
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

#include "hmqt/EntryFileMerge.h"

class QWidget;
struct IZelConfigManager;

namespace merulin {

// "D" for "AUSTRIA" gives "A"; any other country "D" (as the loader).
std::string CountryLetter();
// What the merge knows of a part's user file ("WallMaterials",
// "WallStructures"): entries by NAME, the structures' groups and parts in
// their lists, the captions, units and texts of the master-data dialogs,
// a structure's layers as one value.
hmqt::EntryFileKind MasterDataFileKind(const std::string& part);
// True when written; who names the caller in the log lines. A save that
// fails says so (file and reason, the changes kept for another OK). When another program (a second
// Merulin) saved the user file since this one read or wrote it, the part
// is merged with that file against the entries noted then: an entry this
// program did not change takes the file's state (edited, deleted or added
// there), one it changed keeps its own, and of one both changed the user
// is asked which to keep, seeing both versions' values (Abbrechen:
// nothing is written, false). See WriteUserCatalogue.
bool SaveCataloguePart(QWidget* parent, const std::string& part, const std::string& who);

// What became of WriteUserCatalogue.
using UserFileWrite = hmqt::EntryFileWrite;
// Writes root's part into the user file through the three-way merge: the
// file is read again right before the write and merged against the
// entries noted for it (NoteUserCatalogueFile), again as long as it
// changes, also when another program saves while the file is being
// written; the part in memory is brought to the result only when the
// merge is whole, and a failed apply puts its entries back. ask: an entry
// both programs changed is asked about over parent, with both versions'
// values; without, the file's version is taken (the start and a change of
// country, which have no changes of their own but what reading made). A
// file that holds the same entries already is not written. From the last
// read through the rename the file's save lock (zel::CFileSaveLock) is
// held, so another program's save waits for this one or this one for it;
// held too long by another or the wait given up, nothing is written
// (NotWritten, the reason says so). A test's write faults (checked,
// written) let a second program in as WriteEntryFile says. The entries written become the file's noted entries (whatever
// another program saves after the write).
UserFileWrite WriteUserCatalogue(QWidget* parent, IZelConfigManager* root, const std::string& part,
                                 const std::string& file, bool ask, const std::string& who, std::string& reason);
// Takes what another program saved into the part's user file since this
// one noted it into the part in memory, as a save merges it (asking about
// an entry both changed): the master-data dialogs call it when they open,
// so they show the file's current entries. A failure is told; the part
// then stays as it was.
void ReadCataloguePartChanges(QWidget* parent, const std::string& part, const std::string& who);
// Notes the user file of the part as read or written now: its bytes as
// the file's base (zel::FileBase), against which a later save tells what
// changed where. Read (also by the
// start) before the part reads the file, so that a save by another
// program in between counts as that program's.
void NoteCataloguePartFile(const std::string& part);
// The same by the user file's whole path: what the program's start uses,
// which reads the parts before the layer pages know the program folder and
// the country.
void NoteUserCatalogueFile(const std::string& file);
// Whether the user file now holds other entries than noted (a file that
// cannot be read counts as changed; a missing one not).
bool CataloguePartChangedOnDisk(const std::string& part);
// Whether the part's user file could not be read the last time: then
// SaveCataloguePart writes nothing and says why.
bool CataloguePartUserFileUnread(const std::string& part);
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
