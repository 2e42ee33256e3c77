// The person detail frame and its pages over one person: automatic naming,
// the refusal of an empty name, cancelling with and without changes, the
// contact notes' list and the contact-note dialog.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CAddressManager.h"
#include "CContactDataDlg.h"
#include "CDetailBaseDlg.h"
#include "CDetailContactDlg.h"
#include "CPersonCollection.h"
#include "CPersonDetailDlg.h"
#include "HelpRecorder.h"
#include "WindowScript.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"

using namespace addressbook;
using namespace kontaktatest;
using kontakta::CContactDataDlg;
using kontakta::CDetailContactDlg;
using kontakta::CPersonDetailDlg;

namespace {

// Each test loads its own in-memory copy of the one-person fixture, so changes in one test do not
// reach the next. The pointer from Erika() belongs to the collection, so the tests declare the
// Book before the frame that works on that person. A failed load is reported but does not stop the
// test.
struct Book {
  CPersonCollection book;
  Book() { EXPECT_TRUE(book.Load(std::string(KONTAKTA_FIXTURES) + "/one_person.cfg")); }
  CPerson* Erika() { return book.Lookup("P-1"); }
};

// Goes through focus and single key clicks, so the fields react as they do to a user. The text is
// added to what the field holds and replaces nothing: "Neue Firma" typed into "Bau & Partner"
// gives "Bau & PartnerNeue Firma".
void Type(QWidget* w, const char* text) {
  w->setFocus();
  QTest::keyClicks(w, QString::fromUtf8(text));
}

// Fields are addressed by control id. The tests below tie 203 to the person's name, 204 and 202 to
// its parts before and after the comma, 205 to the company, 212 to 215 to the telephone and fax
// numbers, 216 to the street and 219 to the state.
QLineEdit* Edit(CPersonDetailDlg& f, int id) { return f.BasePage()->Edit(id); }

TEST(ShortText, IsTheFirstLineAndDotsWhenTheNoteHasMore) {
  // Each pair is a note's text and what the list shows. The line break is cut off whole, carriage
  // return included. An empty first line with text after it still gets the dots, while an empty
  // note gets none.
  const std::pair<const char*, const char*> cases[] = {
      {"Angebot besprochen", "Angebot besprochen"},
      {"Erste Zeile\r\nZweite Zeile", "Erste Zeile ..."},
      {"\nNur danach", " ..."},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(CDetailContactDlg::ShortText(text), shown) << text;
}

TEST_F(Registered, AutomaticNamingFollowsTheNamesUntilTheUserTypesAName) {
  CPerson person;
  // This name marks an entry not yet named: the title shows it, but the name field starts empty
  // and automatic naming is on. For Erika, who has a real name, it is off.
  person.SetName("Neuer Eintrag");
  CPersonDetailDlg frame(&person, nullptr);
  Settle(frame);
  EXPECT_EQ(frame.windowTitle(), "Neuer Eintrag");
  EXPECT_EQ(Edit(frame, 203)->text(), "");
  EXPECT_TRUE(frame.BasePage()->AutomaticNaming());
  // The last name alone gives "Weber" without a comma; the first name then makes it "Weber, Jan".
  Type(Edit(frame, 204), "Weber");
  EXPECT_EQ(Edit(frame, 203)->text(), "Weber");
  Type(Edit(frame, 202), "Jan");
  EXPECT_EQ(Edit(frame, 203)->text(), "Weber, Jan");
  EXPECT_EQ(frame.windowTitle(), "Weber, Jan");
  // One character typed into the name field itself ends automatic naming. The "a" typed next
  // changes the first name to "Jana", yet the name and the title stay "Weber, Jan!".
  Type(Edit(frame, 203), "!");
  EXPECT_FALSE(frame.BasePage()->AutomaticNaming());
  Type(Edit(frame, 202), "a");
  EXPECT_EQ(Edit(frame, 203)->text(), "Weber, Jan!");
  EXPECT_EQ(frame.windowTitle(), "Weber, Jan!");

  // An existing person's name stays whatever the names become.
  Book b;
  CPersonDetailDlg existing(b.Erika(), nullptr);
  Settle(existing);
  EXPECT_FALSE(existing.BasePage()->AutomaticNaming());
  Type(Edit(existing, 202), "x");
  EXPECT_EQ(Edit(existing, 203)->text(), "Mustermann, Erika");
}

TEST_F(Registered, AnEmptyNameIsRefusedOnTheBaseTabAndNothingIsStored) {
  Book b;
  Script s;
  CPersonDetailDlg frame(b.Erika(), nullptr);
  Settle(frame);
  Edit(frame, 203)->clear();
  Type(Edit(frame, 205), "Neue Firma");
  // Leaving the base tab first gives the later check its meaning: tab 0 can be current again only
  // because the refusal switched back to it.
  frame.Tabs()->SelectTab(1);
  // The frame's buttons are found by object name: "1" is OK, "2" cancels and "9" asks for help.
  QTest::mouseClick(frame.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Für jede Person muß ein Name angegeben werden."}));
  EXPECT_EQ(frame.Tabs()->GetCurSel(), 0);
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.result(), 0);
  // The refusal must come before any page is stored. The typed company therefore stays in its
  // field, ready for another try, while the person keeps the old one.
  EXPECT_EQ(b.Erika()->GetCompany(), "Bau & Partner");
  EXPECT_EQ(Edit(frame, 205)->text(), "Bau & PartnerNeue Firma");
}

// Cancel: at once without changes; with changes only after Yes.
TEST_F(Registered, CancelAsksOnlyWhenThePagesHoldChanges) {
  Book b;
  Script s;
  {
    CPersonDetailDlg frame(b.Erika(), nullptr);
    Settle(frame);
    EXPECT_FALSE(frame.IsModified());
    QTest::keyClick(&frame, Qt::Key_Escape);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(s.questions.empty());
  }
  // The answers are used in order: No for the click on the cancel button, which keeps the frame
  // open, then Yes for Escape, which closes it. Both ways out have to ask, hence two questions.
  s.answers = {QMessageBox::No, QMessageBox::Yes};
  CPersonDetailDlg frame(b.Erika(), nullptr);
  Settle(frame);
  Type(Edit(frame, 218), "-Deutz");
  EXPECT_TRUE(frame.IsModified());
  QTest::mouseClick(frame.findChild<QPushButton*>("2"), Qt::LeftButton);
  EXPECT_TRUE(frame.isVisible());
  QTest::keyClick(&frame, Qt::Key_Escape);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(s.questions.size(), 2u);
  EXPECT_EQ(b.Erika()->GetAddresses()->FindMain()->GetCity(), "Köln");
}

// A value typed into a field whose record the person lacks gets the record
// it needs (this test pinned the drop before: "no business phone:
// dropped"), for a person read from a file and for one made by the
// automation as the main program makes its first contact; the book's file
// holds it after a save.
TEST_F(Registered, OkMakesTheRecordATypedValueNeeds) {
  const std::string folder = testsupport::CurrentTestDir();
  // Erika comes with two numbers, and her private phone is the main phone. A business or mobile
  // phone added to her is therefore her third number and not a main one, while typing into the
  // private field extends the existing number and leaves the count at 2. For a new person the
  // first number of a type becomes its main one.
  const struct Case {
    const char* person;  // "P-1": Erika, read from a file; "": a new person
    int field;
    const char* typed;
    int type, place;  // the number's record (type 0: the main address)
    bool main;        // the number is its type's main one
    int numbers;      // the person's numbers afterwards
  } cases[] = {
      {"P-1", 212, "0221 9", ZEL_TK_PHONE, TK_PLACE_BUSINESS, false, 3},
      {"P-1", 213, "0171 5", ZEL_TK_PHONE, TK_PLACE_MOBILE, false, 3},
      {"P-1", 215, "0", ZEL_TK_PHONE, TK_PLACE_PRIVATE, true, 2},  // the private phone exists
      {"", 212, "0221 9", ZEL_TK_PHONE, TK_PLACE_BUSINESS, true, 1},
      {"", 213, "0171 5", ZEL_TK_PHONE, TK_PLACE_MOBILE, true, 1},
      {"", 214, "0221 8", ZEL_TK_FAX, TK_PLACE_BUSINESS, true, 1},
      {"", 215, "0228 7", ZEL_TK_PHONE, TK_PLACE_PRIVATE, true, 1},
      {"", 216, "Ring 2", 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.person) + " " + std::to_string(c.field));
    Book b;
    CPerson* person = *c.person ? b.book.Lookup(c.person) : b.book.NewPerson("P-2");
    ASSERT_NE(person, nullptr);
    // The new person needs a name here, because OK refuses an empty one and the frame would not
    // end with 1.
    if (!*c.person) {
      person->SetName("Mustermann, Max");
      person->SetFirstName("Max");
      person->SetLastName("Mustermann");
    }
    // The old number is copied before the frame changes the record. Typing appends, so the
    // expected value is the old number followed by the typed text, or the typed text alone where
    // there was no record.
    const CTelecommunication* had = c.type ? person->GetTelecommunications()->Find(c.type, c.place) : nullptr;
    const std::string before = had ? had->GetNumber() : std::string();
    {
      CPersonDetailDlg frame(person, nullptr);
      Settle(frame);
      Type(Edit(frame, c.field), c.typed);
      QTest::mouseClick(frame.findChild<QPushButton*>("1"), Qt::LeftButton);
      EXPECT_EQ(frame.result(), 1);
    }
    const std::string file = folder + "/book.cfg";
    ASSERT_TRUE(b.book.Save(file));
    // Reading the file into a second collection shows that the new record was written and does not
    // exist only in memory.
    CPersonCollection read;
    ASSERT_TRUE(read.Load(file));
    const CPerson* p = read.Lookup(*c.person ? c.person : "P-2");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTelecommunications()->GetCount(), c.numbers);
    if (c.type == 0) {
      const CAddress* address = p->GetAddresses()->FindMain();
      ASSERT_NE(address, nullptr);
      EXPECT_EQ(address->GetStreet(), c.typed);
      // The address made for a typed street is a business address and at once the main one.
      EXPECT_EQ(address->GetPlace(), ADDRESS_PLACE_BUSINESS);
      continue;
    }
    const CTelecommunication* number = p->GetTelecommunications()->Find(c.type, c.place);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetNumber(), before + c.typed);
    EXPECT_EQ(number->GetMainTC(), c.main);
    // The card shows it again.
    CPerson* again = b.book.Lookup(*c.person ? c.person : "P-2");
    CPersonDetailDlg frame(again, nullptr);
    Settle(frame);
    EXPECT_EQ(Edit(frame, c.field)->text().toStdString(), before + c.typed);
  }
  // The other fields of a read person are stored as before, and a field
  // left empty makes no record.
  Book b;
  CPersonDetailDlg frame(b.Erika(), nullptr);
  Settle(frame);
  frame.BasePage()->Salutation()->setEditText("Frau Dr.");
  Type(Edit(frame, 219), "NRW");
  QTest::mouseClick(frame.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(frame.result(), 1);
  const CPerson* p = b.Erika();
  // GetAddress holds the salutation; the postal addresses are in GetAddresses.
  EXPECT_EQ(p->GetAddress(), "Frau Dr.");
  EXPECT_EQ(p->GetTelecommunications()->GetCount(), 2);
  EXPECT_EQ(p->GetAddresses()->GetCount(), 1);
  EXPECT_EQ(p->GetAddresses()->FindMain()->GetState(), "NRW");
}

TEST_F(Registered, ContactNotesAreListedShortAndANewNoteIsStoredOnOk) {
  Book b;
  CContact* second = b.Erika()->GetContacts()->NewContact("C-2");
  second->SetText("Erste Zeile\r\nZweite Zeile");
  second->SetType(0);
  second->SetTimestamp(zel::CDateTime(2004, 1, 2, 9, 30));
  Script s;
  CPersonDetailDlg frame(b.Erika(), nullptr);
  Settle(frame);
  frame.Tabs()->SelectTab(1);
  Settle(frame);
  CDetailContactDlg& page = *frame.ContactPage();
  ASSERT_EQ(page.List().GetRowCount(), 2);
  // Sorted by date: the note of 1 January first.
  EXPECT_EQ(kontakta::CTabulo::TextValue(page.List().GetRow(0).get(), 2), "Angebot <Dach> besprochen");
  EXPECT_EQ(kontakta::CTabulo::TextValue(page.List().GetRow(0).get(), 1), "Fax");
  EXPECT_EQ(kontakta::CTabulo::TextValue(page.List().GetRow(1).get(), 2), "Erste Zeile ...");
  EXPECT_EQ(kontakta::CTabulo::TextValue(page.List().GetRow(1).get(), 1), "Direktkontakt");
  Screenshot(frame, "kontakta-detail-contacts");

  // The step has to be queued before the key is sent: the note's dialog opens and closes within
  // that key click, and the step operates it meanwhile.
  s.steps.push_back([](QDialog& d) {
    auto& note = dynamic_cast<CContactDataDlg&>(d);
    EXPECT_EQ(note.windowTitle(), "Kontaktdaten");
    EXPECT_EQ(note.KindBox()->currentText(), "Direktkontakt");
    EXPECT_EQ(note.DatePicker()->date(), QDate::currentDate());
    EXPECT_EQ(note.TextEdit()->toPlainText(), "");
    // The index in the kind box is the stored type: 1 here is read back from GetType below, as
    // type 0 was shown as "Direktkontakt".
    note.KindBox()->setCurrentIndex(1);
    note.DatePicker()->setDate(QDate(2005, 3, 4));
    Type(note.TextEdit(), "Rueckruf");
    Screenshot(note, "kontakta-contact-data");
    QTest::mouseClick(note.findChild<QPushButton*>("1"), Qt::LeftButton);
  });
  QWidget* grid = Grid(page.List().Host());
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);  // the list's New command
  ASSERT_EQ(page.List().GetRowCount(), 3);
  EXPECT_TRUE(frame.IsModified());
  // The note's own OK only brought the row into the list and marked the frame as changed; the
  // person's notes are checked after the frame's OK.
  QTest::mouseClick(frame.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(frame.result(), 1);
  CContactCollection& notes = *b.Erika()->GetContacts();
  ASSERT_EQ(notes.GetCount(), 3);
  // Found by its text, since the test does not choose the new note's id.
  const CContact* added = notes.FindFirst([](const CContact& c) { return c.GetText() == "Rueckruf"; });
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetType(), 1);
  EXPECT_EQ(added->GetTimestamp().GetYear(), 2005);
  // The two-line note keeps its whole text.
  EXPECT_EQ(notes.Lookup("C-2")->GetText(), "Erste Zeile\r\nZweite Zeile");
}

TEST_F(Registered, ANoteAddedAndDeletedLeavesNoTraceAndCancelledNewNotesNone) {
  Book b;
  Script s;
  CPersonDetailDlg frame(b.Erika(), nullptr);
  Settle(frame);
  frame.Tabs()->SelectTab(1);
  Settle(frame);
  CDetailContactDlg& page = *frame.ContactPage();
  QWidget* grid = Grid(page.List().Host());
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  // A cancelled new note adds no row and leaves the page clean.
  s.steps.push_back([](QDialog& d) { d.reject(); });
  QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(page.List().GetRowCount(), 1);
  EXPECT_FALSE(page.IsModified());
  s.steps.push_back([](QDialog& d) {
    auto& note = dynamic_cast<CContactDataDlg&>(d);
    Type(note.TextEdit(), "kurz");
    QTest::mouseClick(note.findChild<QPushButton*>("1"), Qt::LeftButton);
  });
  QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(page.List().GetRowCount(), 2);
  // Delete the new row: asked once, OK.
  s.answers = {QMessageBox::Ok};
  // The new row is looked up by its text, so the test does not depend on the sort order. With two
  // rows, if it is not row 0 it is row 1.
  const LONG added = kontakta::CTabulo::TextValue(page.List().GetRow(0).get(), 2) == "kurz" ? 0 : 1;
  page.List().SetSelectedRow(added);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(s.questions, (std::vector<std::string>{"Sind Sie sich sicher, dass Sie den Eintrag löschen wollen?"}));
  ASSERT_EQ(page.List().GetRowCount(), 1);
  QTest::mouseClick(frame.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(frame.result(), 1);
  ASSERT_EQ(b.Erika()->GetContacts()->GetCount(), 1);
  EXPECT_NE(b.Erika()->GetContacts()->Lookup("C-1"), nullptr);
}

TEST_F(Registered, TheFramesHelpGoesToTheHostAsOnHtmlHelp) {
  com::ComObject<CAddressManager>* manager = nullptr;
  ASSERT_EQ(com::ComObject<CAddressManager>::CreateInstance(&manager), S_OK);
  // Takes the test's own reference on the raw pointer; the Release at the end gives it back.
  manager->AddRef();
  com::ComPtr<addressbook::HelpRecorder> sink(new addressbook::HelpRecorder);
  ASSERT_EQ(sink->Advise(static_cast<IConnectionPointContainer*>(manager)), S_OK);
  {
    // The block destroys the frame, which was given the manager, before the sink is disconnected
    // and the manager released.
    Book b;
    CPersonDetailDlg frame(b.Erika(), manager);
    Settle(frame);
    QTest::mouseClick(frame.findChild<QPushButton*>("9"), Qt::LeftButton);
    QTest::keyClick(&frame, Qt::Key_F1);
    EXPECT_TRUE(frame.isVisible());
  }
  // One call comes from the help button and one from F1, both with the frame's help context, and
  // neither closes the frame.
  EXPECT_EQ(sink->calls, (std::vector<std::pair<LONG, LONG>>{{CPersonDetailDlg::kHelpContext, 1},
                                                             {CPersonDetailDlg::kHelpContext, 1}}));
  sink->Unadvise();
  manager->Release();
}

}  // namespace
