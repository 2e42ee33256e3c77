// "Katalogdaten" over a real project and a Kontakta book read from a book
// file: the project number, the renovation state, the customer's fields
// and how OK stores them, the chosen person's notes, and an OK whose
// person vanished.
#include <algorithm>

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "CAddressManager.h"
#include "CBuilding.h"
#include "CProject.h"
#include "ReportsTestSupport.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"
#include "quadrel.h"
#include "reports/CProjectPropertiesDlg.h"
#include "reports/DispatchCall.h"
#include "testsupport/Layout.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Regsvr.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CZelComboBox;

namespace {

namespace disp = merulin::disp;

// The numbers of P-1 are chosen to compete: two of type 2 at place 4, where the first is marked as
// main, one each at places 3 and 2, and a main one of type 1. P-2 has a number of type 1 that is
// not main, and one of type 2 at place 1. The notes run over two lines and the company holds an
// escaped ampersand, so both must survive the reading.
const char* const kBook = R"(<?xml version='1.0' encoding='UTF-8'?><?halvemark version="1.0"?>
<PERSONS>
  <PERSON ID="P-1"><ADDRESS>Frau</ADDRESS><FIRSTNAME>Erika</FIRSTNAME><LASTNAME>Mustermann</LASTNAME>
    <NAME>Mustermann, Erika</NAME><EMAIL>erika@example.org</EMAIL><COMPANY>Bau &amp; Partner</COMPANY>
    <DEPARTMENT>Planung</DEPARTMENT><NOTES>Termine nur vormittags,
bitte anrufen.</NOTES>
    <ADDRESSES><ADDRESS ID="A-1"><PLACE>2</PLACE><STREET>Hauptstr. 1</STREET><CITY>Köln</CITY>
      <POSTALCODE>50667</POSTALCODE><MAINADDRESS>1</MAINADDRESS></ADDRESS></ADDRESSES>
    <TELECOMMUNICATIONS>
      <TELECOMMUNICATION ID="T-1"><NUMBER>0221 1</NUMBER><MAINTELECOMMUNICATION>1</MAINTELECOMMUNICATION><TYPE>2</TYPE><PLACE>4</PLACE></TELECOMMUNICATION>
      <TELECOMMUNICATION ID="T-2"><NUMBER>0221 2</NUMBER><MAINTELECOMMUNICATION>0</MAINTELECOMMUNICATION><TYPE>2</TYPE><PLACE>4</PLACE></TELECOMMUNICATION>
      <TELECOMMUNICATION ID="T-3"><NUMBER>0170 3</NUMBER><MAINTELECOMMUNICATION>0</MAINTELECOMMUNICATION><TYPE>2</TYPE><PLACE>3</PLACE></TELECOMMUNICATION>
      <TELECOMMUNICATION ID="T-4"><NUMBER>0221 9</NUMBER><MAINTELECOMMUNICATION>1</MAINTELECOMMUNICATION><TYPE>1</TYPE><PLACE>4</PLACE></TELECOMMUNICATION>
      <TELECOMMUNICATION ID="T-5"><NUMBER>0221 5</NUMBER><MAINTELECOMMUNICATION>0</MAINTELECOMMUNICATION><TYPE>2</TYPE><PLACE>2</PLACE></TELECOMMUNICATION>
    </TELECOMMUNICATIONS></PERSON>
  <PERSON ID="P-2"><NAME>Beispiel, Bernd</NAME><LASTNAME>Beispiel</LASTNAME>
    <TELECOMMUNICATIONS>
      <TELECOMMUNICATION ID="T-6"><NUMBER>089 7</NUMBER><MAINTELECOMMUNICATION>0</MAINTELECOMMUNICATION><TYPE>1</TYPE><PLACE>4</PLACE></TELECOMMUNICATION>
      <TELECOMMUNICATION ID="T-7"><NUMBER>089 8</NUMBER><MAINTELECOMMUNICATION>0</MAINTELECOMMUNICATION><TYPE>2</TYPE><PLACE>1</PLACE></TELECOMMUNICATION>
    </TELECOMMUNICATIONS></PERSON>
</PERSONS>
)";

// Gives each test a fresh project with one building and an opened address book. The dialog gets
// all three as IDispatch, and the tests read the results back the same way, by member names, so
// they see what was really stored in the project.
class ProjectProperties : public reportstest::WithProfile {
 protected:
  void SetUp() override {
    WithProfile::SetUp();
    CoInitialize(nullptr);
    ASSERT_EQ(quadrel::CProject::CreateInstance(&project), S_OK);
    ASSERT_EQ(project->NewBuilding(com::Bstr("B"), &building), S_OK);
    const std::string folder = testsupport::CurrentTestDir();
    // The file has to be there before Open, which is given the folder and not the file.
    ASSERT_TRUE(testsupport::WriteFile(folder + "/addressbook.cfg", kBook));
    ASSERT_EQ(com::ComObject<addressbook::CAddressManager>::CreateInstance(&book), S_OK);
    // The pointer is a raw one, so this reference keeps the book alive until TearDown releases it.
    book->AddRef();
    com::Variant opened;
    ASSERT_EQ(book->Open(com::Bstr(folder).get(), &opened), S_OK);
  }
  void TearDown() override {
    // The runner is static and would otherwise last into the next test.
    addressbook::CAddressManager::SetWindowRunner(nullptr);
    // The book, the building and the project are let go before CoUninitialize, as no COM object
    // may be used after it.
    book->Release();
    building.reset();
    project.reset();
    CoUninitialize();
    WithProfile::TearDown();
  }
  IDispatch* Project() { return static_cast<IDispatch*>(project.get()); }
  IDispatch* Building() { return static_cast<IDispatch*>(building.get()); }
  IDispatch* Book() { return static_cast<IDispatch*>(static_cast<IZelAddressManager*>(book)); }
  // Without an argument the dialog works on the fixture's own book. It is shown and not executed,
  // so the test keeps control and can click and read the fields itself.
  std::unique_ptr<CProjectPropertiesDlg> Open(IDispatch* addressBook = nullptr) {
    auto dlg = std::make_unique<CProjectPropertiesDlg>(Project(), Building(), addressBook ? addressBook : Book());
    dlg->show();
    return dlg;
  }
  // The first team member with its attributes.
  com::ComPtr<IDispatch> Customer() {
    auto members = disp::GetObject(disp::GetObject(Project(), "ProjectTeam").get(), "TeamMembers");
    return disp::GetObject(members.get(), "GetAt", {LONG(0)});
  }
  std::string Attribute(const char* name) {
    auto attributes = disp::GetObject(Customer().get(), "AdditionalAttributes");
    // FindFirst gives a negative index for a name that is not there, so GetFirst is asked only for
    // one that is.
    if (disp::Int(disp::Call(attributes.get(), "FindFirst", {name})) < 0) return "<none>";
    return disp::Text(disp::Get(disp::GetObject(attributes.get(), "GetFirst", {name}).get(), "Value"));
  }
  // Leaves a customer in the project as an earlier OK would: the name, the person's id in
  // ConfigType, and one attribute, CITY. It is called before the dialog opens, so that the dialog
  // finds the customer there.
  void StoredCustomer(const char* name, const char* id, const char* city) {
    auto member = disp::GetObject(Project(), "NewTeamMember", {name});
    disp::Put(member.get(), "ConfigType", com::Variant(id));
    auto attribute = disp::GetObject(member.get(), "NewAdditionalAttribute", {"CITY"});
    disp::Put(attribute.get(), "Value", com::Variant(city));
  }
  static QString FieldText(CProjectPropertiesDlg& dlg, int id) {
    return reportstest::Child<QLineEdit>(dlg, std::to_string(id).c_str())->text();
  }
  // The read-only field under "Bemerkungen:".
  static QPlainTextEdit* Notes(CProjectPropertiesDlg& dlg) {
    auto* notes = dlg.findChild<QPlainTextEdit*>("notes");
    // ASSERT_NE cannot be used in a function that returns a value, so a null pointer can come
    // back; callers check it before they use the field.
    EXPECT_NE(notes, nullptr);
    return notes;
  }
  static void Choose(CProjectPropertiesDlg& dlg, const QString& text) {
    auto* list = reportstest::Child<CZelComboBox>(dlg, "248");
    const int index = list->findText(text);
    // An index of -1 would clear the choice and look like a valid step. The assertion leaves only
    // this helper; the test itself runs on.
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by hand.
    emit list->activated(index);
  }

  com::ComPtr<IZelProject> project;
  com::ComPtr<IZelBuilding> building;
  // Held as the class and not as an interface, because tests change the book behind the dialog
  // through Book(). It owns the one reference taken in SetUp.
  com::ComObject<addressbook::CAddressManager>* book = nullptr;
};

// The number is taken when the dialog opens, so a cancelled dialog has used one up: two rounds
// give 0001 and 0002, the profile's counter stands at 2, and the project still has no reference.
TEST_F(ProjectProperties, ANewNumberEachTimeCancelToo) {
  disp::Put(Project(), "Name", com::Variant("Haus"));
  for (const char* expected : {"0001", "0002"}) {
    auto dlg = Open();
    EXPECT_EQ(dlg->windowTitle(), "Katalogdaten");
    EXPECT_EQ(reportstest::Child<QLineEdit>(*dlg, "1093")->text(), expected);
    reportstest::Click(*dlg, "2");
  }
  EXPECT_EQ(AppProfile().GetDword("UserSettings", "LastProjectReference", 0), 2u);
  EXPECT_EQ(disp::Text(disp::Get(Project(), "Reference")), "");
  // A stored number stays and costs no new one.
  disp::Put(Project(), "Reference", com::Variant("A-7"));
  auto dlg = Open();
  EXPECT_EQ(reportstest::Child<QLineEdit>(*dlg, "1093")->text(), "A-7");
  EXPECT_EQ(AppProfile().GetDword("UserSettings", "LastProjectReference", 0), 2u);
}

TEST_F(ProjectProperties, NeubauRaisesAnOldYearOfConstruction) {
  const int now = QDate::currentDate().year();
  struct Case {
    LONG year;
    int expected;
  } cases[] = {{1990, now}, {2999, 2999}};
  // The year is only ever raised: 1990 becomes the current year, 2999 lies after it and stays. No
  // OK is pressed, so the second round finds the default use type again.
  for (const Case& c : cases) {
    disp::PutMemberOrAttribute(Building(), "YearOfConstruction", com::Variant(c.year));
    auto dlg = Open();
    auto* types = reportstest::Child<CZelComboBox>(*dlg, "249");
    QString key;
    types->GetCurKey(key);
    EXPECT_EQ(key, "FGT75");  // the default
    // Opening alone leaves the stored year as it is; it changes with the choice of the type below.
    EXPECT_EQ(reportstest::Child<CPatternEdit>(*dlg, "162")->GetInt(), c.year);
    // Unlike the customer list, this one needs no activated signal from the test: SelectKey is
    // enough to move the year.
    types->SelectKey("FGT0");
    EXPECT_EQ(reportstest::Child<CPatternEdit>(*dlg, "162")->GetInt(), c.expected);
  }
}

// The choice goes from one person to another and back, so a field that is not cleared in between
// shows the first person's text beside the second's name.
TEST_F(ProjectProperties, APersonFillsTheFieldsAndOkStoresAllTwelveTexts) {
  disp::Put(Project(), "Name", com::Variant("Haus"));
  auto dlg = Open();
  auto* list = reportstest::Child<CZelComboBox>(*dlg, "248");
  // The empty entry and the two persons of the book.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), "");
  // With no customer stored nothing is chosen, which is not the same as the empty entry at index
  // 0.
  EXPECT_EQ(list->currentIndex(), -1);
  Choose(*dlg, "Mustermann, Erika");
  // T-1 is marked as the main number, yet T-2 of the same type and place wins because it comes
  // later.
  EXPECT_EQ(FieldText(*dlg, 1096), "0221 2");  // the later business phone
  EXPECT_EQ(FieldText(*dlg, 156), "0170 3");
  EXPECT_EQ(FieldText(*dlg, 169), "");         // the car phone counts nowhere
  EXPECT_EQ(FieldText(*dlg, 1099), "0221 9");
  EXPECT_EQ(FieldText(*dlg, 155), QString::fromUtf8("Köln"));
  EXPECT_EQ(FieldText(*dlg, 142), "Bau & Partner");
  reportstest::Screenshot(*dlg, "project-properties.png");
  Choose(*dlg, "Beispiel, Bernd");
  EXPECT_EQ(FieldText(*dlg, 1099), "");  // its only fax is no main fax
  EXPECT_EQ(FieldText(*dlg, 169), "089 8");
  EXPECT_EQ(FieldText(*dlg, 142), "");
  Choose(*dlg, "Mustermann, Erika");
  // The name set on the project before opening is overwritten here, to show that OK stores the
  // field's text.
  reportstest::Child<QLineEdit>(*dlg, "1083")->setText("Haus am See");
  reportstest::Click(*dlg, "1");
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  auto member = Customer();
  EXPECT_EQ(disp::Text(disp::Get(member.get(), "Name")), "Mustermann, Erika");
  // The person's id is kept in ConfigType; by it the customer is found when the dialog opens
  // again.
  EXPECT_EQ(disp::Text(disp::Get(member.get(), "ConfigType")), "P-1");
  EXPECT_EQ(disp::Text(disp::Get(member.get(), "ActingRole")), "Auftraggeber");
  EXPECT_EQ(Attribute("TELEPHONE"), "0221 2");
  EXPECT_EQ(Attribute("CITY"), "Köln");
  EXPECT_EQ(Attribute("LASTNAME"), "Mustermann");
  EXPECT_EQ(Attribute("ADDRESS"), "Frau");
  // A field the person has no value for is stored as an empty text and not left out, so an earlier
  // customer's value cannot remain.
  EXPECT_EQ(Attribute("PHONE_PRIVATE"), "");
  EXPECT_EQ(disp::Text(disp::Get(Project(), "Name")), "Haus am See");
  // The number given at opening reaches the project only with OK, and so does the use type, though
  // nobody touched it.
  EXPECT_EQ(disp::Text(disp::Get(Project(), "Reference")), "0001");
  EXPECT_EQ(disp::Text(disp::MemberOrAttribute(Building(), "CodeUseType")), "FGT75");

  // Opened again, the customer is found by its id.
  auto again = Open();
  EXPECT_EQ(reportstest::Child<CZelComboBox>(*again, "248")->currentText(), "Mustermann, Erika");
  EXPECT_EQ(FieldText(*again, 1096), "0221 2");
}

// The chosen person's notes are shown, read-only and whole, and go with the
// choice: another person's (none) and the empty entry's are an empty field
// (an unknown customer's: see the next test). They are shown only, never
// stored with the customer. Both books answer alike: Kontakta's, and
// Postelle's server loaded by its ProgID over the cache an update from
// vCard files leaves (NOTE becomes the person's notes).
TEST_F(ProjectProperties, TheChosenPersonsNotesAreShownUnderBemerkungen) {
  const std::string folder = testsupport::CurrentTestDir() + "/postelle";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  // The same persons under the name and in the folder Postelle reads, so that both books can be
  // held to the same expectations.
  ASSERT_TRUE(testsupport::WriteFile(folder + "/outlookcache.cfg", kBook));
  // The server is registered first, as CLSIDFromProgID finds only what is registered.
  ASSERT_EQ(testsupport::RunRegsvr({HM_POSTELLE_PATH}, ""), 0);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Postelle.OutlookManager.1", &clsid), S_OK);
  com::ComPtr<IDispatch> postelle;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(postelle.GetAddressOf())),
            S_OK);
  ASSERT_EQ(disp::Int(disp::Call(postelle.get(), "Open", {folder})), 1);

  const QString erika = "Termine nur vormittags,\nbitte anrufen.";
  const struct {
    const char* name;
    IDispatch* book;
  } books[] = {{"Kontakta", Book()}, {"Postelle", postelle.get()}};
  // Both rounds share one project: the second opens with the customer the first has stored, so its
  // steps begin from a chosen person.
  for (const auto& b : books) {
    SCOPED_TRACE(b.name);
    disp::Put(Project(), "Name", com::Variant("Haus"));
    auto dlg = Open(b.book);
    QPlainTextEdit* notes = Notes(*dlg);
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isReadOnly());
    const auto labels = dlg->findChildren<QLabel*>();
    const auto caption =
        std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Bemerkungen:"; });
    ASSERT_NE(caption, labels.end());
    // The caption is found by its text and must be tied to the field, which also gives the field
    // its keyboard access and its spoken name.
    EXPECT_EQ((*caption)->buddy(), notes);
    const struct {
      const char* chosen;
      QString expected;
    } steps[] = {{"Mustermann, Erika", erika}, {"Beispiel, Bernd", ""}, {"Mustermann, Erika", erika}, {"", ""}};
    // A person without notes follows one with notes, and the empty entry comes last after notes
    // were shown again, so text left standing would be seen each time.
    for (const auto& step : steps) {
      Choose(*dlg, step.chosen);
      EXPECT_EQ(notes->toPlainText(), step.expected) << step.chosen;
    }
    // A person with notes is chosen again before OK; after the empty entry there would be no notes
    // that could be stored by mistake.
    Choose(*dlg, "Mustermann, Erika");
    // The dialog at its default size fits a 1366x768 screen and looks right.
    EXPECT_LE(dlg->frameGeometry().height(), 728);
    EXPECT_TRUE(testsupport::LooksRight(*dlg));
    reportstest::Screenshot(*dlg, (std::string("project-properties-notes-") + b.name + ".png").c_str());
    reportstest::Click(*dlg, "1");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    for (const char* name : {"NOTES", "NOTE", "BEMERKUNGEN"}) EXPECT_EQ(Attribute(name), "<none>") << name;
    // The e-mail proves that this OK did write attributes, so the missing notes are not the result
    // of an OK that stored nothing.
    EXPECT_EQ(Attribute("EMAIL"), "erika@example.org");

    // Opened again with the stored customer, its notes come from the book.
    auto again = Open(b.book);
    EXPECT_EQ(reportstest::Child<CZelComboBox>(*again, "248")->currentText(), "Mustermann, Erika");
    EXPECT_EQ(Notes(*again)->toPlainText(), erika);
  }
}

TEST_F(ProjectProperties, ACustomerGoneFromTheBookIsListedUnknownAndKept) {
  disp::Put(Project(), "Name", com::Variant("Haus"));
  // P-9 is not in the book, so the customer is known from the project alone.
  StoredCustomer("Alt, Kunde", "P-9", "Bonn");
  auto dlg = Open();
  auto* list = reportstest::Child<CZelComboBox>(*dlg, "248");
  EXPECT_EQ(list->currentText(), "Alt, Kunde");
  QString key;
  list->GetCurKey(key);
  // The entry carries a key of its own in place of the id, while the project keeps P-9, as checked
  // after OK.
  EXPECT_EQ(key, "UNKNOWN");
  EXPECT_EQ(FieldText(*dlg, 155), "Bonn");
  ASSERT_NE(Notes(*dlg), nullptr);
  EXPECT_EQ(Notes(*dlg)->toPlainText(), "");
  // Back from a person with notes, the unknown customer shows none.
  Choose(*dlg, "Mustermann, Erika");
  EXPECT_FALSE(Notes(*dlg)->toPlainText().isEmpty());
  // Choosing the entry again brings back the stored city, so the project's values must outlast the
  // choice of another person.
  Choose(*dlg, "Alt, Kunde");
  EXPECT_EQ(FieldText(*dlg, 155), "Bonn");
  EXPECT_EQ(Notes(*dlg)->toPlainText(), "");
  reportstest::Click(*dlg, "1");
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(disp::Text(disp::Get(Customer().get(), "Name")), "Alt, Kunde");
  EXPECT_EQ(disp::Text(disp::Get(Customer().get(), "ConfigType")), "P-9");
  // For an unknown customer OK writes no attributes: STREET is still absent, where a person from
  // the book would have left at least an empty text.
  EXPECT_EQ(Attribute("STREET"), "<none>");
}

// The empty entry clears the fields on the screen and, with OK, the customer's name and id: the
// name becomes "not set". The attributes already stored are not touched, so CITY is still Bonn.
TEST_F(ProjectProperties, TheEmptyEntryNamesTheCustomerNotSet) {
  disp::Put(Project(), "Name", com::Variant("Haus"));
  StoredCustomer("Alt, Kunde", "P-9", "Bonn");
  auto dlg = Open();
  Choose(*dlg, "");
  EXPECT_EQ(FieldText(*dlg, 155), "");
  reportstest::Click(*dlg, "1");
  EXPECT_EQ(disp::Text(disp::Get(Customer().get(), "Name")), "not set");
  EXPECT_EQ(disp::Text(disp::Get(Customer().get(), "ConfigType")), "");
  EXPECT_EQ(Attribute("CITY"), "Bonn");
}

TEST_F(ProjectProperties, AnEmptyNameIsRefusedAndAVanishedPersonWritesNothing) {
  std::vector<std::string> messages;
  hmqt::Runners r;
  // Both kinds of box are caught and their texts kept, as a real one would wait for a user; a
  // question is answered with OK.
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  r.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                   QMessageBox::StandardButton) {
    messages.push_back(text);
    return QMessageBox::Ok;
  };
  hmqt::ScopedRunners runners(r);
  auto dlg = Open();
  EXPECT_FALSE(reportstest::Child<QPushButton>(*dlg, "1")->isEnabled());
  // The button is disabled while the name is empty, so accept is called directly to reach the
  // check behind it.
  dlg->accept();
  // Fatal, because the next line reads the first message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Bitte geben Sie einen Projektnamen an.");
  EXPECT_TRUE(dlg->isVisible());

  reportstest::Child<QLineEdit>(*dlg, "1083")->setText("Haus");
  // Name, use type and person are all set, so that each has something OK could write before it
  // fails.
  reportstest::Child<CZelComboBox>(*dlg, "249")->SelectKey("FGT66");
  Choose(*dlg, "Beispiel, Bernd");
  // The person goes from the book after the choice, while the dialog still holds the id.
  book->Book().DeletePerson("P-2");
  // Capturing starts just before the click, so the single line expected below comes from this OK.
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinReportsTest", "Merulin Reports Test");
  reportstest::Click(*dlg, "1");
  EXPECT_TRUE(dlg->isVisible());
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 3);
  EXPECT_EQ(lines[0].text, "CProjectPropertiesDlg::OnOK - unexpected error");
  // The use type, the project's name and the customer's name are all still empty: a failed OK
  // leaves none of them half stored.
  EXPECT_EQ(disp::Text(disp::MemberOrAttribute(Building(), "CodeUseType")), "");
  EXPECT_EQ(disp::Text(disp::Get(Project(), "Name")), "");
  EXPECT_EQ(disp::Text(disp::Get(Customer().get(), "Name")), "");
}

TEST_F(ProjectProperties, TheAddressBookWindowChoosesTheLastSelected) {
  disp::Put(Project(), "Name", com::Variant("Haus"));
  auto dlg = Open();
  // Stands in for the book's window: it marks a person as last selected and returns the window's
  // result. Only the result 1 makes the dialog take that person over.
  addressbook::CAddressManager::SetWindowRunner([](addressbook::CAddressManager& m, const std::string&) {
    m.Book().SetLastSelected("P-2");
    return LONG{1};
  });
  dlg->OnAddressbook();
  EXPECT_EQ(reportstest::Child<CZelComboBox>(*dlg, "248")->currentText(), "Beispiel, Bernd");
  EXPECT_EQ(FieldText(*dlg, 169), "089 8");
  // The last selected person does change to P-1 here, so a dialog that looked only at the book and
  // not at the result would switch to Mustermann.
  addressbook::CAddressManager::SetWindowRunner([](addressbook::CAddressManager& m, const std::string&) {
    m.Book().SetLastSelected("P-1");
    return LONG{2};
  });
  dlg->OnAddressbook();  // not closed with 1: nothing changes
  EXPECT_EQ(reportstest::Child<CZelComboBox>(*dlg, "248")->currentText(), "Beispiel, Bernd");
}

}  // namespace
