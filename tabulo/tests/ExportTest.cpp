// The spreadsheet export read back from the files: the workbook's sheet
// names, every cell (shared strings resolved, typed values), the comment
// lines, hidden columns, only-selected rows, sheet and workbook naming,
// CSV quoting, the failure lines, and that a failed export writes nothing.
// The save dialog of a new workbook is answered by the test (the offered
// file unless a case says otherwise); the messages are kept.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>

#include <QtGui/QGuiApplication>

#include "CSheetExport.h"
#include "CTabuColumn.h"
#include "ColumnProfile.h"
#include "TabuloTestSupport.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "testsupport/Locale.h"

namespace {

using namespace tabulotest;
using tabulo::CSheetExport;

// One member of a zip file ("" when it is not there).
std::string Entry(const std::string& file, const std::string& entry) {
  const hmtest::RunResult r = hmtest::Run({"/usr/bin/unzip", "-p", file, entry});
  return r.exitCode == 0 ? r.output : std::string();
}
using testsupport::ReadFile;

com::Variant Date(double serial) {
  com::Variant v;
  v.vt = VT_DATE;
  v.date = serial;
  return v;
}

// A workbook read back: its sheet names and each sheet's cells by
// reference, as "text", "=number", "?bool" or "#number" (a number with a
// date or time format).
struct Book {
  std::vector<std::string> sheets;
  std::vector<std::map<std::string, std::string>> cells;
};
Book ReadBook(const std::string& file) {
  Book book;
  const std::string workbook = Entry(file, "xl/workbook.xml");
  const std::regex sheetName("<sheet name=\"([^\"]*)\"");
  for (std::sregex_iterator it(workbook.begin(), workbook.end(), sheetName), end; it != end; ++it)
    book.sheets.push_back((*it)[1]);
  std::vector<std::string> strings;
  const std::string shared = Entry(file, "xl/sharedStrings.xml");
  const std::regex si("<si><t[^>]*>([^<]*)</t></si>");
  for (std::sregex_iterator it(shared.begin(), shared.end(), si), end; it != end; ++it) strings.push_back((*it)[1]);
  const std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(?:/>|>(?:<v>([^<]*)</v>)?</c>)");
  for (std::size_t i = 1; i <= book.sheets.size(); ++i) {
    const std::string xml = Entry(file, "xl/worksheets/sheet" + std::to_string(i) + ".xml");
    std::map<std::string, std::string> cells;
    for (std::sregex_iterator it(xml.begin(), xml.end(), cell), end; it != end; ++it) {
      const std::string attributes = (*it)[2], value = (*it)[3];
      if (attributes.find("t=\"s\"") != std::string::npos)
        cells[(*it)[1]] = strings.at(std::stoul(value));
      else if (attributes.find("t=\"b\"") != std::string::npos)
        cells[(*it)[1]] = "?" + value;
      else if (attributes.find(" s=") != std::string::npos)
        cells[(*it)[1]] = "#" + value;
      else
        cells[(*it)[1]] = "=" + value;
    }
    book.cells.push_back(cells);
  }
  return book;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    profile.SetString("", "ExportFolder", folder.path().toStdString());
    profile.SetDword("", "OpenAfterExport", 1);
    profile.Remove("", "ExportFormat");
    CSheetExport::ForgetActiveWorkbook();
    hmqt::Runners replaced;
    replaced.openWithDesktop = [this](const std::string& path) {
      opened.push_back(path);
      return opens;
    };
    // The next answer, else the offered file.
    replaced.chooseFile = [this](QWidget*, const hmqt::FileChoice& choice) -> std::optional<std::string> {
      choices.push_back(choice);
      const QCursor* cursor = QGuiApplication::overrideCursor();
      cursors.push_back(cursor == nullptr ? Qt::ArrowCursor : cursor->shape());
      if (answers.empty()) return choice.folder + "/" + choice.name;
      std::optional<std::string> answer = answers.front();
      answers.pop_front();
      return answer;
    };
    replaced.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    runners = std::make_unique<hmqt::ScopedRunners>(replaced);
  }
  void TearDown() override {
    profile.Remove("", "ExportFolder");
    profile.Remove("", "ExportFormat");
    profile.Remove("", "OpenAfterExport");
    CSheetExport::ForgetActiveWorkbook();
  }
  std::string Path(const std::string& name) const { return folder.path().toStdString() + "/" + name; }
  QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
  BOOL Do(List& l, BOOL newMap, BOOL onlySelected, const char* title, const char* comments = "") {
    BOOL done = FALSE;
    EXPECT_EQ(l.ctrl->ExportExcel(newMap, onlySelected, com::Bstr(title), com::Bstr(comments), &done), S_OK);
    return done;
  }

  QTemporaryDir folder;
  hmqt::Profile profile{tabulo::kTabuloProfileKey};
  std::unique_ptr<hmqt::ScopedRunners> runners;
  std::vector<std::string> opened;
  bool opens = true;  // what opening by the desktop answers
  std::vector<hmqt::FileChoice> choices;
  std::vector<Qt::CursorShape> cursors;  // the cursor while each dialog was shown
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> messages;
};

TEST_F(Export, CommentsHeaderAndRowsLandInTheirRows) {
  List l({{"Name", 80, DataType_BStr, 0}, {"Dicke", 80, DataType_R8, 0}});
  l.Add({"x", 1.5});
  ASSERT_EQ(Do(l, TRUE, FALSE, "T", "a\n\nb\n"), TRUE);
  const Book book = ReadBook(Path("T.xlsx"));
  EXPECT_EQ(book.sheets, std::vector<std::string>{"T"});
  // An empty comment line and the row after the comments stay empty.
  const std::map<std::string, std::string> expected = {
      {"A1", "a"}, {"A3", "b"}, {"A5", "Name"}, {"B5", "Dicke"}, {"A6", "x"}, {"B6", "=1.5"}};
  EXPECT_EQ(book.cells.at(0), expected);
  EXPECT_EQ(opened, std::vector<std::string>{Path("T.xlsx")});
}

TEST_F(Export, HiddenColumnsLeaveNoGapAndOnlySelectedMayBeHeaderOnly) {
  List l({{"A", 80, DataType_BStr, 0}, {"B", -80, DataType_BStr, 0}, {"C", 80, DataType_BStr, 0}});
  l.Add({"a", "b", "c"});
  l.Add({"d", "e", "f"});
  ASSERT_EQ(Do(l, TRUE, FALSE, "All"), TRUE);
  EXPECT_EQ(ReadBook(Path("All.xlsx")).cells.at(0),
            (std::map<std::string, std::string>{{"A1", "A"}, {"B1", "C"}, {"A2", "a"}, {"B2", "c"}, {"A3", "d"}, {"B3", "f"}}));
  l.ctrl->put_SelectedRows(com::Variant());
  ASSERT_EQ(Do(l, TRUE, TRUE, "None"), TRUE);
  EXPECT_EQ(ReadBook(Path("None.xlsx")).cells.at(0), (std::map<std::string, std::string>{{"A1", "A"}, {"B1", "C"}}));
  l.ctrl->put_SelectedRows(Positions({1}));
  ASSERT_EQ(Do(l, TRUE, TRUE, "One"), TRUE);
  EXPECT_EQ(ReadBook(Path("One.xlsx")).cells.at(0),
            (std::map<std::string, std::string>{{"A1", "A"}, {"B1", "C"}, {"A2", "d"}, {"B2", "f"}}));
}

TEST_F(Export, SheetAndWorkbookNamesCountUpWithoutCase) {
  List l({{"A", 80, DataType_BStr, 0}});
  ASSERT_EQ(Do(l, TRUE, FALSE, "T"), TRUE);
  ASSERT_EQ(Do(l, FALSE, FALSE, "T"), TRUE);
  ASSERT_EQ(Do(l, FALSE, FALSE, "T"), TRUE);
  EXPECT_EQ(ReadBook(Path("T.xlsx")).sheets, (std::vector<std::string>{"T", "T (1)", "T (2)"}));
  // A new workbook under a taken name, then "t" beside "T".
  ASSERT_EQ(Do(l, TRUE, FALSE, "T"), TRUE);
  ASSERT_EQ(Do(l, FALSE, FALSE, "t"), TRUE);
  EXPECT_EQ(ReadBook(Path("T (1).xlsx")).sheets, (std::vector<std::string>{"T", "t (1)"}));
  EXPECT_EQ(ReadBook(Path("T.xlsx")).sheets.size(), 3u);
  // Ctrl+X: all rows into a new workbook "Tabelle".
  QTest::keyClick(l.grid(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(ReadBook(Path("Tabelle.xlsx")).sheets, std::vector<std::string>{"Tabelle"});
}

TEST_F(Export, CellsKeepTheirTypes) {
  List l({{"I", 60, DataType_I4, 0},
          {"R", 60, DataType_R8, 0},
          {"B", 60, DataType_Bool, 0},
          {"D", 60, DataType_Date, 0},
          {"Z", 60, DataType_Time, 0},
          {"S", 60, DataType_BStr, 0},
          {"E", 60, static_cast<::DataType>(3), 0}});
  // A column of no known type gives an error value: an empty cell.
  l.Add({7, 2.25, true, Date(46369), Date(0.25), "Text", "x"});
  ASSERT_EQ(Do(l, TRUE, FALSE, "Typen"), TRUE);
  const std::map<std::string, std::string> row = ReadBook(Path("Typen.xlsx")).cells.at(0);
  EXPECT_EQ(row.at("A2"), "=7");
  EXPECT_EQ(row.at("B2"), "=2.25");
  EXPECT_EQ(row.at("C2"), "?1");
  EXPECT_EQ(row.at("D2"), "#46369");  // 13.12.2026 as a day number
  EXPECT_EQ(row.at("E2"), "#0.25");
  EXPECT_EQ(row.at("F2"), "Text");
  EXPECT_EQ(row.count("G2"), 0u);
  const std::string styles = Entry(Path("Typen.xlsx"), "xl/styles.xml");
  EXPECT_NE(styles.find("formatCode=\"dd.mm.yyyy\""), std::string::npos);
  EXPECT_NE(styles.find("formatCode=\"hh:mm:ss\""), std::string::npos);
}

TEST_F(Export, CsvQuotesCommaQuoteAndLineFeedInTheCLocale) {
  testsupport::LocaleSwitch german;
  german.Enter("de_DE.UTF-8");
  profile.SetString("", "ExportFormat", "csv");
  List l({{"Text", 80, DataType_BStr, 0}, {"Zahl", 80, DataType_R8, 0}});
  l.Add({"a,b", 1.5});
  l.Add({"say \"hi\"", 2});
  l.Add({"l1\nl2", 0.25});
  ASSERT_EQ(Do(l, TRUE, FALSE, "Liste"), TRUE);
  EXPECT_EQ(ReadFile(Path("Liste.csv")),
            "Text,Zahl\r\n\"a,b\",1.5\r\n\"say \"\"hi\"\"\",2\r\n\"l1\nl2\",0.25\r\n");
  ASSERT_EQ(Do(l, FALSE, FALSE, "Liste"), TRUE);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("Liste - Liste (1).csv"))));
  EXPECT_EQ(opened.back(), Path("Liste - Liste (1).csv"));
}

TEST_F(Export, FailuresAreLoggedAndWriteNothing) {
  zel::CRegistryKey::FullPath("SOFTWARE\\Halvemark\\Tabulo\\Monitoring").set("WindowName", "Export Test");
  zel::CMonitorReceiver receiver("Export Test");
  ASSERT_TRUE(receiver.isOpen());
  zel::CMonitor::getMonitor()->initialize("SOFTWARE\\Halvemark\\Tabulo");
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  profile.SetDword("", "OpenAfterExport", 0);

  // Nothing written yet: no active workbook.
  EXPECT_EQ(Do(l, FALSE, FALSE, "T"), FALSE);
  ASSERT_EQ(Do(l, TRUE, FALSE, "T"), TRUE);
  const std::string before = ReadFile(Path("T.xlsx"));
  const QStringList files = Files();
  struct Case {
    BOOL newMap;
    const char* title;
  };
  // A name too long or with a character a sheet may not have, into the
  // active and into a new workbook; a new workbook without a name.
  const Case cases[] = {{FALSE, "a:b"}, {FALSE, "0123456789012345678901234567890x"}, {TRUE, "x/y"}, {TRUE, "[z]"},
                        {TRUE, ""}};
  for (const Case& c : cases) EXPECT_EQ(Do(l, c.newMap, FALSE, c.title), FALSE) << c.title;
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(ReadFile(Path("T.xlsx")), before);
  // The failed sheets are not part of the workbook either.
  ASSERT_EQ(Do(l, FALSE, FALSE, "ok"), TRUE);
  EXPECT_EQ(ReadBook(Path("T.xlsx")).sheets, (std::vector<std::string>{"T", "ok"}));

  // The active workbook's file gone; no folder to write into.
  QFile::remove(QString::fromStdString(Path("T.xlsx")));
  EXPECT_EQ(Do(l, FALSE, FALSE, "T"), FALSE);
  profile.SetString("", "ExportFolder", Path("missing/deeper"));
  answers = {Path("missing/deeper/T.xlsx")};
  EXPECT_EQ(Do(l, TRUE, FALSE, "T"), FALSE);
  EXPECT_TRUE(opened.empty());
  // Each failure was told once.
  EXPECT_EQ(messages.size(), 8u);

  std::vector<std::string> lines;
  for (const std::string& raw : receiver.receiveAll(300)) lines.push_back(raw.substr(20));
  zel::CMonitor::getMonitor()->cleanup();
  const std::string head = "ERROR:    CTabuloCtrl::ExportExcel - ";
  EXPECT_EQ(lines, (std::vector<std::string>{head + "no active workbook", head + "unexpected error",
                                             head + "unexpected error", head + "unexpected error",
                                             head + "unexpected error", head + "error creating workbook",
                                             head + "no active workbook", head + "error creating instance"}));
}

TEST_F(Export, TheHeaderMenusEntryShowsTheDialogFirst) {
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  hmqt::Runners cancel;
  cancel.execDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  {
    hmqt::ScopedRunners scoped(cancel);
    EXPECT_FALSE(l.view()->MenuRunExport());
  }
  EXPECT_TRUE(Files().empty());
  hmqt::Runners accept;
  accept.execDialog = [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Export nach Excel ...");
    // A picture of the dialog for a person to look at.
    const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
    QDir().mkpath(folder);
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(folder + "/tabulo-export-dialog.png"));
    EXPECT_TRUE(testsupport::LooksRight(dialog));
    dialog.hide();
    return static_cast<int>(QDialog::Accepted);
  };
  hmqt::ScopedRunners scoped(accept);
  EXPECT_TRUE(l.view()->MenuExportAvailable());
  EXPECT_TRUE(l.view()->MenuRunExport());
  EXPECT_EQ(ReadBook(Path("Title.xlsx")).sheets, std::vector<std::string>{"Title"});
}

// A new workbook: the save dialog offers "<title>.xlsx" (".csv" in CSV
// form, "<title> (n)" when taken) in the export folder, and the file goes
// where the answer says, in the form of the answer's extension; the next
// dialog starts in that folder.
TEST_F(Export, ANewWorkbookGoesWhereTheDialogSays) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const std::string other = elsewhere.path().toStdString();
  struct Case {
    const char* format;
    const char* existing;  // a file already in the export folder
    const char* offered;
    std::string answer;  // "" takes the offered file
    bool csv;
  };
  const Case cases[] = {
      {"", "", "T.xlsx", other + "/Liste.xlsx", false},
      {"", "T.xlsx", "T (1).xlsx", "", false},
      {"csv", "", "T.csv", other + "/Liste.csv", true},
      {"", "", "T.xlsx", other + "/Als Text.csv", true},
  };
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered + (" -> " + c.answer));
    for (const QString& file : Files()) QFile::remove(QString::fromStdString(Path(file.toStdString())));
    if (*c.existing) {
      ASSERT_TRUE(testsupport::WriteFile(Path(c.existing), "alt"));
    }
    profile.SetString("", "ExportFolder", folder.path().toStdString());
    profile.SetString("", "ExportFormat", c.format);
    choices.clear();
    opened.clear();
    if (!c.answer.empty()) answers = {c.answer};
    const std::string written = c.answer.empty() ? Path(c.offered) : c.answer;
    ASSERT_EQ(Do(l, TRUE, FALSE, "T"), TRUE);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].mode, hmqt::FileChoice::Mode::Save);
    EXPECT_EQ(choices[0].caption, "Tabelle exportieren");
    EXPECT_EQ(choices[0].folder, folder.path().toStdString());
    EXPECT_EQ(choices[0].name, c.offered);
    if (c.csv) {
      EXPECT_EQ(ReadFile(written), "A\r\na\r\n");
    } else {
      EXPECT_EQ(ReadBook(written).sheets, std::vector<std::string>{"T"});
    }
    EXPECT_EQ(opened, std::vector<std::string>{written});
    if (*c.existing) {
      EXPECT_EQ(ReadFile(Path(c.existing)), "alt");
    }
    // The chosen file is known to the user: no message.
    EXPECT_EQ(messages, std::vector<std::string>{});
    // The next new workbook is offered beside this one.
    ASSERT_EQ(Do(l, TRUE, FALSE, "Weiter"), TRUE);
    EXPECT_EQ(choices.back().folder, std::filesystem::path(written).parent_path().string());
  }
}

// Cancelled: nothing written, FALSE, no message, nothing opened, and the
// active workbook stays the one written before; the header menu's export
// with its dialog alike. A caller's wait cursor (Ctrl+X) gives way to the
// arrow while the dialog is shown.
TEST_F(Export, ACancelledDialogWritesNothingAndSaysNothing) {
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  ASSERT_EQ(Do(l, TRUE, FALSE, "T"), TRUE);
  const QStringList files = Files();
  opened.clear();
  answers = {std::nullopt};
  EXPECT_EQ(Do(l, TRUE, FALSE, "Neu"), FALSE);
  answers = {std::nullopt};
  QTest::keyClick(l.grid(), Qt::Key_X, Qt::ControlModifier);
  ASSERT_EQ(cursors.size(), 3u);
  EXPECT_EQ(cursors[2], Qt::ArrowCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  hmqt::Runners accept;
  accept.execDialog = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
  {
    hmqt::ScopedRunners scoped(accept);
    answers = {std::nullopt};
    EXPECT_FALSE(l.view()->MenuRunExport());
  }
  EXPECT_EQ(choices.size(), 4u);
  EXPECT_EQ(Files(), files);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(messages, std::vector<std::string>{});
  // Adding still goes to the workbook written before.
  ASSERT_EQ(Do(l, FALSE, FALSE, "Dazu"), TRUE);
  EXPECT_EQ(ReadBook(Path("T.xlsx")).sheets, (std::vector<std::string>{"T", "Dazu"}));
}

// A write that fails is told once, naming the file and the reason; no
// file is left and nothing opened.
TEST_F(Export, AFailedWriteNamesTheFileAndTheReason) {
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  ASSERT_TRUE(testsupport::WriteFile(Path("plain.txt"), "x"));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("Ordner.xlsx"))));
  struct Case {
    std::string answer;
    int fault;  // the error the write meets, 0 for none
    const char* reason;
  };
  const Case cases[] = {
      {Path("plain.txt/T.xlsx"), 0, "im Pfad steht eine Datei, wo ein Ordner sein müsste"},
      {Path("voll.xlsx"), ENOSPC, "auf dem Datenträger ist kein Platz mehr"},
      {Path("voll.csv"), ENOSPC, "auf dem Datenträger ist kein Platz mehr"},
      {Path("Ordner.xlsx"), 0, "an dieser Stelle steht ein Ordner, keine Datei"},
  };
  const QStringList files = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    messages.clear();
    answers = {c.answer};
    const int fault = c.fault;
    {
      const zel::WriteFaults::Scope faults({.write = [fault](const std::string&) { return fault; }});
      EXPECT_EQ(Do(l, TRUE, FALSE, "T"), FALSE);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Export nach Excel fehlgeschlagen.\n\n", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("\"" + c.answer + "\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
  }
  EXPECT_EQ(Files(), files);
  EXPECT_TRUE(opened.empty());
}

// A file the user did not choose (a CSV sheet added beside the workbook)
// is named after the write, as is a file the desktop could not open; a
// chosen file that is not to be opened is not.
TEST_F(Export, AFileTheUserDidNotChooseOrThatCannotBeOpenedIsNamed) {
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  profile.SetString("", "ExportFormat", "csv");
  ASSERT_EQ(Do(l, TRUE, FALSE, "Liste"), TRUE);
  EXPECT_TRUE(messages.empty());
  // A file of an earlier run beside it is not written over.
  ASSERT_TRUE(testsupport::WriteFile(Path("Liste - Liste (1).csv"), "alt"));
  ASSERT_EQ(Do(l, FALSE, FALSE, "Liste"), TRUE);
  EXPECT_EQ(ReadFile(Path("Liste - Liste (1).csv")), "alt");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Die Tabelle wurde gespeichert:\n\"" + Path("Liste - Liste (2).csv") + "\"");
  EXPECT_EQ(opened.back(), Path("Liste - Liste (2).csv"));
  profile.Remove("", "ExportFormat");
  opens = false;
  ASSERT_EQ(Do(l, TRUE, FALSE, "Offen"), TRUE);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Die Tabelle wurde gespeichert:\n\"" + Path("Offen.xlsx") +
                             "\"\n\nSie konnte nicht geöffnet werden: für diese Art von Datei ist kein Programm "
                             "eingerichtet.");
  profile.SetDword("", "OpenAfterExport", 0);
  ASSERT_EQ(Do(l, TRUE, FALSE, "Zu"), TRUE);
  EXPECT_EQ(messages.size(), 2u);
}

// The active workbook changed on disk since the export (saved by the
// spreadsheet program) is not rewritten: adding is refused with its name.
TEST_F(Export, AWorkbookChangedSinceIsNotRewritten) {
  List l({{"A", 80, DataType_BStr, 0}});
  l.Add({"a"});
  ASSERT_EQ(Do(l, TRUE, FALSE, "T"), TRUE);
  const std::string changed = ReadFile(Path("T.xlsx")) + "x";
  ASSERT_TRUE(testsupport::WriteFile(Path("T.xlsx"), changed));
  EXPECT_EQ(Do(l, FALSE, FALSE, "Dazu"), FALSE);
  EXPECT_EQ(ReadFile(Path("T.xlsx")), changed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("„" + Path("T.xlsx") + "“ wurde seit dem Export geändert"), std::string::npos)
      << messages[0];
}

TEST(ExportLines, TheSplitterTrimsAndDropsAnEmptyRest) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{"", {}}, {"a\n\nb\n", {"a", "", "b"}}, {" a \n  ", {"a"}}, {"x", {"x"}}, {"\n", {""}}};
  for (const Case& c : cases) EXPECT_EQ(tabulo::SplitLines(c.text, '\n'), c.lines) << c.text;
}

}  // namespace
