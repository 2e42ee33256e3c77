/*
 * Copies a contact source's items into address book persons. Import opens the source, builds a
 * person per contact in a separate collection through SetAttributes, then swaps that collection
 * into the book and reports the outcome by colour and text. An item that is no contact or cannot
 * be stored is skipped with a reason and the run goes on; a source that does not open ends the
 * import.
 */
#include "CContactImport.h"

#include <cstdio>
#include <filesystem>

#include "corelet/CMonitor.h"

namespace postelle {

using namespace addressbook;

namespace {

struct NumberSlot {
  const char* property;
  int type, place;
};
// Each property name is both the key read from the item and the argument given to
// NewTelecommunication, so renaming one changes both.
constexpr NumberSlot kNumbers[] = {
    {"HomeTelephoneNumber", ZEL_TK_PHONE, TK_PLACE_PRIVATE},
    {"Home2TelephoneNumber", ZEL_TK_PHONE, TK_PLACE_PRIVATE},
    {"BusinessTelephoneNumber", ZEL_TK_PHONE, TK_PLACE_BUSINESS},
    {"Business2TelephoneNumber", ZEL_TK_PHONE, TK_PLACE_BUSINESS},
    {"HomeFaxNumber", ZEL_TK_FAX, TK_PLACE_PRIVATE},
    {"BusinessFaxNumber", ZEL_TK_FAX, TK_PLACE_BUSINESS},
    {"CarTelephoneNumber", ZEL_TK_PHONE, TK_PLACE_CAR},
    {"MobileTelephoneNumber", ZEL_TK_PHONE, TK_PLACE_MOBILE},
};

void Red(IImportStatus& status, const char* text, const std::string& log) {
  status.SetBkColor(255, 0, 0);
  status.SetText(text);
  zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, log);
}

}  // namespace

bool CContactImport::SetAttributes(CPerson& person, const CContactItem& item) {
  person.SetName(item.Get("FileAs"));
  person.SetAddress(item.Get("Title"));
  person.SetFirstName(item.Get("FirstName"));
  person.SetLastName(item.Get("LastName"));
  person.SetMiddleName(item.Get("MiddleName"));
  person.SetNickName(item.Get("NickName"));
  person.SetEMail(item.Get("Email1Address"));
  person.SetCompany(item.Get("CompanyName"));
  person.SetJobTitle(item.Get("JobTitle"));
  person.SetDepartment(item.Get("Department"));
  person.SetOfficeLocation(item.Get("OfficeLocation"));
  person.SetNotes(item.Get("Body"));

  // A number equal to this text becomes a main entry. Empty numbers are passed over first, so an
  // empty primary matches none.
  const std::string& primary = item.Get("PrimaryTelephoneNumber");
  CTelecommunicationCollection& numbers = *person.GetTelecommunications();
  for (const NumberSlot& slot : kNumbers) {
    const std::string& number = item.Get(slot.property);
    if (number.empty()) continue;
    CTelecommunication* t = numbers.NewTelecommunication(slot.property);
    if (!t) return false;
    t->SetNumber(number);
    t->SetType(slot.type);
    t->SetPlace(slot.place);
    t->SetMainTC(number == primary);
  }
  CAddressCollection& addresses = *person.GetAddresses();
  // The bare kind decides whether the address is made at all; its parts are read under joined
  // names, such as HomeAddress + City = HomeAddressCity.
  for (const auto& [kind, place] : {std::pair<std::string, int>{"HomeAddress", ADDRESS_PLACE_PRIVATE},
                                    std::pair<std::string, int>{"BusinessAddress", ADDRESS_PLACE_BUSINESS}}) {
    if (item.Get(kind).empty()) continue;
    CAddress* a = addresses.NewAddress(kind);
    if (!a) return false;
    a->SetPlace(place);
    a->SetStreet(item.Get(kind + "Street"));
    a->SetCity(item.Get(kind + "City"));
    a->SetPostalCode(item.Get(kind + "PostalCode"));
    a->SetState(item.Get(kind + "State"));
    a->SetCountry(item.Get(kind + "Country"));
  }
  if (!addresses.FindMain() && addresses.GetCount() > 0) addresses.GetItem(0)->SetMainAddress(true);
  // Phones and faxes get their main entry separately: if the primary number is the mobile one, a
  // fax number still has no main of its type, so the first fax found is marked.
  for (int type : {ZEL_TK_PHONE, ZEL_TK_FAX}) {
    if (numbers.FindMain(type)) continue;
    if (CTelecommunication* first = numbers.FindFirst([type](const CTelecommunication& t) { return t.GetType() == type; }))
      first->SetMainTC(true);
  }
  return true;
}

bool CContactImport::Import(CPersonCollection& book, IContactsSource& source, const std::string& location,
                            IImportProgress& progress, IImportStatus& status, std::string* problem,
                            std::string* notTaken) {
  // Done before Open, so the book has been given the new location even when the import then fails.
  book.SetFolderId(location);
  status.SetBkColor(125, 158, 192);
  status.SetText("Verbinde mit Kontaktdatei");
  std::string reason;
  if (!source.Open(location, reason)) {
    Red(status, "Fehler bei Verbindungsaufbau mit Kontaktdatei",
        "CPersonCollection::Import - Unable to open Kontaktdatei: " + reason);
    if (problem) *problem = reason;
    return false;
  }
  const auto& items = source.Items();
  const int n = static_cast<int>(items.size());
  progress.SetRange(0, n + 3);
  status.SetText("Aktualisiere Adressdaten");
  CPersonCollection fresh;
  // Each card not taken, by its name (else its file) and why.
  std::string skipped;
  // Each entry starts with its own line break, so the list can directly follow the summary
  // sentence.
  const auto skip = [&skipped](const CContactItem& item, const std::string& why) {
    const std::string& name = item.Get("FileAs");
    skipped += "\n" + (name.empty() ? "eine Karte ohne Namen in \"" +
                                         std::filesystem::path(item.file).filename().string() + "\""
                                   : "\"" + name + "\"") +
               ": " + why;
  };
  for (int i = 1; i <= n; ++i) {
    progress.SetPos(i);
    const CContactItem& item = items[static_cast<std::size_t>(i - 1)];
    if (!item.isContact) {
      skip(item, item.skipReason.empty() ? "keine Person" : item.skipReason);
      continue;
    }
    CPerson* person = fresh.NewPerson(item.entryId);
    if (!person || !SetAttributes(*person, item)) {
      // SetAttributes can stop halfway, after some numbers were added; deleting the person keeps
      // partial entries out of the book and out of the count below.
      if (person) fresh.DeletePerson(item.entryId);
      skip(item, "konnte nicht ins Adressbuch übernommen werden");
    }
  }
  status.SetText("Trenne Verbindung zu Kontaktdatei");
  for (int step = 2; step <= 5; ++step) progress.SetPos(n + step);
  book.SwapItems(fresh);
  // The book now holds the new list, so its count is what was taken. With 10 items, one a group
  // and one that failed, 8 < 10 gives the warning; with no items 0 < 0 is false and success is
  // shown.
  if (book.GetCount() < n) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Achtung: Von %d Kontakten konnten nur %d erfolgreich aktualisiert werden.", n,
                  static_cast<int>(book.GetCount()));
    status.SetBkColor(255, 104, 32);
    const std::string whole = text + std::string(" Nicht übernommen:") + skipped;
    status.SetText(whole);
    if (notTaken) *notTaken = whole;
  } else {
    status.SetBkColor(0, 255, 0);
    status.SetText("Die Aktualisierung wurde erfolgreich abgeschlossen.");
  }
  return true;
}

}  // namespace postelle
