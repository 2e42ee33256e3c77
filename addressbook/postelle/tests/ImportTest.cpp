// The import of a contacts source into the book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CContactImport.h"
#include "CVCardReader.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

using namespace addressbook;
using postelle::CContactImport;
using postelle::CVCardSource;

namespace {

std::string FixturePath(const std::string& name) { return std::string(POSTELLE_FIXTURES) + "/" + name; }

struct Recorder : postelle::IImportProgress, postelle::IImportStatus {
  int lower = -1, upper = -1, lastPos = -1, positions = 0;
  int r = -1, g = -1, b = -1;
  std::vector<std::string> texts;
  void SetRange(int lo, int up) override { lower = lo, upper = up; }
  void SetPos(int p) override { lastPos = p, ++positions; }
  void SetBkColor(int red, int green, int blue) override { r = red, g = green, b = blue; }
  void SetText(const std::string& text) override { texts.push_back(text); }
};

bool Import(CPersonCollection& book, const std::string& fixture, Recorder& rec) {
  CVCardSource source;
  return CContactImport::Import(book, source, FixturePath(fixture), rec, rec);
}

// The first person of the book with that name, null when there is none.
CPerson* Named(CPersonCollection& book, const std::string& name) {
  for (long i = 0; i < book.GetCount(); ++i)
    if (book.GetItem(i)->GetName() == name) return book.GetItem(i);
  return nullptr;
}

}  // namespace

TEST(ContactImport, TenContactsAndTwoGroupsEndInOrange) {
  CPersonCollection book;
  Recorder rec;
  ASSERT_TRUE(Import(book, "twelve_items.vcf", rec));
  EXPECT_EQ(book.GetCount(), 10);
  EXPECT_EQ(rec.texts.front(), "Verbinde mit Kontaktdatei");
  EXPECT_EQ(rec.texts.back(), "Achtung: Von 12 Kontakten konnten nur 10 erfolgreich aktualisiert werden. Nicht übernommen:\n"
            "\"Bauherren\": Gruppe, keine Person\n\"Planer\": Gruppe, keine Person");
  EXPECT_EQ(std::vector<int>({rec.r, rec.g, rec.b}), std::vector<int>({255, 104, 32}));
  EXPECT_EQ(rec.upper, 15);
  EXPECT_EQ(rec.lastPos, 17);
  EXPECT_EQ(book.GetFolderId(), FixturePath("twelve_items.vcf"));
}

TEST(ContactImport, FolderSucceedsInGreen) {
  CPersonCollection book;
  Recorder rec;
  ASSERT_TRUE(Import(book, "folder", rec));
  EXPECT_EQ(book.GetCount(), 3);
  EXPECT_EQ(rec.texts.back(), "Die Aktualisierung wurde erfolgreich abgeschlossen.");
  EXPECT_EQ(std::vector<int>({rec.r, rec.g, rec.b}), std::vector<int>({0, 255, 0}));
}

TEST(ContactImport, MainEntriesSalutationAndAddresses) {
  CPersonCollection book;
  Recorder rec;
  ASSERT_TRUE(Import(book, "folder", rec));
  ASSERT_EQ(book.GetCount(), 3);
  // The preferred number is the main phone; the first fax is the main fax.
  CPerson* weber = book.Lookup("urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1");
  ASSERT_NE(weber, nullptr);
  EXPECT_EQ(weber->GetAddress(), "Dr.");
  EXPECT_EQ(weber->GetTelecommunications()->FindMain(ZEL_TK_PHONE)->GetId(), "BusinessTelephoneNumber");
  EXPECT_EQ(weber->GetTelecommunications()->FindMain(ZEL_TK_FAX)->GetId(), "BusinessFaxNumber");
  EXPECT_FALSE(weber->GetTelecommunications()->Lookup("HomeTelephoneNumber")->GetMainTC());
  CAddress* work = weber->GetAddresses()->FindMain();
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->GetId(), "BusinessAddress");
  EXPECT_EQ(work->GetPlace(), ADDRESS_PLACE_BUSINESS);
  EXPECT_EQ(weber->GetAddresses()->GetCount(), 1);

  // Without a preferred number the first phone of the card is main; an
  // empty prefix empties the salutation.
  CPerson* schmidt = Named(book, "Peter Schmidt");
  ASSERT_NE(schmidt, nullptr);
  EXPECT_EQ(schmidt->GetAddress(), "");
  EXPECT_EQ(schmidt->GetNotes(), "Erster Teil der Notiz; mit Semikolon, Komma und Fortsetzung");
  EXPECT_EQ(schmidt->GetTelecommunications()->GetCount(), 3);
  EXPECT_EQ(schmidt->GetTelecommunications()->FindMain(ZEL_TK_PHONE)->GetId(), "HomeTelephoneNumber");
  EXPECT_EQ(schmidt->GetTelecommunications()->FindMain(ZEL_TK_FAX)->GetId(), "HomeFaxNumber");
  EXPECT_EQ(schmidt->GetTelecommunications()->Lookup("MobileTelephoneNumber")->GetPlace(), TK_PLACE_MOBILE);
  EXPECT_EQ(schmidt->GetAddresses()->FindMain()->GetId(), "HomeAddress");
}

// A card with only a company becomes a person named by the company with its
// number and address; an empty card makes no person and is counted among
// those not taken.
TEST(ContactImport, ACompanyCardIsFiledByItsCompanyAndAnEmptyCardIsCountedAsSkipped) {
  CPersonCollection book;
  Recorder rec;
  ASSERT_TRUE(Import(book, "company_and_empty.vcf", rec));
  ASSERT_EQ(book.GetCount(), 2);
  EXPECT_EQ(rec.texts.back(),
            "Achtung: Von 3 Kontakten konnten nur 2 erfolgreich aktualisiert werden. Nicht übernommen:\n"
            "eine Karte ohne Namen in \"company_and_empty.vcf\": leere Karte (ohne Namen, Firma, Titel, Adresse, "
            "Nummer oder E-Mail)");
  EXPECT_EQ(std::vector<int>({rec.r, rec.g, rec.b}), std::vector<int>({255, 104, 32}));
  CPerson* company = Named(book, "Kalkwerk Süd GmbH");
  ASSERT_NE(company, nullptr);
  EXPECT_EQ(company->GetCompany(), "Kalkwerk Süd GmbH");
  EXPECT_EQ(company->GetLastName(), "");
  ASSERT_NE(company->GetTelecommunications()->FindMain(ZEL_TK_PHONE), nullptr);
  EXPECT_EQ(company->GetTelecommunications()->FindMain(ZEL_TK_PHONE)->GetNumber(), "0711 55 66");
  ASSERT_NE(company->GetAddresses()->FindMain(), nullptr);
  EXPECT_EQ(company->GetAddresses()->FindMain()->GetCity(), "Ulm");
}

TEST(ContactImport, IdsEqualAcrossTwoImports) {
  CPersonCollection first, second;
  Recorder rec;
  ASSERT_TRUE(Import(first, "twelve_items.vcf", rec));
  ASSERT_TRUE(Import(second, "twelve_items.vcf", rec));
  ASSERT_EQ(first.GetCount(), second.GetCount());
  for (long i = 0; i < first.GetCount(); ++i) EXPECT_EQ(first.GetItem(i)->GetId(), second.GetItem(i)->GetId());
}

TEST(ContactImport, UnreadableSourceTurnsRedLogsAndKeepsThePersons) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\PostelleImportTest", "PostelleImportTest");

  CPersonCollection book;
  book.NewPerson("kept")->SetName("Kept");
  Recorder rec;
  EXPECT_FALSE(Import(book, "missing.vcf", rec));
  EXPECT_EQ(book.GetCount(), 1);
  EXPECT_NE(book.Lookup("kept"), nullptr);
  EXPECT_EQ(rec.texts.back(), "Fehler bei Verbindungsaufbau mit Kontaktdatei");
  EXPECT_EQ(std::vector<int>({rec.r, rec.g, rec.b}), std::vector<int>({255, 0, 0}));
  EXPECT_EQ(log.Lines(), (std::vector<testsupport::LogLine>{{zel::LEVEL_ERROR,
                                                            "CPersonCollection::Import - Unable to open Kontaktdatei: "
                                                            "Die Kontaktdatei \"" + FixturePath("missing.vcf") +
                                                                "\" gibt es nicht."}}));
}

// A card with only a title is listed by it; NOTE reaches the person's notes
// ("Bemerkungen"); the cards not taken are named with why, in the status
// line and for the message after the update.
TEST(ContactImport, ATitleCardIsListedByItsTitleTheNoteIsKeptAndSkippedCardsAreNamed) {
  struct Case {
    const char* fixture;
    long persons;
    std::string notTaken;
  };
  const Case cases[] = {
      {"title_and_note.vcf", 2,
       "Achtung: Von 3 Kontakten konnten nur 2 erfolgreich aktualisiert werden. Nicht übernommen:\n"
       "eine Karte ohne Namen in \"title_and_note.vcf\": leere Karte (ohne Namen, Firma, Titel, Adresse, Nummer "
       "oder E-Mail)"},
      {"twelve_items.vcf", 10,
       "Achtung: Von 12 Kontakten konnten nur 10 erfolgreich aktualisiert werden. Nicht übernommen:\n"
       "\"Bauherren\": Gruppe, keine Person\n\"Planer\": Gruppe, keine Person"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    CPersonCollection book;
    Recorder rec;
    CVCardSource source;
    std::string problem, notTaken;
    ASSERT_TRUE(CContactImport::Import(book, source, FixturePath(c.fixture), rec, rec, &problem, &notTaken));
    EXPECT_EQ(book.GetCount(), c.persons);
    EXPECT_EQ(notTaken, c.notTaken);
    EXPECT_EQ(rec.texts.back(), c.notTaken);
  }
  CPersonCollection book;
  Recorder rec;
  ASSERT_TRUE(Import(book, "title_and_note.vcf", rec));
  CPerson* title = Named(book, "Bauleitung");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetJobTitle(), "Bauleitung");
  CPerson* ott = Named(book, "Sabine Ott");
  ASSERT_NE(ott, nullptr);
  EXPECT_EQ(ott->GetNotes(), "Termine nur vormittags, bitte\nanrufen.");
}

// A file of four cards cut off in the second: the first card is taken, the
// cut one is not (a value in it may be cut too), and the status and the
// message after the update name the file, where it ends and that what stood
// after it is missing. Before, the cut card was taken as if whole and the
// update reported success with two contacts.
TEST(ContactImport, AFileEndingInsideACardIsToldAndKeepsTheWholeCards) {
  std::string four;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    four += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:team-" + n + "\r\nFN:Kontakt " + n + "\r\nN:Kontakt;Nummer " + n +
            ";;;\r\nTEL;TYPE=WORK,VOICE:040 100" + n + "\r\nEND:VCARD\r\n";
  }
  const struct Case {
    const char* name;
    std::string after;  // the text the file ends with
    const char* card;   // how the cut card is named
    int line;           // the last line of the file
  } cases[] = {
      {"in a number", "TEL;TYPE=WORK,VOICE:040 10", "\"Kontakt 2\"", 13},
      {"after a whole line", "FN:Kontakt 2\r\n", "\"Kontakt 2\"", 11},
      {"after its BEGIN", "BEGIN:VCARD\r\n", "eine Karte ohne Namen in \"cut.vcf\"", 8},
  };
  const std::string file = testsupport::CurrentTestDir() + "/cut.vcf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t second = four.find("BEGIN:VCARD", 1);
    const std::size_t end = four.find(c.after, second) + c.after.size();
    ASSERT_TRUE(testsupport::WriteFile(file, four.substr(0, end)));
    CPersonCollection book;
    Recorder rec;
    CVCardSource source;
    std::string problem, notTaken;
    ASSERT_TRUE(CContactImport::Import(book, source, file, rec, rec, &problem, &notTaken));
    ASSERT_EQ(book.GetCount(), 1);
    EXPECT_EQ(book.GetItem(0)->GetName(), "Kontakt 1");
    const std::string told = "Achtung: Von 2 Kontakten konnten nur 1 erfolgreich aktualisiert werden. Nicht übernommen:\n" +
                             std::string(c.card) + ": die Kontaktdatei \"" + file + "\" endet nach Zeile " +
                             std::to_string(c.line) +
                             " mitten in dieser Karte (begonnen in Zeile 8, ohne \"END:VCARD\"); die unvollständige "
                             "Karte wird nicht übernommen, und was in der Datei danach stand, fehlt";
    EXPECT_EQ(notTaken, told);
    EXPECT_EQ(rec.texts.back(), told);
    EXPECT_EQ(std::vector<int>({rec.r, rec.g, rec.b}), std::vector<int>({255, 104, 32}));
  }
}
