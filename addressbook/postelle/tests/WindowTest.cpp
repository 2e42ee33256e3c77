// The contacts window over the in-process manager: an update from a vCard
// file (also under a German locale), a source that cannot be read, the
// choice of a file or folder, OK with the default folder, an update without
// a chosen file, and a person's detail window opened through the opener.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QDir>

#include <filesystem>

#include "CMainFormDlg.h"
#include "COutlookManager.h"
#include "HelpRecorder.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "guikit/CBlinkStatic.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "testsupport/Environment.h"
#include "testsupport/Locale.h"
#include "testsupport/LogCapture.h"

using guikit::CRegAccess;

using postelle::CMainFormDlg;
using postelle::COutlookManager;

namespace {

const char* const kSection = "InterfaceSettings";

std::string Fixture(const char* name) { return std::string(POSTELLE_FIXTURES) + "/" + name; }

struct Manager {
  com::ComObject<COutlookManager>* object = nullptr;
  std::string dir = testsupport::CurrentTestDir();
  // cache: the text of the folder's cache file before Open ("" for none);
  // opened: what Open reports for it.
  // folder: the book's folder in place of the test's own.
  explicit Manager(const std::string& cache = "", LONG opened = 1, const std::string& folder = "") {
    if (!folder.empty()) dir = folder;
    if (!cache.empty()) {
      EXPECT_TRUE(testsupport::WriteFile(dir + "/outlookcache.cfg", cache));
    }
    EXPECT_EQ(com::ComObject<COutlookManager>::CreateInstance(&object), S_OK);
    object->AddRef();
    com::Variant isOpened;
    EXPECT_EQ(object->Open(com::Bstr(dir).get(), &isOpened), S_OK);
    EXPECT_EQ(isOpened.lVal, opened);
  }
  ~Manager() { object->Release(); }
  std::string Cache() const { return testsupport::ReadFile(dir + "/outlookcache.cfg"); }
};

void Choose(const std::string& file) {
  CRegAccess settings("Halvemark", "Postelle");
  settings.WriteProfileInt(kSection, "DefaultFolder", 0);
  settings.WriteProfileString(kSection, "FolderId", file.c_str());
  settings.WriteProfileString(kSection, "FolderName", QDir(QString::fromStdString(file)).dirName().toUtf8().constData());
}

void Show(QWidget& w) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

void Screenshot(QWidget& w, const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  EXPECT_TRUE(w.grab().save(folder + "/" + name + ".png"));
}

// Messages shown, file choices answered.
struct Prompts {
  std::vector<std::string> messages;
  std::vector<std::string> choices;
  std::vector<hmqt::FileChoice::Mode> modes;
  hmqt::ScopedRunners scoped{Make()};
  hmqt::Runners Make() {
    hmqt::Runners r;
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice& choice) -> std::optional<std::string> {
      modes.push_back(choice.mode);
      if (choices.empty()) return std::nullopt;
      std::string c = choices.front();
      choices.erase(choices.begin());
      return c;
    };
    return r;
  }
};

class PostelleWindow : public testsupport::GermanLocaleTest {};

TEST_F(PostelleWindow, AnUpdateSavesTheCacheAndItsTimeInTheCLocale) {
  Manager m;
  Prompts prompts;
  Choose(Fixture("twelve_items.vcf"));
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  EXPECT_EQ(w.windowTitle(), "Kontaktdatei-Schnittstelle");
  EXPECT_FALSE(w.DefaultFolderBox()->isChecked());
  EXPECT_TRUE(w.FolderEdit()->isEnabled());
  EXPECT_EQ(w.FolderEdit()->text().toStdString(), Fixture("twelve_items.vcf"));
  EXPECT_EQ(w.CountEdit()->text(), "0");
  EXPECT_EQ(w.LastUpdateEdit()->text(), "");
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  // The cards not taken are named with why, on the line and in a message.
  const std::string notTaken =
      "Achtung: Von 12 Kontakten konnten nur 10 erfolgreich aktualisiert werden. Nicht übernommen:\n"
      "\"Bauherren\": Gruppe, keine Person\n\"Planer\": Gruppe, keine Person";
  EXPECT_EQ(w.Status()->text().toStdString(), notTaken);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{notTaken});
  EXPECT_EQ(w.Status()->GetBkColor(), QColor(255, 104, 32));
  EXPECT_EQ(w.CountEdit()->text(), "10");
  EXPECT_FALSE(w.LastUpdateEdit()->text().isEmpty());
  Screenshot(w, "postelle-window");
  // The cache holds the ten persons; the time is "%f" with a point.
  std::string cache = m.Cache();
  std::size_t persons = 0;
  for (std::size_t p = cache.find("<PERSON "); p != std::string::npos; p = cache.find("<PERSON ", p + 1)) ++persons;
  EXPECT_EQ(persons, 10u);
  const std::string last = CRegAccess("Halvemark", "Postelle").GetProfileString(kSection, "LastUpdate", "");
  EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]{6}$").match(QString::fromStdString(last)).hasMatch()) << last;
}

// A cache file that could not be read whole is kept as "<file>.bak" before
// the update's save replaces it, and the window names the copy once.
TEST(PostelleWindowFlows, AnUnreadCacheIsKeptAsABackupBeforeTheUpdateReplacesIt) {
  const std::string damaged = testsupport::ReadFile(std::string(ADDRESSBOOK_FIXTURES) + "/damaged.cfg");
  ASSERT_FALSE(damaged.empty());
  Manager m(damaged, 0);
  const std::string file = m.dir + "/outlookcache.cfg";
  Choose(Fixture("twelve_items.vcf"));
  Prompts prompts;
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  EXPECT_EQ(testsupport::ReadFile(file + ".bak"), damaged);
  EXPECT_EQ(m.Cache().find("Mustermann"), std::string::npos);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].find("\"" + file + ".bak\""), std::string::npos) << prompts.messages[0];
  // The second update names the cards not taken, no copy any more.
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].find(".bak"), std::string::npos) << prompts.messages[1];
  EXPECT_FALSE(std::filesystem::exists(file + ".bak.1"));
}

TEST(PostelleWindowFlows, AnUnreadableSourceTurnsRedAndChangesNothing) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\PostelleWindowTest", "PostelleWindowTest");
  Manager m;
  Choose(Fixture("v40_weber.vcf"));
  {
    CMainFormDlg w(&m.object->Book(), m.object);
    Show(w);
    QTest::mouseClick(w.Button(210), Qt::LeftButton);
    EXPECT_EQ(w.Status()->GetBkColor(), QColor(0, 255, 0));
  }
  const std::string cache = m.Cache();
  const std::string last = CRegAccess("Halvemark", "Postelle").GetProfileString(kSection, "LastUpdate", "");
  ASSERT_EQ(m.object->Book().GetCount(), 1);
  log.Lines();
  Choose(Fixture("missing.vcf"));
  Prompts prompts;
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  EXPECT_EQ(w.Status()->GetBkColor(), QColor(255, 0, 0));
  EXPECT_EQ(w.Status()->text(), "Fehler bei Verbindungsaufbau mit Kontaktdatei");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Fehler bei Verbindungsaufbau mit Kontaktdatei: Die Kontaktdatei \"" +
                                     Fixture("missing.vcf") +
                                     "\" gibt es nicht.\n\nWählen Sie mit \"...\" einen Ordner mit .vcf-Dateien oder "
                                     "tragen Sie eine lesbare .vcf-Datei in das Feld ein, oder schalten Sie \"Verwende "
                                     "Standardordner\" ein.");
  EXPECT_EQ(m.object->Book().GetCount(), 1);
  EXPECT_EQ(m.Cache(), cache);
  EXPECT_EQ(CRegAccess("Halvemark", "Postelle").GetProfileString(kSection, "LastUpdate", ""), last);
  EXPECT_EQ(w.CountEdit()->text(), "1");
  const std::vector<testsupport::LogLine> lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().level, zel::LEVEL_ERROR);
  EXPECT_EQ(lines.back().text.rfind("CPersonCollection::Import - Unable to open Kontaktdatei", 0), 0u);
}

// An update whose cache folder cannot be made names that as the reason,
// as the address book and the master data do, not a file that is gone.
TEST(PostelleWindowFlows, AnUpdateNamesACacheFolderThatCannotBeMade) {
  const std::string folder = testsupport::CurrentTestDir() + "/userdata/config";
  Manager m("", 0, folder);
  Choose(Fixture("twelve_items.vcf"));
  Prompts prompts;
  std::optional<zel::WriteFaults::Scope> faults(
      std::in_place, zel::WriteFaults{.write = [folder](const std::string& path) { return path == folder ? EACCES : 0; }});
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  faults.reset();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], hmqt::SaveFailureText("Das Adressbuch", folder + "/outlookcache.cfg",
                                                       "der Ordner \"" + folder +
                                                           "\" kann nicht angelegt werden (keine Berechtigung "
                                                           "f\u00fcr diesen Ordner oder diese Datei)"));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Without the default folder the red line is followed by a message naming
// the folder and what the user can do.
TEST(PostelleWindowFlows, AMissingDefaultFolderIsNamedWithWhatToDo) {
  const std::string data = testsupport::CurrentTestDir() + "/data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  Manager m;
  Prompts prompts;
  CRegAccess settings("Halvemark", "Postelle");
  settings.WriteProfileInt(kSection, "DefaultFolder", 1);
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  EXPECT_EQ(w.Status()->GetBkColor(), QColor(255, 0, 0));
  EXPECT_EQ(w.Status()->text(), "Fehler bei Verbindungsaufbau mit Kontaktdatei");
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{
                "Fehler bei Verbindungsaufbau mit Kontaktdatei: Den Standardordner \"" + data +
                "/halvemark/contacts\" gibt es nicht.\n\nLegen Sie dort Ihre Kontakte als .vcf-Dateien ab (aus Ihrem "
                "Mail- oder Adressprogramm exportiert), oder schalten Sie \"Verwende Standardordner\" aus und wählen "
                "Sie mit \"...\" einen Ordner mit .vcf-Dateien oder tragen Sie eine .vcf-Datei in das Feld ein."}));
}

TEST(PostelleWindowFlows, ChoosingAFileOrFolderAndOkWithTheDefaultFolder) {
  Manager m;
  Prompts prompts;
  CRegAccess settings("Halvemark", "Postelle");
  settings.WriteProfileInt(kSection, "DefaultFolder", 1);
  settings.WriteProfileString(kSection, "FolderId", nullptr);
  settings.WriteProfileString(kSection, "FolderName", nullptr);
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  EXPECT_TRUE(w.DefaultFolderBox()->isChecked());
  EXPECT_FALSE(w.FolderEdit()->isEnabled());
  EXPECT_FALSE(w.Button(217)->isEnabled());
  // Cleared without a chosen file: the update asks for one.
  w.DefaultFolderBox()->click();
  EXPECT_TRUE(w.Button(217)->isEnabled());
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{"Bittte wählen Sie einen Kontakte-Ordner ( Knopf [...] )"}));
  EXPECT_EQ(w.Status()->text(), "");
  // "..." asks for a folder; a folder of cards is taken and read by the
  // update, a file that is no vCard is refused.
  prompts.choices = {Fixture("folder"), Fixture("folder/readme.txt")};
  QTest::mouseClick(w.Button(217), Qt::LeftButton);
  ASSERT_EQ(prompts.modes.size(), 1u);
  EXPECT_EQ(prompts.modes[0], hmqt::FileChoice::Mode::Folder);
  EXPECT_EQ(w.FolderEdit()->text().toStdString(), Fixture("folder"));
  prompts.messages.clear();
  QTest::mouseClick(w.Button(217), Qt::LeftButton);
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{"Der gewählte Ordner ist kein \"Kontakte\" Ordner."}));
  EXPECT_EQ(w.FolderEdit()->text().toStdString(), Fixture("folder"));
  prompts.messages.clear();
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  EXPECT_EQ(w.Status()->text(), "Die Aktualisierung wurde erfolgreich abgeschlossen.");
  EXPECT_EQ(w.CountEdit()->text(), "3");
  // A single file may be typed into the field: the update reads it.
  w.FolderEdit()->clear();
  QTest::keyClicks(w.FolderEdit(), QString::fromStdString(Fixture("twelve_items.vcf")));
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  EXPECT_EQ(w.CountEdit()->text(), "10");
  EXPECT_EQ(prompts.messages.size(), 1u);
  // Ticked again: OK stores 1 and empty names, although a folder was chosen.
  w.DefaultFolderBox()->click();
  QTest::mouseClick(w.Button(1), Qt::LeftButton);
  EXPECT_EQ(w.result(), 1);
  EXPECT_EQ(settings.GetProfileInt(kSection, "DefaultFolder", -1), 1);
  EXPECT_EQ(settings.GetProfileString(kSection, "FolderId", "x"), "");
  EXPECT_EQ(settings.GetProfileString(kSection, "FolderName", "x"), "");
}

TEST(PostelleWindowFlows, EscapeStoresNothing) {
  Manager m;
  Prompts prompts;
  Choose(Fixture("folder"));
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  w.DefaultFolderBox()->click();
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.result(), 0);
  EXPECT_EQ(CRegAccess("Halvemark", "Postelle").GetProfileInt(kSection, "DefaultFolder", -1), 0);
}

TEST(PostelleWindowFlows, F1GoesToTheHostAsOnHtmlHelp) {
  Manager m;
  com::ComPtr<addressbook::HelpRecorder> sink(new addressbook::HelpRecorder);
  ASSERT_EQ(sink->Advise(static_cast<IConnectionPointContainer*>(m.object)), S_OK);
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(sink->calls, (std::vector<std::pair<LONG, LONG>>{{CMainFormDlg::kHelpContext, 1}}));
  sink->Unadvise();
}

TEST(PostelleDetail, OpenDetailWindowHandsTheContactsFileToTheOpener) {
  Manager m;
  Choose(Fixture("folder"));
  std::vector<std::string> opened;
  COutlookManager::SetOpener([&](const std::string& path) {
    opened.push_back(path);
    return true;
  });
  CMainFormDlg w(&m.object->Book(), m.object);
  Show(w);
  QTest::mouseClick(w.Button(210), Qt::LeftButton);
  ASSERT_EQ(m.object->Book().GetCount(), 3);
  com::ComPtr<IZelPersonCollection> persons;
  ASSERT_EQ(m.object->get_Persons(&persons), S_OK);
  com::ComPtr<IZelPerson> first;
  ASSERT_EQ(persons->GetLastSelected(&first), S_OK);
  ASSERT_TRUE(first);
  com::Variant shown;
  ASSERT_EQ(m.object->OpenDetailWindow(first.get(), &shown), S_OK);
  EXPECT_EQ(shown.vt, VT_BOOL);
  EXPECT_EQ(shown.boolVal, VARIANT_FALSE);
  ASSERT_EQ(opened.size(), 1u);
  // The file that holds the first person's card.
  EXPECT_EQ(opened[0].rfind(Fixture("folder/"), 0), 0u) << opened[0];
  EXPECT_NE(testsupport::ReadFile(opened[0]).find(m.object->Book().GetItem(0)->GetLastName()), std::string::npos);
  COutlookManager::SetOpener(nullptr);
}

}  // namespace
