// Files of keyed entries that more than one program saves (the master
// data's user files, the address book): each program notes the entries the
// file held when it read or wrote it, and every save reads the file again
// and merges entry by entry against what was noted. An entry this program
// did not change takes the file's state (edited, deleted or added by the
// other), one it changed keeps its own, and of one both changed the user
// is asked which to keep, seeing both versions' values. The file is
// written through the save helper (temporary file and rename) only while
// it still holds what was merged; a save of the other program meanwhile is
// merged first.
//
// An entry is a child element of the file's root element, keyed by one
// attribute (NAME, ID); of two of one key the first counts, as the
// readers take them. A child of a list the kind names (an element without
// the key, as the structures' groups) is an entry of its own, keyed by the
// list's tag and its own key (ListEntryKey). Two entries differ when their
// tags, attributes and texts differ, whatever the layout between the
// elements.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corelet/FileBase.h"
#include "corelet/SharedFileRead.h"
#include "hmqt/EntryValueMerge.h"

class QWidget;

namespace hmqt {

// A file's text before its entries (declarations, the root's start tag)
// and its entries by key.
struct EntryFileContent {
  QString head;
  FileEntries entries;
};

// The key of an entry in one of the kind's lists, and the list and own
// key of a key (an entry directly below the root: list "").
std::string ListEntryKey(const std::string& list, const std::string& key);
void SplitEntryKey(const std::string& entryKey, std::string& list, std::string& key);

enum class EntryFileRead { Read, Missing, Failed };
// Reads a file others write (zel::ReadSharedFile: opening does not wait,
// only a regular file is read, at most 64 MiB, a symbolic link is
// followed). why: on Failed the reason in German ("keine Berechtigung, die
// Datei zu lesen").
EntryFileRead ReadEntryFileBytes(const std::string& file, QByteArray& bytes, std::string* why = nullptr);
// The reason in German for what zel::ReadSharedFile found ("" for Read).
std::string SharedFileReadReason(zel::SharedFileRead read, int error);
// The content of a file's text; false when it is no readable XML, and then
// where, when asked ("Zeile 3, Spalte 7").
bool ParseEntryFile(const EntryFileKind& kind, const QByteArray& bytes, EntryFileContent& content,
                    std::string* where = nullptr);
// The entries the file holds now; none when it is missing or unreadable.
FileEntries ReadFileEntries(const EntryFileKind& kind, const std::string& file);
bool SameEntries(const FileEntries& a, const FileEntries& b);
// Whether the file now holds other entries than base (one that cannot be
// read counts as changed; a missing one not).
bool EntryFileChanged(const EntryFileKind& kind, const std::string& file, const FileEntries& base);

// The callers keep their base as a zel::FileBase (the file's text as last
// read or written, or as the merge noted it). Its entries: none when its
// text holds none readable.
FileEntries BaseEntries(const EntryFileKind& kind, const zel::FileBase& base);
// Notes entries as the base (their text as EntriesText writes it).
void NoteBaseEntries(const EntryFileKind& kind, const FileEntries& entries, zel::FileBase& base);
// EntryFileChanged against the base's entries; a file that still holds
// the base's very bytes is not compared entry by entry.
bool EntryFileChanged(const EntryFileKind& kind, const std::string& file, const zel::FileBase& base);
// A file's text with these entries (an empty head gives the bare root),
// the entries of each list within its element, before the others.
QByteArray EntriesText(const EntryFileKind& kind, const QString& head, const FileEntries& entries);
// How a question names an entry: by the text of the kind's label tag in
// either version (the first that has one), else by its key.
std::string EntryLabel(const EntryFileKind& kind, const std::string& key, const FileEntry* mine,
                       const FileEntry* theirs = nullptr);
// What takes from to to: the keys whose entry goes (removed or replaced)
// and those whose entry of to comes (added or replacing).
void ChangedKeys(const FileEntries& from, const FileEntries& to, std::vector<std::string>& removes,
                 std::vector<std::string>& adds);

// What the holder of the entries in memory does for the merge.
struct EntryHolder {
  // The whole file as this program writes it now; false with the reason.
  std::function<bool(QByteArray& bytes, std::string& reason)> writtenForm;
  // Brings the entries in memory from mine (as writtenForm gave them) to
  // result; false with the reason, and then the entries as they were.
  std::function<bool(const EntryFileContent& mine, const FileEntries& result, std::string& reason)> apply;
};

// The question about one conflict of the merge, as AskAboutConflicts
// shows it: the entry, only the values at odds under their captions in
// both versions, which program saved the other's (savedAt: when, "" when
// unknown) and the answers.
std::string ConflictQuestion(const EntryFileKind& kind, const std::string& file, const EntryConflict& conflict,
                             const std::string& savedAt);
// Asks about each conflict over parent (Ja: this program's values, Nein:
// the other's); false when a question was cancelled.
bool AskAboutConflicts(QWidget* parent, const EntryFileKind& kind, const std::string& file,
                       const std::vector<EntryConflict>& conflicts, std::vector<bool>& keepMine);

// Unwritable: this program's entries cannot be written for the comparison.
// Unreadable: the file is there but cannot be read (reason: why).
enum class EntryMerge { Done, Cancelled, Failed, Unwritable, Unreadable };
// Merges the entries in memory with what another program saved into the
// file since base was noted, reading the file again after each merge until
// it holds still, and brings the entries in memory to the result. ask: an
// entry both changed is asked about over parent; without, the file's
// version is taken. On Done base holds the file's entries the memory now
// includes and exists whether the file is there; on Cancelled or Failed
// the entries are as they were.
EntryMerge CatchUpEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                            const EntryHolder& holder, FileEntries& base, bool& exists, const std::string& who,
                            std::string& reason);
// The same with the base kept as a zel::FileBase: a base the merge changed
// is noted in it, one it left stays as it was.
EntryMerge CatchUpEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                            const EntryHolder& holder, zel::FileBase& base, bool& exists, const std::string& who,
                            std::string& reason);

enum class EntryFileWrite {
  Written,
  Unchanged,  // the file holds these entries already and was left alone
  Cancelled,  // a question was cancelled: nothing written, the memory as it was
  NotMerged,   // the other program's file cannot be merged (reason): nothing
               // written, the memory as it was
  Unreadable,  // the file is there but cannot be read (reason): nothing
               // written over it, the memory as it was
  NotWritten   // the write failed (reason, or "" for the save helper's)
};
// Writes the entries through the merge (CatchUpEntryFile), again as long
// as the file changes, also when another program saves while the file is
// being written. A missing folder is made first; one that cannot be made
// gives NotWritten with MissingFolderReason's reason. The save lock is
// waited for over parent (hmqt::SaveLockWait); held elsewhere too long,
// given up by the user or not to be locked, nothing is written
// (NotWritten, SaveLockReason's reason). The entries written become base
// (whatever another program saves after the write). A test's write faults
// (zel::WriteFaults) are called at the last check before the rename
// (checked) and after the write (written).
EntryFileWrite WriteEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                              const EntryHolder& holder, FileEntries& base, const std::string& who,
                              std::string& reason);
// The same with the base kept as a zel::FileBase (as CatchUpEntryFile).
EntryFileWrite WriteEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                              const EntryHolder& holder, zel::FileBase& base, const std::string& who,
                              std::string& reason);

// What the user reads when a save through WriteEntryFile wrote nothing:
// notSaved ("Das Adressbuch wurde nicht gespeichert") and the file, the
// reason, then after (what becomes of the changes); a failed write is
// told as SaveFailureText(what, ...) tells it ("Die Stammdatendatei").
// "" for Written, Unchanged and Cancelled (nothing to tell).
std::string EntryFileWriteText(const std::string& notSaved, const std::string& what, const std::string& file,
                               EntryFileWrite result, const std::string& reason, const std::string& after);
// The same for what CatchUpEntryFile could not take from the file when a
// window opens: whose changes (kind.otherAside names the other program)
// cannot be taken and why; "" for Done and Cancelled.
std::string EntryFileCatchUpText(const EntryFileKind& kind, const std::string& file, EntryMerge result,
                                 const std::string& reason);

// Why a file of folder cannot be saved when the folder is missing: makes
// the folder with its missing parents; "" when it is there (then), else
// "der Ordner \"<folder>\" kann nicht angelegt werden (<reason>)". A
// test's write fault (zel::WriteFaults::write) is asked with the folder
// first: an error number makes the folder fail with it (a folder the user
// may not make, also when the tests run as root).
std::string MissingFolderReason(const std::string& folder);
// The same text for a failure with that system error number.
std::string FolderCreationReason(const std::string& folder, int error);

}  // namespace hmqt
