// The address book's main window run by the address manager over a real
// list control, driven as a user would: new entries through the detail
// window, deleting through the toolbar and the list's own Delete key,
// closing, Escape, a preset person, help, the export.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CAddressManager.h"
#include "CDetailBaseDlg.h"
#include "CMainFormDlg.h"
#include "CPersonDetailDlg.h"
#include "HelpRecorder.h"
#include "KontaktaWindows.h"
#include "WindowScript.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/WriteFaults.h"
#include "corelet/FileFailures.h"
#include "hmqt/Profile.h"
#include "kontakta.h"

using namespace addressbook;
using namespace kontaktatest;
using kontakta::CMainFormDlg;
using kontakta::CPersonDetailDlg;

namespace {

struct Manager {
  com::ComObject<CAddressManager>* object = nullptr;
  std::string dir = testsupport::CurrentTestDir();
  // fixture: the book file of the folder (none for an empty folder);
  // opened: what Open reports for it.
  explicit Manager(bool withFixture, const char* fixture = "one_person.cfg", LONG opened = 1) {
    kontakta::InstallWindows();
    if (withFixture) {
      EXPECT_TRUE(testsupport::WriteFile(dir + "/addressbook.cfg",
                                         testsupport::ReadFile(std::string(KONTAKTA_FIXTURES) + "/" + fixture)));
    }
    EXPECT_EQ(com::ComObject<CAddressManager>::CreateInstance(&object), S_OK);
    object->AddRef();
    com::Variant isOpened;
    EXPECT_EQ(object->Open(com::Bstr(dir).get(), &isOpened), S_OK);
    EXPECT_EQ(isOpened.lVal, opened);
  }
  ~Manager() { object->Release(); }
  CPersonCollection& Book() { return object->Book(); }
  std::string File() { return testsupport::ReadFile(dir + "/addressbook.cfg"); }
  LONG OpenWindow() {
    com::Variant result;
    EXPECT_EQ(object->OpenWindow(&result), S_OK);
    return result.lVal;
  }
};

CMainFormDlg& Main(QDialog& d) { return dynamic_cast<CMainFormDlg&>(d); }

std::string Cell(CMainFormDlg& w, LONG row, LONG column) {
  com::ComPtr<ITabuRow> r = w.List().GetRow(row);
  return kontakta::CTabulo::TextValue(r.get(), column);
}

void Type(CPersonDetailDlg& frame, int id, const char* text) {
  QLineEdit* edit = frame.BasePage()->Edit(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->setFocus();
  QTest::keyClicks(edit, QString::fromUtf8(text));
}

void Click(QWidget& w, const char* id) {
  auto* b = w.findChild<QPushButton*>(id);
  ASSERT_NE(b, nullptr) << id;
  QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(Registered, NewEntryCancelledLeavesThenOneWithANameIsWrittenOnClose) {
  Manager m(false);
  Script s;
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    EXPECT_EQ(w.windowTitle(), "Adressbuch");
    EXPECT_EQ(w.List().GetRowCount(), 0);
    w.Action(CMainFormDlg::ID_NEW)->trigger();
    // Cancelled: row and person are gone, the window counts as changed.
    EXPECT_EQ(w.List().GetRowCount(), 0);
    EXPECT_EQ(m.Book().GetCount(), 0);
    EXPECT_TRUE(w.IsBookModified());
    w.Action(CMainFormDlg::ID_NEW)->trigger();
    ASSERT_EQ(w.List().GetRowCount(), 1);
    EXPECT_EQ(Cell(w, 0, 0), "Weber, Jan");
    EXPECT_EQ(Cell(w, 0, 1), "Bau AG");
    EXPECT_EQ(Cell(w, 0, 2), "Statiker");
    EXPECT_EQ(Cell(w, 0, 3), "0221 1");
    EXPECT_EQ(Cell(w, 0, 4), "0221 2");
    EXPECT_EQ(Cell(w, 0, 5), "jan@example.org");
    Screenshot(w, "kontakta-main");
    w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
  });
  s.steps.push_back([](QDialog& d) {
    auto& frame = dynamic_cast<CPersonDetailDlg&>(d);
    EXPECT_EQ(frame.windowTitle(), "Neuer Eintrag");
    EXPECT_EQ(frame.BasePage()->Edit(203)->text(), "");
    Click(frame, "2");  // nothing typed: no question
  });
  s.steps.push_back([](QDialog& d) {
    auto& frame = dynamic_cast<CPersonDetailDlg&>(d);
    Type(frame, 204, "Weber");
    Type(frame, 202, "Jan");
    Type(frame, 205, "Bau AG");
    Type(frame, 207, "Statiker");
    Type(frame, 210, "jan@example.org");
    Type(frame, 212, "0221 1");
    Type(frame, 214, "0221 2");
    Type(frame, 213, "0171 3");
    Type(frame, 216, "Ring 5");
    EXPECT_EQ(frame.windowTitle(), "Weber, Jan");
    Screenshot(frame, "kontakta-detail-base");
    Click(frame, "1");
  });
  EXPECT_EQ(m.OpenWindow(), 1);

  CPersonCollection reread;
  ASSERT_TRUE(reread.Load(m.dir + "/addressbook.cfg"));
  ASSERT_EQ(reread.GetCount(), 1);
  const CPerson* p = reread.GetItem(0);
  EXPECT_EQ(p->GetName(), "Weber, Jan");
  EXPECT_EQ(p->GetAddress(), "Herr");
  ASSERT_EQ(p->GetTelecommunications()->GetCount(), 4);
  EXPECT_EQ(p->GetTelecommunications()->Find(ZEL_TK_PHONE, TK_PLACE_MOBILE)->GetNumber(), "0171 3");
  EXPECT_EQ(p->GetTelecommunications()->Find(ZEL_TK_PHONE, TK_PLACE_PRIVATE)->GetNumber(), "");
  ASSERT_EQ(p->GetAddresses()->GetCount(), 1);
  EXPECT_EQ(p->GetAddresses()->FindMain()->GetStreet(), "Ring 5");
  EXPECT_EQ(p->GetAddresses()->FindMain()->GetPlace(), ADDRESS_PLACE_BUSINESS);
}

// "Speichern und schließen" on a full disk, and while another program is
// saving the book (it holds the book's save lock longer than the window
// waits): said with the file and the reason (the lock file named), the
// window stays with the change and the file as it was; once the cause is
// gone it saves and closes. The user who pressed it is told in a message
// (this test expected the question "ohne Speichern schließen?" instead).
TEST_F(Registered, AFailedSaveIsSaidAndKeepsTheWindowAndTheChange) {
  const std::string dir = testsupport::CurrentTestDir(), file = dir + "/addressbook.cfg";
  std::unique_ptr<zel::CFileSaveLock> other;
  const struct Row {
    const char* what;
    std::function<void()> fail, mend;
    std::function<std::vector<std::string>()> said;
  } rows[] = {
      {"a full disk", [&] { faults.emplace(zel::WriteFaults{.write = [](const std::string&) { return ENOSPC; }}); },
       [&] { faults.reset(); }, [] { return std::vector<std::string>{"kein Platz mehr"}; }},
      {"another program saving",
       [&] {
         faults.emplace(zel::WriteFaults{.lockTimeout = std::chrono::milliseconds(300)});
         other = std::make_unique<zel::CFileSaveLock>(file);
       },
       [&] {
         other.reset();
         faults.reset();
       },
       [&] {
         return std::vector<std::string>{"ein anderes Programm", "speichert die Datei gerade",
                                         "\"" + other->lockFile() + "\""};
       }},
      // The book itself linked at its lock's name: a lock held elsewhere;
      // the book keeps its mode.
      {"the book linked at its lock's name",
       [&] {
         faults.emplace(zel::WriteFaults{.lockTimeout = std::chrono::milliseconds(300)});
         ::chmod(file.c_str(), 0640);
         ASSERT_EQ(::link(file.c_str(), (dir + "/.addressbook.cfg.lock").c_str()), 0);
       },
       [&] {
         struct stat st {};
         EXPECT_EQ(::stat(file.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         ::unlink((dir + "/.addressbook.cfg.lock").c_str());
         faults.reset();
       },
       [&] {
         return std::vector<std::string>{"steht ein harter Verweis", "\"" + dir + "/.addressbook.cfg.lock\""};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Manager m(true);
    ASSERT_EQ(m.dir + "/addressbook.cfg", file);
    const std::string before = m.File();
    Script s;
    s.answers = {QMessageBox::Yes};
    s.steps.push_back([&](QDialog& d) {
      CMainFormDlg& w = Main(d);
      w.List().SetSelectedRows(kontakta::CTabulo::PositionArray({0}));
      w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
      row.fail();
      w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
      const std::vector<std::string> said = row.said();
      row.mend();
      // Said in a message; the window stays with the change.
      EXPECT_TRUE(w.isVisible());
      EXPECT_TRUE(w.IsBookModified());
      EXPECT_EQ(m.File(), before);
      EXPECT_EQ(s.questions.size(), 1u);
      ASSERT_EQ(s.messages.size(), 1u);
      const std::string& told = s.messages[0];
      EXPECT_EQ(told.find("ohne Speichern schließen?"), std::string::npos) << told;
      EXPECT_NE(told.find("\"" + file + "\""), std::string::npos) << told;
      for (const std::string& part : said) EXPECT_NE(told.find(part), std::string::npos) << told;
      EXPECT_NE(told.find("Ihre Änderungen sind nicht gespeichert und bleiben im Adressbuch (gelöscht: "
                          "\"Mustermann, Erika\")"),
                std::string::npos)
          << told;
      w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
    });
    m.OpenWindow();
    row.mend();
    EXPECT_EQ(m.File().find("<PERSON "), std::string::npos);
  }
}

// After a failed save the question names the way out of the window;
// Escape then asks again and leaves it without writing the file.
TEST_F(Registered, AFailedSaveNamesTheWayOut) {
  Manager m(true);
  const std::string before = m.File();
  Script s;
  s.answers = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes};
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    w.List().SetSelectedRows(kontakta::CTabulo::PositionArray({0}));
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
    faults.emplace(zel::WriteFaults{.write = [](const std::string&) { return EACCES; }});
    w.close();
    faults.reset();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(s.questions.size(), 2u);
    EXPECT_NE(s.questions[1].find("keine Berechtigung"), std::string::npos) << s.questions[1];
    EXPECT_NE(s.questions[1].find("Ja: ohne Speichern schließen\nNein: im Adressbuch bleiben"), std::string::npos)
        << s.questions[1];
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  EXPECT_EQ(m.OpenWindow(), 2);
  ASSERT_EQ(s.questions.size(), 3u);
  EXPECT_EQ(s.questions[2].rfind("Das Adressbuch ohne Speichern schließen?", 0), 0u) << s.questions[2];
  EXPECT_TRUE(s.messages.empty());
  EXPECT_EQ(m.File(), before);
}

// A book whose file could not be read whole shows what was read. The
// window's first save keeps the unread file as "<file>.bak" before it
// replaces it and says so with both names; a later save makes no second
// copy and says nothing.
TEST_F(Registered, TheFirstSaveOverAnUnreadBookKeepsItAsABackupAndSaysSo) {
  Manager m(true, "damaged.cfg", 0);
  const std::string file = m.dir + "/addressbook.cfg", damaged = m.File();
  ASSERT_NE(m.Book().Lookup("P-1"), nullptr);
  Script s;
  s.answers = {QMessageBox::Yes, QMessageBox::Yes};
  const auto deleteErikaAndClose = [&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    w.List().SetSelectedRow(kontakta::CTabulo::Position(w.List().GetRowWithId("P-1").get()));
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
    EXPECT_EQ(m.Book().Lookup("P-1"), nullptr);
    w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
  };
  s.steps.push_back(deleteErikaAndClose);
  EXPECT_EQ(m.OpenWindow(), 1);
  EXPECT_EQ(testsupport::ReadFile(file + ".bak"), damaged);
  EXPECT_EQ(m.File().find("Mustermann"), std::string::npos);
  ASSERT_EQ(s.messages.size(), 1u);
  const std::string said[] = {"\"" + file + "\"", "\"" + file + ".bak\"", "nicht vollständig gelesen"};
  for (const std::string& part : said)
    EXPECT_NE(s.messages[0].find(part), std::string::npos) << part << "\n" << s.messages[0];
  // Read again whole, the next change is saved without a copy or a word.
  com::ComPtr<IZelPerson> erika;
  ASSERT_EQ(m.object->NewPerson(com::Bstr("Name=Mustermann, Erika").get(), &erika), S_OK);
  BSTR id = nullptr;
  ASSERT_EQ(erika->get_PersonId(&id), S_OK);
  const std::string erikaId = com::BstrToUtf8(id);
  SysFreeString(id);
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    w.List().SetSelectedRow(kontakta::CTabulo::Position(w.List().GetRowWithId(erikaId).get()));
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
    w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
  });
  EXPECT_EQ(m.OpenWindow(), 1);
  EXPECT_EQ(s.messages.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(file + ".bak.1"));
  EXPECT_EQ(testsupport::ReadFile(file + ".bak"), damaged);
}

// When the unread file cannot be copied aside (the disk is full), the save
// is refused with the file and the reason: the file keeps its bytes and
// the window its change; with room again the save keeps the copy and
// closes.
TEST_F(Registered, AnUnreadBookThatCannotBeCopiedAsideIsNotReplaced) {
  Manager m(true, "damaged.cfg", 0);
  const std::string file = m.dir + "/addressbook.cfg", damaged = m.File();
  Script s;
  s.answers = {QMessageBox::Yes};
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    w.List().SetSelectedRow(kontakta::CTabulo::Position(w.List().GetRowWithId("P-1").get()));
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
    faults.emplace(zel::WriteFaults{.write = [](const std::string& path) {
      return path.size() > 4 && path.compare(path.size() - 4, 4, ".bak") == 0 ? ENOSPC : 0;
    }});
    w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
    faults.reset();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.IsBookModified());
    EXPECT_EQ(m.File(), damaged);
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    // Told in a message (this expected the question whether to leave
    // without saving, to which No stayed).
    EXPECT_EQ(s.questions.size(), 1u);
    ASSERT_EQ(s.messages.size(), 1u);
    for (const char* part : {"nicht vollständig gelesen", "nicht ersetzt", "kein Platz mehr", "nicht gespeichert"})
      EXPECT_NE(s.messages[0].find(part), std::string::npos) << part << "\n" << s.messages[0];
    EXPECT_NE(s.messages[0].find("\"" + file + "\""), std::string::npos) << s.messages[0];
    w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
  });
  EXPECT_EQ(m.OpenWindow(), 1);
  faults.reset();
  EXPECT_EQ(testsupport::ReadFile(file + ".bak"), damaged);
  EXPECT_EQ(m.File().find("Mustermann"), std::string::npos);
  EXPECT_EQ(s.messages.size(), 2u);  // the failure, then the copy kept
}

// Escape with a change asks; Ja drops the change: the book is back at its
// file's state, so a later save of the book (by any part of the program)
// does not write it. (This test expected the book to keep the dropped
// deletion and the later save to write it, which the drop now prevents.)
TEST_F(Registered, EscapeSavesNothingAndDropsTheChange) {
  Manager m(true);
  const std::string before = m.File();
  Script s;
  s.answers = {QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes};
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    ASSERT_EQ(w.List().GetRowCount(), 1);
    EXPECT_EQ(Cell(w, 0, 0), "Mustermann, Erika");
    EXPECT_EQ(Cell(w, 0, 3), "0221 12345");
    EXPECT_EQ(Cell(w, 0, 4), "");  // its fax is no main entry
    w.List().SetSelectedRows(kontakta::CTabulo::PositionArray({0}));
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // No
    EXPECT_EQ(m.Book().GetCount(), 1);
    w.Action(CMainFormDlg::ID_DELETE)->trigger();  // Yes
    EXPECT_EQ(w.List().GetRowCount(), 0);
    EXPECT_EQ(m.Book().GetCount(), 0);
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  EXPECT_EQ(m.OpenWindow(), 2);
  // Escape asked first, naming the change that is not written.
  ASSERT_EQ(s.questions.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(s.questions.begin(), s.questions.begin() + 2),
            (std::vector<std::string>{"Sind Sie sich sicher?", "Sind Sie sich sicher?"}));
  EXPECT_EQ(s.questions[2].rfind("Das Adressbuch ohne Speichern schließen?", 0), 0u) << s.questions[2];
  EXPECT_NE(s.questions[2].find("(gelöscht: \"Mustermann, Erika\")"), std::string::npos) << s.questions[2];
  EXPECT_EQ(m.File(), before);
  EXPECT_EQ(m.Book().GetCount(), 1);
  com::Variant saved;
  ASSERT_EQ(m.object->Save(com::Bstr(m.dir).get(), &saved), S_OK);
  EXPECT_NE(m.File().find("<NAME>Mustermann, Erika</NAME>"), std::string::npos) << m.File();
}

// The list asks the host before it asks the user: a declined deletion
// keeps row and person, a confirmed one removes both.
TEST_F(Registered, TheListsOwnDeletionRemovesThePersonOnlyOnceConfirmed) {
  Manager m(true);
  com::ComPtr<IZelPerson> anna;
  ASSERT_EQ(m.object->NewPerson(com::Bstr("Name=Anna").get(), &anna), S_OK);
  Script s;
  s.answers = {QMessageBox::No, QMessageBox::Yes};
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    ASSERT_EQ(w.List().GetRowCount(), 2);
    QWidget* grid = Grid(w.List().Host());
    ASSERT_NE(grid, nullptr);
    com::ComPtr<ITabuRow> erika = w.List().GetRowWithId("P-1");
    const LONG row = kontakta::CTabulo::Position(erika.get());
    w.List().SetSelectedRow(row);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);  // No
    EXPECT_EQ(w.List().GetRowCount(), 2);
    EXPECT_NE(m.Book().Lookup("P-1"), nullptr);
    w.List().SetSelectedRow(row);
    QTest::keyClick(grid, Qt::Key_Delete);  // Yes
    EXPECT_EQ(w.List().GetRowCount(), 1);
    EXPECT_EQ(m.Book().Lookup("P-1"), nullptr);
    w.close();
  });
  EXPECT_EQ(m.OpenWindow(), 1);
  ASSERT_EQ(s.questions.size(), 2u);
  // Closing saved the book with Anna alone and recorded her as selected.
  CPersonCollection reread;
  ASSERT_TRUE(reread.Load(m.dir + "/addressbook.cfg"));
  ASSERT_EQ(reread.GetCount(), 1);
  EXPECT_EQ(reread.GetItem(0)->GetName(), "Anna");
  EXPECT_EQ(m.Book().GetLastSelected(), reread.GetItem(0)->GetId());
}

TEST_F(Registered, OpenDetailWindowOpensThePresetPersonAndCloseRecordsIt) {
  Manager m(true);
  com::ComPtr<IZelPerson> anna, erika;
  ASSERT_EQ(m.object->NewPerson(com::Bstr("Name=Anna").get(), &anna), S_OK);
  com::ComPtr<IZelPersonCollection> persons;
  ASSERT_EQ(m.object->get_Persons(&persons), S_OK);
  ASSERT_EQ(persons->GetWithId(com::Bstr("P-1").get(), &erika), S_OK);
  Script s;
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    // The detail window ran at the first paint for the preset's row.
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(kontakta::CTabulo::RowId(w.List().GetRow(w.List().SelectedRow()).get()), "P-1");
    EXPECT_TRUE(w.Action(CMainFormDlg::ID_DETAIL)->isEnabled());
    w.Action(CMainFormDlg::ID_EXIT)->trigger();
  });
  s.steps.push_back([](QDialog& d) {
    auto& frame = dynamic_cast<CPersonDetailDlg&>(d);
    EXPECT_EQ(frame.windowTitle(), "Mustermann, Erika");
    const kontakta::CDetailBaseDlg& page = *frame.BasePage();
    const std::pair<int, const char*> shown[] = {{202, "Erika"},      {204, "Mustermann"},  {205, "Bau & Partner"},
                                                 {215, "0221 12345"}, {214, "0221 12346"}, {212, ""},
                                                 {217, "50667"},      {218, "Köln"},       {216, "Hauptstr. 1"}};
    for (const auto& [id, text] : shown) EXPECT_EQ(page.Edit(id)->text(), QString::fromUtf8(text)) << id;
    EXPECT_FALSE(page.AutomaticNaming());
    d.reject();
  });
  com::Variant result;
  ASSERT_EQ(m.object->OpenDetailWindow(erika.get(), &result), S_OK);
  EXPECT_EQ(result.lVal, 1);
  EXPECT_EQ(m.Book().GetLastSelected(), "P-1");
}

TEST_F(Registered, TwoSelectedRowsDisableDetailAndHelpGoesToTheHost) {
  Manager m(true);
  com::ComPtr<IZelPerson> anna;
  ASSERT_EQ(m.object->NewPerson(com::Bstr("Name=Anna").get(), &anna), S_OK);
  m.Book().SetLastSelected("P-1");
  com::ComPtr<addressbook::HelpRecorder> sink(new addressbook::HelpRecorder);
  ASSERT_EQ(sink->Advise(static_cast<IConnectionPointContainer*>(m.object)), S_OK);
  Script s;
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    w.List().SetSelectedRows(kontakta::CTabulo::PositionArray({0, 1}));
    w.OnIdleUpdate();
    EXPECT_FALSE(w.Action(CMainFormDlg::ID_DETAIL)->isEnabled());
    EXPECT_TRUE(w.Action(CMainFormDlg::ID_DELETE)->isEnabled());
    // F1 in the list: the list's help request, under the list's context.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* grid = Grid(w.List().Host());
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_F1);
    // The toolbar's help button: the window's own request.
    w.Action(CMainFormDlg::ID_HELP)->trigger();
    // Resizing keeps the list filling the window below the toolbar band.
    w.resize(800, 600);
    QCoreApplication::processEvents();
    const QRect list = w.List().Host()->geometry();
    EXPECT_EQ(list.width(), w.width());
    EXPECT_EQ(list.bottom(), w.height() - 1);
    EXPECT_GE(list.top(), CMainFormDlg::kToolbarBand);
    w.close();
  });
  EXPECT_EQ(m.OpenWindow(), 1);
  EXPECT_EQ(m.Book().GetLastSelected(), "P-1");
  ASSERT_EQ(sink->calls.size(), 2u);
  EXPECT_EQ(sink->calls[0].first, 393417);
  EXPECT_EQ(sink->calls[1], (std::pair<LONG, LONG>{CMainFormDlg::kHelpContext, 1}));
  sink->Unadvise();
}

// "Export" on the toolbar asks where the address list goes, offering
// "Adressbuch.xlsx" in the documents folder, and writes it where the
// answer says; cancelled, nothing is written; a file that cannot be
// written is named with the reason.
TEST_F(Registered, ExportAsksWhereTheListGoesAndWritesItThere) {
  Manager m(true);
  // This test's documents folder, and no export folder of an earlier run.
  const std::string documents = m.dir + "/Dokumente";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(documents)));
  const std::string userDirs = std::string(getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
  ASSERT_TRUE(testsupport::WriteFile(userDirs, "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n"));
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(), documents);
  hmqt::Profile tabulo("Halvemark\\Tabulo");
  tabulo.Remove("", "ExportFolder");
  tabulo.Remove("", "ExportFormat");
  tabulo.Remove("", "OpenAfterExport");
  Script s;
  std::vector<hmqt::FileChoice> choices;
  std::deque<std::optional<std::string>> answers = {std::nullopt, m.dir + "/Kontakte.xlsx",
                                                    m.dir + "/addressbook.cfg/Kontakte.xlsx"};
  std::vector<std::string> opened;
  hmqt::Runners chooser;
  chooser.chooseFile = [&](QWidget*, const hmqt::FileChoice& choice) {
    choices.push_back(choice);
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  };
  chooser.openWithDesktop = [&](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  hmqt::ScopedRunners scoped(chooser);
  s.steps.push_back([&](QDialog& d) {
    CMainFormDlg& w = Main(d);
    w.Action(CMainFormDlg::ID_EXPORT)->trigger();  // cancelled
    EXPECT_TRUE(QDir(QString::fromStdString(m.dir)).entryList({"*.xlsx"}, QDir::Files).isEmpty());
    EXPECT_TRUE(s.messages.empty());
    w.Action(CMainFormDlg::ID_EXPORT)->trigger();  // Kontakte.xlsx
    EXPECT_TRUE(s.messages.empty());
    w.Action(CMainFormDlg::ID_EXPORT)->trigger();  // below a file: fails
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  m.OpenWindow();
  QFile::remove(QString::fromStdString(userDirs));
  // Nothing went to the documents folder unasked.
  EXPECT_EQ(QDir(QString::fromStdString(documents)).entryList(QDir::Files), QStringList());
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].mode, hmqt::FileChoice::Mode::Save);
  EXPECT_EQ(choices[0].caption, "Tabelle exportieren");
  EXPECT_EQ(choices[0].folder, documents);
  EXPECT_EQ(choices[0].name, "Adressbuch.xlsx");
  // After the export the dialog starts in the folder chosen.
  EXPECT_EQ(choices[2].folder, m.dir);
  QProcess unzip;
  unzip.start("unzip", {"-p", QString::fromStdString(m.dir + "/Kontakte.xlsx"), "xl/sharedStrings.xml"});
  ASSERT_TRUE(unzip.waitForFinished(10000));
  const std::string strings = unzip.readAllStandardOutput().toStdString();
  EXPECT_NE(strings.find("Mustermann, Erika"), std::string::npos) << strings;
  EXPECT_EQ(opened, std::vector<std::string>{m.dir + "/Kontakte.xlsx"});
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_NE(s.messages[0].find("\"" + m.dir + "/addressbook.cfg/Kontakte.xlsx\""), std::string::npos)
      << s.messages[0];
  EXPECT_NE(s.messages[0].find("im Pfad steht eine Datei, wo ein Ordner sein müsste"), std::string::npos) << s.messages[0];
  tabulo.Remove("", "ExportFolder");
}

}  // namespace
