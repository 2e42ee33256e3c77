#include "BookFile.h"

#include <memory>
#include <vector>

#include "BookSaveTexts.h"
#include "KontaktaStrings.h"
#include "corelet/CMonitor.h"
#include "hmqt/EntryFileMerge.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"

namespace kontakta {

using addressbook::CPerson;
using addressbook::CPersonCollection;

namespace {

// The book's file for the merge: persons by ID, named in a question by
// their NAME, the values by the detail window's captions.
const hmqt::EntryFileKind& BookKind() {
  static const hmqt::EntryFileKind kind = [] {
    hmqt::EntryFileKind k;
    k.rootTag = "PERSONS";
    k.keyAttribute = "ID";
    k.labelTag = "NAME";
    k.entryNoun = "Der Eintrag";
    k.title = Text(IDS_CAPTION).toStdString();
    k.captions = {{"ADDRESS", "Anrede"},
                  {"FIRSTNAME", "Vorname"},
                  {"LASTNAME", "Nachname"},
                  {"MIDDLENAME", "Zweiter Vorname"},
                  {"NAME", "Speichern als"},
                  {"NICKNAME", "Spitzname"},
                  {"EMAIL", "E-Mail"},
                  {"NOTES", "Bemerkungen"},
                  {"COMPANY", "Firma"},
                  {"JOBTITLE", "Position"},
                  {"DEPARTMENT", "Abteilung"},
                  {"OFFICELOCATION", "Firmensitz"},
                  {"ADDRESSES", "Adressen"},
                  {"STREET", "Straße"},
                  {"CITY", "Ort"},
                  {"POSTALCODE", "PLZ"},
                  {"STATE", "Bundesland"},
                  {"COUNTRY", "Land"},
                  {"TELECOMMUNICATIONS", "Rufnummern"},
                  {"TELECOMMUNICATION", "Rufnummer"},
                  {"NUMBER", "Nummer"},
                  {"MAINTELECOMMUNICATION", "Hauptnummer"},
                  {"MAINADDRESS", "Hauptadresse"},
                  {"TYPE", "Art"},
                  {"PLACE", "Bereich"},
                  {"TIMESTAMP", "Zeitpunkt"},
                  {"CONTACTS", "Kontakte"},
                  {"CONTACT", "Kontakt"},
                  {"TEXT", "Text"}};
    return k;
  }();
  return kind;
}

hmqt::FileEntries Base(const CPersonCollection& book) {
  hmqt::EntryFileContent content;
  const std::string& text = book.GetFileBase();
  if (!hmqt::ParseEntryFile(BookKind(), QByteArray(text.data(), static_cast<qsizetype>(text.size())), content))
    return {};
  return std::move(content.entries);
}

void NoteBase(CPersonCollection& book, const hmqt::FileEntries& base) {
  const QByteArray text = hmqt::EntriesText(BookKind(), QString(), base);
  book.SetFileBase(text.toStdString());
}

// The book in memory as the merge reaches it: its text, and the persons
// that differ replaced by the result's (read first, so a text that cannot
// be read changes nothing).
hmqt::EntryHolder Holder(CPersonCollection& book) {
  hmqt::EntryHolder holder;
  holder.writtenForm = [&book](QByteArray& bytes, std::string& reason) {
    std::string text;
    if (!book.WriteText(text)) {
      reason = "die Einträge des Adressbuchs lassen sich nicht schreiben";
      return false;
    }
    bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    return true;
  };
  holder.apply = [&book](const hmqt::EntryFileContent& mine, const hmqt::FileEntries& result, std::string& reason) {
    std::vector<std::string> removes, adds;
    hmqt::ChangedKeys(mine.entries, result, removes, adds);
    hmqt::FileEntries taken;
    for (const std::string& id : adds) taken.emplace(id, result.at(id));
    const std::string text = hmqt::EntriesText(BookKind(), mine.head, taken).toStdString();
    CPersonCollection read;
    bool whole = read.ReadText(text);
    for (const std::string& id : adds) whole = whole && read.Lookup(id) != nullptr;
    if (!whole) {
      reason = "die Einträge des anderen Programms können hier nicht gelesen werden";
      return false;
    }
    for (const std::string& id : removes) book.DeletePerson(id);
    for (const std::string& id : adds) book.Put(read.Share(id));
    return true;
  };
  return holder;
}

}  // namespace

bool SaveBookFile(QWidget* parent, CPersonCollection& book, const std::string& who, std::string& failure) {
  failure.clear();
  const std::string file = book.GetFileName();
  if (book.IsFileUnread()) {
    // Nothing to merge with: the file is kept as a copy and replaced.
    if (book.Save("")) return true;
    failure = addressbook::BookSaveFailureText(book);
    return false;
  }
  std::string reason;
  hmqt::FileEntries base = Base(book);
  const hmqt::EntryFileWrite written =
      hmqt::WriteEntryFile(parent, BookKind(), file, true, Holder(book), base, who, reason);
  NoteBase(book, base);
  switch (written) {
    case hmqt::EntryFileWrite::Written:
    case hmqt::EntryFileWrite::Unchanged:
      return true;
    case hmqt::EntryFileWrite::Cancelled:
      return false;
    case hmqt::EntryFileWrite::NotMerged:
      zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, who + " - " + file + " changed by another program cannot be merged");
      failure = "Das Adressbuch wurde nicht gespeichert:\n\"" + file +
                "\"\n\nDie Datei wurde inzwischen von einem anderen Programm geändert und kann nicht mit den "
                "Änderungen hier zusammengeführt werden: " +
                reason + ". Sie wird nicht überschrieben.";
      return false;
    case hmqt::EntryFileWrite::NotWritten:
      break;
  }
  zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, who + " - problems saving " + file);
  failure = reason.empty() ? hmqt::SaveFailureText("Das Adressbuch", file)
                           : hmqt::SaveFailureText("Das Adressbuch", file, reason);
  return false;
}

std::string BookChangesText(CPersonCollection& book) {
  // A file not read whole tells nothing to compare with.
  if (book.IsFileUnread()) return {};
  std::string text;
  book.WriteText(text);
  hmqt::EntryFileContent now;
  if (!hmqt::ParseEntryFile(BookKind(), QByteArray(text.data(), static_cast<qsizetype>(text.size())), now))
    return {};
  const hmqt::FileEntries base = Base(book);
  std::vector<std::string> gone, come;
  hmqt::ChangedKeys(base, now.entries, gone, come);
  std::string added, changed, deleted;
  const auto list = [](std::string& names, const std::string& name) {
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
  };
  for (const std::string& id : come) {
    const auto before = base.find(id);
    list(before == base.end() ? added : changed,
         hmqt::EntryLabel(BookKind(), id, &now.entries.at(id), before == base.end() ? nullptr : &before->second));
  }
  for (const std::string& id : gone)
    if (now.entries.count(id) == 0) list(deleted, hmqt::EntryLabel(BookKind(), id, &base.at(id)));
  std::string said;
  for (const auto& [what, names] : {std::pair<const char*, const std::string&>{"neu", added},
                                    {"geändert", changed},
                                    {"gelöscht", deleted}})
    if (!names.empty()) said += (said.empty() ? "" : "; ") + std::string(what) + ": " + names;
  return said;
}

void TakeBookFileChanges(QWidget* parent, CPersonCollection& book, const std::string& who) {
  const std::string& file = book.GetFileName();
  if (file.empty() || book.IsFileUnread()) return;
  hmqt::FileEntries base = Base(book);
  if (!hmqt::EntryFileChanged(BookKind(), file, base)) return;
  std::string reason;
  bool exists = false;
  const hmqt::EntryMerge merged =
      hmqt::CatchUpEntryFile(parent, BookKind(), file, true, Holder(book), base, exists, who, reason);
  NoteBase(book, base);
  if (merged == hmqt::EntryMerge::Done || merged == hmqt::EntryMerge::Cancelled) return;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, who + " - " + file + " changed by another program cannot be taken");
  hmqt::ShowMessage(parent, Text(IDS_CAPTION).toStdString(),
                    "Die Änderungen eines anderen Programms an \"" + file + "\" können hier nicht übernommen werden: " +
                        reason + ".\n\nDie Liste zeigt den Stand dieses Programms; beim Speichern wird erneut "
                                 "zusammengeführt.",
                    QMessageBox::Warning);
}

}  // namespace kontakta
