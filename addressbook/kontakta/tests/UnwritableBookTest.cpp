// A book whose folder cannot be made (the program folder may not be
// written): every way out of the window works after a question that says
// what is not written, nothing is written, and the window the book was
// opened over takes input again. A save command the user pressed is
// answered by a message with the cause, the window staying; Escape then
// leaves it after the question (this test expected the question after the
// save commands too). The window runs in its real modal loop;
// only the questions and messages are answered by the test.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <deque>
#include <filesystem>

#include "CAddressManager.h"
#include "CMainFormDlg.h"
#include "KontaktaWindows.h"
#include "WindowScript.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "kontakta.h"

using namespace addressbook;
using namespace kontaktatest;
using kontakta::CMainFormDlg;

namespace {

// How the user tries to leave: twice, answering No (stay) the first time
// and Yes (leave without saving) the second.
enum class WayOut { EscapeInTheList, CloseButton, SaveAndClose, MenuExit };

void TryToLeave(CMainFormDlg& w, WayOut way) {
  switch (way) {
    case WayOut::EscapeInTheList: {
      QWidget* grid = Grid(w.List().Host());
      ASSERT_NE(grid, nullptr);
      grid->setFocus();
      QTest::keyClick(grid, Qt::Key_Escape);
      break;
    }
    case WayOut::CloseButton: w.close(); break;
    case WayOut::SaveAndClose: w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger(); break;
    case WayOut::MenuExit: w.findChild<QAction*>(QString::number(CMainFormDlg::ID_EXIT))->trigger(); break;
  }
}

TEST_F(Registered, AnUnwritableBookLeavesItsWindowEveryWayAfterAQuestion) {
  const std::string program = testsupport::CurrentTestDir();
  const std::string folder = program + "/userdata/config", file = folder + "/addressbook.cfg";
  // Why the book's folder cannot be made: a file "userdata" in its place,
  // or no permission (the save helper's fault for the folder: the tests
  // run as root).
  const struct Cause {
    bool fileInThePlace;
    const char* reason;
  } causes[] = {{true, "im Pfad steht eine Datei, wo ein Ordner sein müsste"},
                {false, "keine Berechtigung für diesen Ordner oder diese Datei"}};
  const struct Way {
    const char* name;
    WayOut way;
    bool saves;  // the way saves first (and says why it cannot)
    bool tells;  // a save command: the failure is told, not asked about
  } ways[] = {
      {"Escape in the list", WayOut::EscapeInTheList, false, false},
      {"the close button", WayOut::CloseButton, true, false},
      {"Speichern und schließen", WayOut::SaveAndClose, true, true},
      {"Datei > Beenden", WayOut::MenuExit, true, true},
  };
  struct Row {
    Cause cause;
    Way way;
  };
  std::vector<Row> rows;
  for (const Cause& cause : causes)
    for (const Way& way : ways) rows.push_back({cause, way});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.way.name) + ", " + row.cause.reason);
    std::filesystem::remove_all(program + "/userdata");
    std::optional<zel::WriteFaults::Scope> faults;
    if (row.cause.fileInThePlace) {
      ASSERT_TRUE(testsupport::WriteFile(program + "/userdata", "kein Ordner"));
    } else {
      faults.emplace(zel::WriteFaults{.write = [folder](const std::string& path) {
        return path == folder || path == folder + "/" ? EACCES : 0;
      }});
    }
    kontakta::InstallWindows();
    com::ComObject<CAddressManager>* manager = nullptr;
    ASSERT_EQ(com::ComObject<CAddressManager>::CreateInstance(&manager), S_OK);
    manager->AddRef();
    com::Variant opened;
    ASSERT_EQ(manager->Open(com::Bstr(folder).get(), &opened), S_OK);
    EXPECT_EQ(opened.lVal, 0);  // the new file cannot be written
    com::ComPtr<IZelPerson> jan;
    ASSERT_EQ(manager->NewPerson(com::Bstr("Name=Weber, Jan").get(), &jan), S_OK);

    // The window the book is opened over.
    QWidget main;
    auto* button = new QPushButton("Weiter", &main);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    std::vector<std::string> questions, messages;
    std::deque<QMessageBox::StandardButton> answers = {QMessageBox::No, QMessageBox::Yes};
    if (row.way.tells) answers = {QMessageBox::Yes};
    hmqt::Runners r;
    r.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                     QMessageBox::StandardButton) {
      questions.push_back(text);
      if (answers.empty()) return QMessageBox::No;
      const QMessageBox::StandardButton a = answers.front();
      answers.pop_front();
      return a;
    };
    r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    hmqt::ScopedRunners scoped(r);
    bool stayedAfterNo = false, stuck = false;
    QTimer::singleShot(0, [&] {
      auto* w = dynamic_cast<CMainFormDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      Settle(*w);
      // A change in the list: Jan's e-mail.
      w->OnItemEditEnd(0, 5, com::Variant(std::string("jan@example.org")));
      TryToLeave(*w, row.way.way);  // No (or told): stays
      stayedAfterNo = w->isVisible();
      // Yes: leaves without saving (after a save command, with Escape).
      TryToLeave(*w, row.way.tells ? WayOut::EscapeInTheList : row.way.way);
      QCoreApplication::processEvents();
      if (w->isVisible()) {
        stuck = true;
        w->done(2);
      }
    });
    com::Variant result;
    ASSERT_EQ(manager->OpenWindow(&result), S_OK);
    EXPECT_FALSE(stuck) << "the window could not be left";
    EXPECT_TRUE(stayedAfterNo);
    EXPECT_EQ(result.lVal, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    faults.reset();
    // Nothing written; the question said it, or the message after a save
    // command.
    if (row.cause.fileInThePlace) {
      EXPECT_EQ(testsupport::ReadFile(program + "/userdata"), "kein Ordner");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::string cause = "Das Adressbuch konnte nicht gespeichert werden:\n\"" + file + "\"\n\nder Ordner \"" +
                              folder + "\" kann nicht angelegt werden (" + row.cause.reason + ").\n\n";
    if (row.way.tells) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].find(cause), 0u) << messages[0];
      EXPECT_NE(messages[0].find("Ihre Änderungen sind nicht gespeichert und bleiben im Adressbuch (neu: \"Weber, "
                                 "Jan\")"),
                std::string::npos)
          << messages[0];
      EXPECT_EQ(messages[0].find("ohne Speichern schließen?"), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages[0];
    }
    EXPECT_EQ(questions.size(), row.way.tells ? 1u : 2u);
    for (const std::string& text : questions) {
      EXPECT_NE(text.find("ohne Speichern schließen?"), std::string::npos) << text;
      EXPECT_NE(text.find("nicht in die Datei \"" + file + "\" geschrieben (neu: \"Weber, Jan\")"),
                std::string::npos)
          << text;
      // The real cause, in the words the master data use.
      if (row.way.saves && !row.way.tells) {
        EXPECT_EQ(text.find(cause), 0u) << text;
      } else {
        EXPECT_EQ(text.find("konnte nicht gespeichert werden"), std::string::npos) << text;
      }
    }
    // Dropped: the book is back at its file's state (no file: no contact),
    // so nothing dropped comes back in a later window or save. (This
    // expected the change kept in memory, unsaved, before a drop dropped.)
    EXPECT_EQ(manager->Book().GetCount(), 0);
    manager->Release();
  }
}

}  // namespace
