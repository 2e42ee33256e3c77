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

class QWidget;

namespace hmqt {

struct FileEntry {
  std::string canonical;  // tags, attributes (in name order) and texts
  QString raw;            // the entry's text as it stands in the file
};
using FileEntries = std::map<std::string, FileEntry>;

// A file's text before its entries (declarations, the root's start tag)
// and its entries by key.
struct EntryFileContent {
  QString head;
  FileEntries entries;
};

// What one kind of file tells the merge and its question.
struct EntryFileKind {
  std::string rootTag;              // "WALLMATERIALS", "PERSONS"
  std::string keyAttribute;         // "NAME", "ID"
  std::string labelTag;             // the child whose text names an entry in the question; "" the key
  std::string entryNoun;            // "Das Material", "Der Kontakt"
  // The lists without a key whose children are entries, with the noun of
  // such an entry in the question ("WALLSTRUCTUREGROUPS" "Die Gruppe").
  std::map<std::string, std::string> lists;
  std::string title;                // the question's window title
  std::string otherAside;           // after "von einem anderen Programm": " (einem zweiten Merulin)"
  std::string otherWho;             // before "das \"<file>\" ... gespeichert hat": "eines zweiten Merulin, "
  std::map<std::string, std::string> captions;  // a tag's caption in the question ("LAMBDA" "λ")
};

// The key of an entry in one of the kind's lists, and the list and own
// key of a key (an entry directly below the root: list "").
std::string ListEntryKey(const std::string& list, const std::string& key);
void SplitEntryKey(const std::string& entryKey, std::string& list, std::string& key);

enum class EntryFileRead { Read, Missing, Failed };
// Reads a file others write: opening does not wait (a named pipe at the
// name), only a regular file is read, at most 64 MiB, and one that grows
// past that during the read is not taken. A symbolic link is followed.
EntryFileRead ReadEntryFileBytes(const std::string& file, QByteArray& bytes);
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

// Unwritable: this program's entries cannot be written for the comparison.
enum class EntryMerge { Done, Cancelled, Failed, Unwritable };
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

enum class EntryFileWrite {
  Written,
  Unchanged,  // the file holds these entries already and was left alone
  Cancelled,  // a question was cancelled: nothing written, the memory as it was
  NotMerged,  // the other program's file cannot be merged (reason): nothing
              // written, the memory as it was
  NotWritten  // the write failed (reason, or "" for the save helper's)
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
