#include "BookFile.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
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
    // The captions of the detail window's fields.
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
                  {"ADDRESSES", ""},
                  {"STREET", "Straße"},
                  {"CITY", "Ort"},
                  {"POSTALCODE", "PLZ"},
                  {"STATE", "Bundesland"},
                  {"COUNTRY", "Land"},
                  {"TELECOMMUNICATIONS", ""},
                  {"TELECOMMUNICATION", "Rufnummer"},
                  {"NUMBER", ""},
                  {"MAINTELECOMMUNICATION", "Hauptnummer"},
                  {"MAINADDRESS", "Hauptadresse"},
                  {"TYPE", "Art"},
                  {"PLACE", "Bereich"},
                  {"TIMESTAMP", "Datum"},
                  {"CONTACTS", "Kundenkontakte"},
                  {"CONTACT", "Kontakt"},
                  {"TEXT", "Gesprächsnotiz"}};
    // A number by its field in the detail window, the main address by its
    // fields alone, another address by its place.
    k.itemCaption = [](const std::string& tag,
                       const std::map<std::string, std::string>& texts) -> std::optional<std::string> {
      const auto text = [&](const char* child) {
        const auto at = texts.find(child);
        return at == texts.end() ? std::string() : at->second;
      };
      if (tag == "TELECOMMUNICATION") {
        const std::string type = text("TYPE"), place = text("PLACE");
        const std::string kind = type == std::to_string(ZEL_TK_FAX) ? "Fax" : "Telefon";
        if (place == std::to_string(addressbook::TK_PLACE_BUSINESS)) return kind + " gesch.";
        if (place == std::to_string(addressbook::TK_PLACE_MOBILE)) return kind + " mobil";
        if (place == std::to_string(addressbook::TK_PLACE_PRIVATE)) return kind + " priv.";
        if (place == std::to_string(addressbook::TK_PLACE_CAR)) return kind + " Auto";
        return kind;
      }
      if (tag == "ADDRESS") {
        const std::string main = text("MAINADDRESS");
        return main == "1" || main == "true" ? std::string() : std::string("weitere Adresse");
      }
      return std::nullopt;
    };
    return k;
  }();
  return kind;
}

hmqt::FileEntries Base(const CPersonCollection& book) { return hmqt::BaseEntries(BookKind(), book.GetBase()); }

// What the book's changes are told against and dropped back to: the
// file's entries as the book last read or wrote them; while the file could
// not be read whole, the persons the book read of it.
hmqt::FileEntries Reference(const CPersonCollection& book) {
  if (!book.IsFileUnread()) return Base(book);
  const std::string& text = book.GetReadText();
  hmqt::EntryFileContent read;
  if (!hmqt::ParseEntryFile(BookKind(), QByteArray(text.data(), static_cast<qsizetype>(text.size())), read)) return {};
  return std::move(read.entries);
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

// A book that could not read its file whole, whose file another program
// has since replaced by one that reads whole (its save kept the damaged
// file as a copy and wrote its book): that program's save is merged with
// as any other's, against what this book read of the damaged file, and
// never copied aside and replaced.
void TakeReplacedUnreadFile(CPersonCollection& book) {
  if (!book.IsFileUnread()) return;
  QByteArray bytes;
  if (hmqt::ReadEntryFileBytes(book.GetFileName(), bytes) != hmqt::EntryFileRead::Read) return;
  // Still the damaged file this book read.
  if (book.GetBase().Holds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) return;
  CPersonCollection probe;
  if (!probe.ReadText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) return;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO, "SaveBookFile - " + book.GetFileName() +
                                                         " could not be read before and was saved whole since: merged");
  book.TakeFileReadableAgain();
}

}  // namespace

bool SaveBookFile(QWidget* parent, CPersonCollection& book, const std::string& who, std::string& failure) {
  failure.clear();
  const std::string file = book.GetFileName();
  TakeReplacedUnreadFile(book);
  if (book.IsFileUnread()) {
    // Nothing to merge with: the file is kept as a copy and replaced.
    if (book.Save("")) return true;
    failure = addressbook::BookSaveFailureText(book);
    return false;
  }
  std::string reason;
  const hmqt::EntryFileWrite written =
      hmqt::WriteEntryFile(parent, BookKind(), file, true, Holder(book), book.GetBase(), who, reason);
  if (written == hmqt::EntryFileWrite::Written || written == hmqt::EntryFileWrite::Unchanged) return true;
  if (written == hmqt::EntryFileWrite::Cancelled) return false;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, who + " - " + file + " not saved: " + reason);
  failure = hmqt::EntryFileWriteText("Das Adressbuch wurde nicht gespeichert", "Das Adressbuch", file, written, reason,
                                     std::string());
  return false;
}

std::string BookReadProblem(const CPersonCollection& book) {
  if (!book.IsFileUnread()) return {};
  if (book.GetReadProblem() != zel::SharedFileRead::Read)
    return hmqt::SharedFileReadReason(book.GetReadProblem(), book.GetReadError());
  std::string reason = hmqt::XmlTextProblem(book.GetFileBase(), "PERSONS");
  if (reason.empty()) reason = hmqt::LastXmlReadFailureReason(book.GetFileName());
  return reason.empty() ? std::string("die Datei ist beschädigt") : reason;
}

std::string BookChangesText(CPersonCollection& book) {
  std::string text;
  book.WriteText(text);
  hmqt::EntryFileContent now;
  if (!hmqt::ParseEntryFile(BookKind(), QByteArray(text.data(), static_cast<qsizetype>(text.size())), now))
    return {};
  const hmqt::FileEntries base = Reference(book);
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

void DropBookChanges(CPersonCollection& book) {
  std::string text;
  hmqt::EntryFileContent now;
  if (!book.WriteText(text) ||
      !hmqt::ParseEntryFile(BookKind(), QByteArray(text.data(), static_cast<qsizetype>(text.size())), now))
    return;
  std::string reason;
  if (!Holder(book).apply(now, Reference(book), reason))
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "DropBookChanges - " + book.GetFileName() + ": " + reason);
}

void TakeBookFileChanges(QWidget* parent, CPersonCollection& book, const std::string& who) {
  const std::string& file = book.GetFileName();
  if (file.empty()) return;
  TakeReplacedUnreadFile(book);
  if (book.IsFileUnread()) return;
  if (!hmqt::EntryFileChanged(BookKind(), file, book.GetBase())) return;
  std::string reason;
  bool exists = false;
  const hmqt::EntryMerge merged =
      hmqt::CatchUpEntryFile(parent, BookKind(), file, true, Holder(book), book.GetBase(), exists, who, reason);
  if (merged == hmqt::EntryMerge::Done || merged == hmqt::EntryMerge::Cancelled) return;
  zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, who + " - " + file + " changed on disk cannot be taken: " + reason);
  hmqt::ShowMessage(parent, Text(IDS_CAPTION).toStdString(), hmqt::EntryFileCatchUpText(BookKind(), file, merged, reason),
                    QMessageBox::Warning);
}

}  // namespace kontakta
