// The three-way merge of keyed entries value by value, without widgets:
// what the master data's user files and the address book merge when
// another program saved the file since this one read or wrote it.
//
// An entry is an XML element; its values are the texts below it, each
// found by its path of tags (a child with a key attribute, NAME or ID, by
// that key; others by their place among children of the same tag). A
// value only one program changed takes that program's version, so one
// program's e-mail and the other's job title are both kept; a value both
// changed to different texts is a conflict, and only such values are
// shown to the user, under the captions the dialogs use. The children of
// a tag the kind marks whole (a structure's layers) are merged child by
// child, each one's values one by one, while both programs keep the
// children the list held (by their keys, in their order); once both
// changed the list and one of them added, removed or reordered children,
// the list counts as one value: merged child by child, two programs'
// edits would mix into a build-up neither made.
//
// The attributes of an element are values of their own (a structure's
// NAME: a rename in one program and another value changed in the other are
// both kept).
//
// An entry one program deleted and the other changed, and an entry both
// added under one key with different values, are conflicts of the whole
// entry.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hmqt {

struct FileEntry {
  std::string canonical;  // tags, attributes (in name order) and texts
  QString raw;            // the entry's text as it stands in the file
};
using FileEntries = std::map<std::string, FileEntry>;

// What one kind of file tells the merge and its question.
struct EntryFileKind {
  std::string rootTag;              // "WALLMATERIALS", "PERSONS"
  std::string keyAttribute;         // "NAME", "ID"
  std::string labelTag;             // the child whose text names an entry in the question; "" the key
  // The attribute whose text names an entry in the question ("NAME" where
  // the key is an identity); "" none.
  std::string labelAttribute;
  // The attribute that holds the identity of an entry directly below the
  // root where the key attribute is a name that may change ("ID" of a
  // material or structure; "" none): such entries are keyed by it. An
  // entry without one (or with one held already) is read as if written
  // with the identity zel::TakeEntryIdentity gives it, the catalogue's
  // rule: made of its key attribute's text past the identities held by
  // entries before it in the file and by heldIdentities. identityOf (set
  // where the kind has identities) is that rule's zel::EntryIdentityOf.
  std::string identityAttribute;
  std::function<std::string(const std::string& name, int attempt)> identityOf;
  // Identities held before the file is read (zel::TakeEntryIdentity, the
  // catalogue's rule): those of the shipped entries the catalogue reads
  // first. An entry of the file given one of them is known by another.
  std::set<std::string> heldIdentities;
  std::string entryNoun;            // "Das Material", "Der Kontakt"
  // The lists without a key whose children are entries, with the noun of
  // such an entry in the question ("WALLSTRUCTUREGROUPS" "Die Gruppe").
  std::map<std::string, std::string> lists;
  std::string title;                // the question's window title
  std::string otherAside;           // after "von einem anderen Programm": " (einem zweiten Merulin)"
  std::string otherWho;             // before "das \"<file>\" ... gespeichert hat": "eines zweiten Merulin, "
  // A tag's caption in the question, as the dialog labels the field
  // ("LAMBDA" "Lambda"); "" leaves the step out of a value's caption (a
  // list's wrapper, a number below its telephone). An attribute's caption
  // under "@" and its name ("@NAME" "Name"); an attribute without one is
  // shown by its name.
  std::map<std::string, std::string> captions;
  // The unit shown after a tag's value ("LAMBDA" "W/mK").
  std::map<std::string, std::string> units;
  // The texts shown for a tag's stored values ("ISINSIDEFLAT": "1"
  // "Innenseite").
  std::map<std::string, std::map<std::string, std::string>> shown;
  // Tags whose children are merged as one value once their children were
  // added, removed or reordered (see above), with how such a value is
  // shown (the layers by material, thickness and λ).
  std::map<std::string, std::function<std::string(const QString& raw)>> whole;
  // The caption of an element with children below the entry from its tag
  // and its children's texts ("TELECOMMUNICATION" of type 2, place 3:
  // "Telefon mobil"; "" leaves the step out); none: the tag's caption.
  // May be empty.
  std::function<std::optional<std::string>(const std::string& tag, const std::map<std::string, std::string>& texts)>
      itemCaption;
};

// One value both programs changed to different texts, as the question
// shows it: the caption and each version's shown text ("gelöscht" where
// that program deleted it).
struct ValueConflict {
  std::string caption;
  std::string mine, theirs;
};

// An entry the merge cannot decide alone.
struct EntryConflict {
  enum class Kind {
    BothChanged,       // values both changed differently (only they are listed)
    BothAdded,         // added by both under one key with different values
    DeletedThere,      // changed here, deleted by the other
    DeletedHere        // deleted here, changed by the other
  } kind = Kind::BothChanged;
  std::string key;
  std::vector<ValueConflict> values;
  // The entry with this program's values where they are at odds (none:
  // deleted), and with the other's; every other value merged alike.
  std::optional<FileEntry> keepMine, keepTheirs;
  // The entry as this program read or wrote it last (none: added since),
  // by which the question names an entry this program deleted or the other
  // renamed with the name this program's user knew.
  std::optional<FileEntry> base;
  // The entry as each program holds it (none: deleted there), by which the
  // question names it as each program's user knows it.
  std::optional<FileEntry> asHere, asThere;
};

struct EntryMergeResult {
  // Every entry merged; an entry in conflict as keepMine has it.
  FileEntries merged;
  std::vector<EntryConflict> conflicts;
};

// The three-way merge of mine (this program's entries) with theirs (the
// file as another program saved it since base was noted). Nothing asked.
EntryMergeResult MergeEntriesByValue(const EntryFileKind& kind, const FileEntries& base, const FileEntries& mine,
                                     const FileEntries& theirs);
// The merge with each conflict decided: keepMine[i] for conflicts[i]
// (true: this program's values, false: the other's).
FileEntries DecideConflicts(const EntryMergeResult& merged, const std::vector<bool>& keepMine);

// Whether two entries are alike: both none, or the same tags, attributes
// and texts.
bool SameEntry(const FileEntry* a, const FileEntry* b);

}  // namespace hmqt
