// What the user dropped in the address book's window stays dropped: after
// "Das Adressbuch ohne Speichern schließen?" → Ja the book is back at its
// file's state. Reopened and left by every way, with another contact saved
// afterwards, or with the program's own later save and its end, the
// dropped contact never reaches the list or the file. In a book whose
// file could not be read whole the same holds against what the book read
// of it.
#include <QAction>

#include <filesystem>
#include <functional>
#include <map>

#include "CAddressManager.h"
#include "CMainFormDlg.h"
#include "KontaktaWindows.h"
#include "WindowScript.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "kontakta.h"

using namespace addressbook;
using namespace kontaktatest;
using kontakta::CMainFormDlg;

namespace {

struct Manager {
  com::ComObject<CAddressManager>* object = nullptr;
  std::string dir;
  explicit Manager(std::string folder) : dir(std::move(folder)) {
    kontakta::InstallWindows();
    EXPECT_EQ(com::ComObject<CAddressManager>::CreateInstance(&object), S_OK);
    object->AddRef();
    com::Variant opened;
    EXPECT_EQ(object->Open(com::Bstr(dir).get(), &opened), S_OK);
  }
  ~Manager() { object->Release(); }
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;
  CPersonCollection& Book() { return object->Book(); }
  LONG OpenWindow() {
    com::Variant result;
    EXPECT_EQ(object->OpenWindow(&result), S_OK);
    return result.lVal;
  }
};

CPerson* Named(CPersonCollection& book, const std::string& name) {
  return book.FindFirst([&](const CPerson& p) { return p.GetName() == name; });
}

// Name → e-mail of the contacts a book holds.
std::map<std::string, std::string> Mails(CPersonCollection& book) {
  std::map<std::string, std::string> mails;
  for (const auto& [id, person] : book) mails[person->GetName()] = person->GetEMail();
  return mails;
}

std::map<std::string, std::string> MailsInFile(const std::string& dir) {
  CPersonCollection book;
  EXPECT_TRUE(book.Load(CAddressManager::BookFile(dir)));
  return Mails(book);
}

// The rows of the window's list: name → e-mail (column 5).
std::map<std::string, std::string> Rows(CMainFormDlg& w) {
  std::map<std::string, std::string> rows;
  for (LONG i = 0; i < w.List().GetRowCount(); ++i) {
    com::ComPtr<ITabuRow> row = w.List().GetRow(i);
    rows[kontakta::CTabulo::TextValue(row.get(), 0)] = kontakta::CTabulo::TextValue(row.get(), 5);
  }
  return rows;
}

LONG RowOf(CMainFormDlg& w, CPersonCollection& book, const std::string& name) {
  return kontakta::CTabulo::Position(w.List().GetRowWithId(Named(book, name)->GetId()).get());
}

// The window opened, Erika's e-mail changed to "verworfen@example.org" and
// all of it dropped with Escape ("ohne Speichern schließen?" → Ja). The one
// question asked, or "" where there was not exactly one.
std::string DropErikasEdit(Manager& manager) {
  Script s;
  s.answers = {QMessageBox::Yes};
  s.steps.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<CMainFormDlg&>(d);
    w.OnItemEditEnd(RowOf(w, manager.Book(), "Mustermann, Erika"), 5, com::Variant(std::string("verworfen@example.org")));
    QWidget* grid = Grid(w.List().Host());
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_EQ(manager.OpenWindow(), 2);
  EXPECT_EQ(s.questions.size(), 1u);
  return s.questions.size() == 1 ? s.questions[0] : std::string();
}

TEST_F(Registered, WhatTheUserDroppedStaysDroppedEveryWayOut) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::map<std::string, std::string> start = {{"Mustermann, Erika", "erika@example.org"},
                                                    {"Lang, Otto", "otto@example.org"}};
  // What follows the drop.
  enum class After { Escape, CloseButton, SaveAndClose, MenuExit, Enter, SaveAnother, ProgramSavesAndEnds };
  const struct Row {
    const char* name;
    After after;
  } rows[] = {{"reopened, Escape", After::Escape},
              {"reopened, the close button", After::CloseButton},
              {"reopened, Speichern und schließen", After::SaveAndClose},
              {"reopened, Datei > Beenden", After::MenuExit},
              {"reopened, Enter", After::Enter},
              {"reopened, another contact changed and saved", After::SaveAnother},
              {"the program's own save, then its end", After::ProgramSavesAndEnds}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(CAddressManager::BookFile(dir));
    {
      Manager writer(dir);
      for (const auto& [name, mail] : start) {
        com::ComPtr<IZelPerson> person;
        ASSERT_EQ(writer.object->NewPerson(com::Bstr("Name=" + name + ";EMail=" + mail).get(), &person), S_OK);
      }
      com::Variant saved;
      ASSERT_EQ(writer.object->Save(com::Bstr(dir).get(), &saved), S_OK);
      ASSERT_EQ(saved.lVal, 1);
    }
    const std::string file = CAddressManager::BookFile(dir), written = testsupport::ReadFile(file);
    auto manager = std::make_unique<Manager>(dir);
    // A contact the program made (as "Katalogdaten" makes one), then in the
    // window Erika's e-mail changed, and all of it dropped with Escape.
    com::ComPtr<IZelPerson> jan;
    ASSERT_EQ(manager->object->NewPerson(com::Bstr("Name=Weber, Jan;EMail=jan@example.org").get(), &jan), S_OK);
    {
      const std::string question = DropErikasEdit(*manager);
      ASSERT_FALSE(question.empty());
      EXPECT_NE(question.find("ohne Speichern schließen?"), std::string::npos) << question;
      EXPECT_NE(question.find("neu: \"Weber, Jan\"; geändert: \"Mustermann, Erika\""), std::string::npos)
          << question;
    }
    EXPECT_EQ(Mails(manager->Book()), start);
    EXPECT_EQ(testsupport::ReadFile(file), written);

    std::map<std::string, std::string> expected = start;
    if (row.after == After::ProgramSavesAndEnds) {
      com::Variant saved;
      ASSERT_EQ(manager->object->Save(com::Bstr(dir).get(), &saved), S_OK);
      EXPECT_EQ(saved.lVal, 1);
      manager.reset();
    } else {
      Script s;  // no question expected: nothing is changed but what the row does
      s.steps.push_back([&](QDialog& d) {
        auto& w = dynamic_cast<CMainFormDlg&>(d);
        EXPECT_EQ(Rows(w), start);
        switch (row.after) {
          case After::Escape: {
            QWidget* grid = Grid(w.List().Host());
            ASSERT_NE(grid, nullptr);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Escape);
            break;
          }
          case After::CloseButton: w.close(); break;
          case After::SaveAndClose: w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger(); break;
          case After::MenuExit: w.findChild<QAction*>(QString::number(CMainFormDlg::ID_EXIT))->trigger(); break;
          case After::Enter: QTest::keyClick(&w, Qt::Key_Return); break;
          case After::SaveAnother:
            w.OnItemEditEnd(RowOf(w, manager->Book(), "Lang, Otto"), 5, com::Variant(std::string("lang@example.org")));
            w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
            break;
          case After::ProgramSavesAndEnds: break;
        }
        EXPECT_FALSE(w.isVisible());
      });
      manager->OpenWindow();
      if (row.after == After::SaveAnother) expected["Lang, Otto"] = "lang@example.org";
      EXPECT_EQ(Mails(manager->Book()), expected);
      manager.reset();  // the program ends
    }
    EXPECT_EQ(MailsInFile(dir), expected);
  }
}

// A book whose file is damaged holds what could be read of it. An edit in
// the window dropped ("ohne Speichern schließen?" → Ja) is gone: the book
// is back at what it read, the question says so instead of promising the
// file's content, and neither the program's later save nor a reopened
// window brings "verworfen@example.org" back. A reopened window over a
// book the program changed since (a contact it made) asks before it is
// left, and what it then saves is in the file (the damaged file kept as a
// copy).
TEST_F(Registered, ADropInAnUnreadBookDropsAndAReopenedWindowKeepsItsChanges) {
  enum class After { ProgramSaves, ReopenedAndSaved };
  for (const After after : {After::ProgramSaves, After::ReopenedAndSaved}) {
    SCOPED_TRACE(after == After::ProgramSaves ? "the program's save" : "reopened, left, then saved");
    const std::string dir = testsupport::CurrentTestDir() + (after == After::ProgramSaves ? "/a" : "/b");
    std::filesystem::create_directories(dir);
    const std::string file = CAddressManager::BookFile(dir);
    const std::string damaged = testsupport::ReadFile(std::string(KONTAKTA_FIXTURES) + "/damaged.cfg");
    ASSERT_TRUE(testsupport::WriteFile(file, damaged));
    auto manager = std::make_unique<Manager>(dir);
    ASSERT_TRUE(manager->Book().IsFileUnread());
    const std::map<std::string, std::string> read = Mails(manager->Book());
    ASSERT_EQ(read.count("Mustermann, Erika"), 1u);
    {
      const std::string question = DropErikasEdit(*manager);
      ASSERT_FALSE(question.empty());
      EXPECT_NE(question.find("ohne Speichern schließen?"), std::string::npos) << question;
      EXPECT_NE(question.find("geändert: \"Mustermann, Erika\""), std::string::npos) << question;
      EXPECT_EQ(question.find("was die Datei enthält"), std::string::npos) << question;
      EXPECT_NE(question.find("kann nicht gelesen werden"), std::string::npos) << question;
    }
    EXPECT_EQ(Mails(manager->Book()), read);
    EXPECT_EQ(testsupport::ReadFile(file), damaged);
    std::map<std::string, std::string> expected = read;
    if (after == After::ProgramSaves) {
      com::Variant saved;
      ASSERT_EQ(manager->object->Save(com::Bstr(dir).get(), &saved), S_OK);
      EXPECT_EQ(saved.lVal, 1);
    } else {
      // The program makes a contact; the window opened again shows it and
      // does not let it go without a question (No: stay), then saves it.
      com::ComPtr<IZelPerson> jan;
      ASSERT_EQ(manager->object->NewPerson(com::Bstr("Name=Neu, Nina;EMail=nina@example.org").get(), &jan), S_OK);
      expected["Neu, Nina"] = "nina@example.org";
      Script s;
      s.answers = {QMessageBox::No};
      s.steps.push_back([&](QDialog& d) {
        auto& w = dynamic_cast<CMainFormDlg&>(d);
        EXPECT_EQ(Rows(w), expected);
        QWidget* grid = Grid(w.List().Host());
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);  // No: stays
        EXPECT_TRUE(w.isVisible());
        w.Action(CMainFormDlg::ID_SAVE_AND_CLOSE)->trigger();
        EXPECT_FALSE(w.isVisible());
      });
      EXPECT_EQ(manager->OpenWindow(), 1);
      ASSERT_EQ(s.questions.size(), 1u);
      EXPECT_NE(s.questions[0].find("neu: \"Neu, Nina\""), std::string::npos) << s.questions[0];
      EXPECT_EQ(s.messages.size(), 1u);  // the damaged file kept as a copy
    }
    manager.reset();
    EXPECT_EQ(MailsInFile(dir), expected);
    EXPECT_EQ(testsupport::ReadFile(file).find("verworfen@example.org"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(file + ".bak"), damaged);
  }
}

}  // namespace
