// The address book's file kept as the master data's files are: the book
// notes the file's entries when it reads or writes it; a save reads the
// file again and merges contact by contact what another program saved
// meanwhile (a contact both changed is asked about, showing both
// versions), and writes through the save helper only while the file still
// holds what was merged. A window takes the file's changes when it opens.
#pragma once

#include <string>

#include "CPersonCollection.h"

class QWidget;

namespace kontakta {

// Saves the book into its remembered file through the merge. True when
// saved (or the file held the same already). False: failure is what to
// tell the user (file and reason), "" when the user cancelled a question.
// A book whose file could not be read whole is saved as before the merge
// existed: the file is kept as a copy first and then replaced; once
// another program has saved the file whole meanwhile, the book merges with
// that save (against what it read of the damaged file) instead.
bool SaveBookFile(QWidget* parent, addressbook::CPersonCollection& book, const std::string& who,
                  std::string& failure);
// Why the book's last Load did not read its file whole, in German ("das
// ist keine gewöhnliche Datei", "die Datei ist leer", "keine Berechtigung,
// die Datei zu lesen"); "" when it was read or is missing.
std::string BookReadProblem(const addressbook::CPersonCollection& book);
// What the book holds that its file does not (as the book last read or
// wrote it; while the file could not be read whole, what the book read of
// it), by the contacts' names: "neu: \"A\"; geändert: \"B\";
// gelöscht: \"C\"" ("" when nothing differs).
std::string BookChangesText(addressbook::CPersonCollection& book);
// Gives up what the book holds that its file does not: every contact
// added, changed or deleted since the book last read or wrote its file
// is put back as the file held it (the others stay the same objects).
// A book whose file could not be read whole goes back to what it read of
// it (CPersonCollection::GetReadText), so that no later save writes what
// was dropped.
void DropBookChanges(addressbook::CPersonCollection& book);
// Takes into the book what another program saved into its file since the
// book noted it, as a save merges it (asking about a contact both
// changed). A failure is told over parent; the book then stays as it was.
void TakeBookFileChanges(QWidget* parent, addressbook::CPersonCollection& book, const std::string& who);

}  // namespace kontakta
