// The catalogue document over the model's project: New, Open, Save and
// Save As, the example catalogue's protection, the save prompt, the one
// building, the views' hints; and the start dialog that Open shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/coapi.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "hmqt/ButtonTexts.h"
#include "hmqt/Runners.h"
#include "layers/Usages.h"
#include "quadrel.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "testsupport/LogCapture.h"
#include "guikit/AppProfile.h"
#include "guikit/CListCtrlEx.h"

using guikit::AppProfile;

namespace {

namespace fs = std::filesystem;

struct HintView : CVokView {
  using CVokView::CVokView;
  void OnUpdate(int hint) override {
    hints.push_back(hint);
    // A view reloading during Open cannot move the chosen configuration.
    openLocked.push_back(GetDocument().IsOpenLocked());
  }
  std::vector<int> hints;
  std::vector<bool> openLocked;
};

class Doc : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinDocTest");
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    fs::copy_file(QUADREL_PATH, folder + "Quadrel.so");
    CVokApp app(folder);
    ASSERT_TRUE(app.RegisterComponent("Quadrel.so"));
    host.updateTitle = [this] { ++titles; };
    host.addRecentFile = [this](const std::string& path) { recent.push_back(path); };
    hmqt::Runners r;
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton) {
      questions.push_back(text);
      offered.push_back(buttons);
      saveTexts.push_back(hmqt::ButtonText(QMessageBox::Save));
      return reply;
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice& c) -> std::optional<std::string> {
      choices.push_back(c);
      return chosen;
    };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
    CVokDoc::ControlHeld() = [this] { return control; };
  }
  void TearDown() override {
    CVokDoc::ControlHeld() = [] { return false; };
    AppProfile().RemoveSection("VokDoc");
    com::SetProgramFolder("");
  }
  std::string folder;
  CVokDoc::Host host;
  int titles = 0;
  std::vector<std::string> recent, questions, messages;
  std::vector<QMessageBox::StandardButtons> offered;  // the buttons of each question
  std::vector<std::string> saveTexts;                 // and the text of its Save button
  std::vector<hmqt::FileChoice> choices;
  QMessageBox::StandardButton reply = QMessageBox::No;
  std::optional<std::string> chosen;
  bool control = false;
  std::unique_ptr<hmqt::ScopedRunners> runners;
  // The start dialog answers with startAnswer when startOk, else is
  // cancelled.
  std::string startAnswer;
  bool startOk = false;
  void AnswerStartDialog() {
    host.startDialog = [this](std::string& path) {
      path = startAnswer;
      return startOk;
    };
  }
};

std::string BuildingName(CVokDoc& doc) {
  IZelBuilding* building = doc.GetBuilding();
  if (!building) return "<none>";
  BSTR name = nullptr;
  building->get_Name(&name);
  std::string text = com::BstrToUtf8(name);
  SysFreeString(name);
  building->Release();
  return text;
}

LONG BuildingCount(CVokDoc& doc) {
  IZelProject* project = doc.GetProject();
  IZelBuildingCollection* buildings = nullptr;
  project->get_Buildings(&buildings);
  com::Variant count;
  buildings->get_Count(&count);
  buildings->Release();
  project->Release();
  VariantChangeType(&count, &count, 0, VT_I4);
  return count.lVal;
}

TEST_F(Doc, NewSaveOpenRoundTrip) {
  CVokDoc doc(host);
  HintView view(doc);
  EXPECT_EQ(doc.GetProject(), nullptr);
  EXPECT_EQ(doc.GetBuilding(), nullptr);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
  EXPECT_EQ(doc.GetProjectTitle(), "unbenannt");
  EXPECT_FALSE(doc.IsModified());
  // The one building is made at the first access, and found at the next.
  EXPECT_EQ(BuildingName(doc), "IST-Zustand");
  EXPECT_EQ(BuildingName(doc), "IST-Zustand");
  EXPECT_EQ(BuildingCount(doc), 1);
  IZelBuildingCfg* cfg = doc.GetBuildingCfg();
  ASSERT_NE(cfg, nullptr);
  cfg->Release();

  const std::string file = folder + "Katalog 1.vep";
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.OnSaveDocument(file));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(fs::exists(file));

  CVokDoc other(host);
  HintView otherView(other);
  other.SetModifiedFlag();
  ASSERT_TRUE(other.OnOpenDocument(file));
  EXPECT_FALSE(other.IsModified());
  EXPECT_EQ(other.GetProjectTitle(), "Katalog 1");
  EXPECT_EQ(recent.back(), file);
  EXPECT_EQ(BuildingCount(other), 1);
  EXPECT_EQ(BuildingName(other), "IST-Zustand");
  EXPECT_EQ(other.GetCurCfgName(), "");  // the building holds no configuration
  EXPECT_EQ(otherView.hints, std::vector<int>{CVokDoc::kCatalogue});
  EXPECT_EQ(otherView.openLocked, std::vector<bool>{true});
  EXPECT_FALSE(other.IsOpenLocked());
}

TEST_F(Doc, FailedOpenKeepsTheCatalogue) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  IZelProject* before = doc.GetProject();
  doc.SetModifiedFlag();
  EXPECT_FALSE(doc.OnOpenDocument(folder + "missing.vep"));
  IZelProject* after = doc.GetProject();
  EXPECT_EQ(after, before);
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.IsOpenLocked());
  before->Release();
  after->Release();
}

// Permission checks as another user: root may write anything, so as root
// the file-system identity of this thread becomes nobody's for the scope.
class AsNobody {
 public:
  AsNobody() {
    if (::geteuid() != 0) return;
    ::setfsgid(65534);
    ::setfsuid(65534);
    dropped_ = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == 65534;
  }
  ~AsNobody() {
    ::setfsuid(0);
    ::setfsgid(0);
  }
  bool Works() const { return ::geteuid() != 0 || dropped_; }

 private:
  bool dropped_ = false;
};

// A folder everyone may use, so that nobody can write there too.
std::string SharedFolder() {
  std::string folder = "/tmp/hm-docsave-XXXXXX";
  if (!::mkdtemp(folder.data())) return {};
  ::chmod(folder.c_str(), 0777);
  return folder + "/";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every failed save names the file and the reason; the document keeps its
// last good path and its changes, the file on disk stays as it was, and
// "Ja" at the exit question does not let the program end.
TEST_F(Doc, FailedSavesSayWhyAndKeepPathChangesAndFile) {
  const std::string shared = SharedFolder();
  ASSERT_FALSE(shared.empty());
  // A case's arrangement: given the document saved as good in base, it
  // sets the target the save goes to and puts the obstacle in place.
  using Arrange = std::function<void(CVokDoc& doc, const std::string& base, std::string& good, std::string& target)>;
  std::optional<zel::WriteFaults::Scope> faults;
  struct Case {
    const char* name;
    bool saveAs;           // "Speichern unter" to target, else "Katalog speichern"
    const char* reason;    // in the message
    bool needsOtherUser;   // a permission case
    Arrange arrange;
  } cases[] = {
      {"folder that cannot be written", true, "keine Berechtigung", true,
       [](CVokDoc&, const std::string& base, std::string&, std::string& target) {
         fs::create_directories(base + "zu");
         ::chmod((base + "zu").c_str(), 0555);
         target = base + "zu/Neu.vep";
       }},
      {"folder removed meanwhile", false, "nicht (mehr) vorhanden", false,
       // The catalogue lives in a folder that is removed while it is open.
       [this](CVokDoc& doc, const std::string& base, std::string& good, std::string& target) {
         fs::create_directories(base + "weg");
         chosen = base + "weg/Katalog.vep";
         ASSERT_TRUE(doc.OnFileSaveAs());
         good = target = base + "weg/Katalog.vep";
         fs::remove_all(base + "weg");
       }},
      {"read-only file", false, "schreibgeschützt", true,
       [](CVokDoc&, const std::string&, std::string& good, std::string&) { ::chmod(good.c_str(), 0444); }},
      {"full disk", false, "kein Platz mehr", false,
       [&](CVokDoc&, const std::string&, std::string&, std::string&) {
         faults.emplace(zel::WriteFaults{.write = [](const std::string&) { return ENOSPC; }});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = shared + c.name + "/";
    fs::create_directories(base + "gut");
    ::chmod(base.c_str(), 0777);
    ::chmod((base + "gut").c_str(), 0777);
    CVokDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    chosen = base + "gut/Katalog.vep";
    ASSERT_TRUE(doc.OnFileSaveAs());
    std::string good = base + "gut/Katalog.vep";
    ::chmod(good.c_str(), 0666);
    const std::string before = testsupport::ReadFile(good);
    std::string target = good;
    ASSERT_NO_FATAL_FAILURE(c.arrange(doc, base, good, target));
    doc.SetModifiedFlag();
    messages.clear();
    const std::string pathBefore = doc.GetPathName();
    AsNobody nobody;
    if (c.needsOtherUser && !nobody.Works()) {
      faults.reset();
      continue;
    }
    if (c.saveAs) {
      chosen = target;
      EXPECT_FALSE(doc.OnFileSaveAs());
    } else {
      EXPECT_FALSE(doc.OnFileSave());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Contains(messages[0], "konnte nicht gespeichert werden")) << messages[0];
    EXPECT_TRUE(Contains(messages[0], "\"" + target + "\"")) << messages[0];
    EXPECT_TRUE(Contains(messages[0], c.reason)) << messages[0];
    EXPECT_EQ(doc.GetPathName(), pathBefore);
    EXPECT_TRUE(doc.IsModified());
    if (fs::exists(good)) {
      EXPECT_EQ(testsupport::ReadFile(good), before);
    }
    if (target != good) {
      EXPECT_FALSE(fs::exists(target));
    }
    // "Ja" at the exit question saves to the document's path: where that
    // fails too, it says so again and the program does not end.
    reply = QMessageBox::Yes;
    EXPECT_EQ(doc.QuerySaveModified(), c.saveAs);
    reply = QMessageBox::No;
    EXPECT_EQ(messages.size(), c.saveAs ? 1u : 2u);
    EXPECT_EQ(doc.IsModified(), !c.saveAs);
    faults.reset();
    // Nothing but the catalogue and its lock is left in its folder.
    for (const auto& entry : fs::directory_iterator(base + "gut"))
      EXPECT_TRUE(entry.path().filename() == "Katalog.vep" || entry.path().filename() == ".~lock.Katalog.vep#")
          << entry.path();
  }
  fs::remove_all(shared);
}

// Every open that fails names the file and the reason, with line and
// column where the reader knows them; the open catalogue stays.
TEST_F(Doc, FailedOpensSayWhyAndKeepTheCatalogue) {
  CVokDoc source(host);
  ASSERT_TRUE(source.OnNewDocument());
  ASSERT_TRUE(source.OnSaveDocument(folder + "ganz.vep"));
  const std::string whole = testsupport::ReadFile(folder + "ganz.vep");
  ASSERT_GT(whole.size(), 40u);
  struct Case {
    const char* file;
    std::string content;
    const char* reason;
    bool position;
  } cases[] = {
      {"halb.vep", whole.substr(0, whole.size() / 2), "abgeschnitten", true},
      {"leer.vep", "", "leer", false},
      {"text.vep", "Kein Katalog, nur Text.\n", "keine XML-Datei", true},
      {"fremd.vep", "<?xml version=\"1.0\"?>\n<!-- andere Daten -->\n<ADDRESSBOOK><PERSON/></ADDRESSBOOK>\n",
       "<ADDRESSBOOK>", true},
      {"fehlt.vep", "", "nicht vorhanden", false},
      {"gesperrt.vep", whole, "keine Berechtigung", false},
  };
  const std::string shared = SharedFolder();
  ASSERT_FALSE(shared.empty());
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_TRUE(doc.OnOpenDocument(folder + "ganz.vep"));
  doc.SetModifiedFlag();
  IZelProject* before = doc.GetProject();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const bool unreadable = std::string(c.file) == "gesperrt.vep";
    const std::string path = (unreadable ? shared : folder) + c.file;
    if (std::string(c.file) != "fehlt.vep") {
      ASSERT_TRUE(testsupport::WriteFile(path, c.content));
    }
    if (unreadable) ::chmod(path.c_str(), 0);
    messages.clear();
    questions.clear();
    {
      std::optional<AsNobody> nobody;
      if (unreadable) nobody.emplace();
      if (nobody && !nobody->Works()) continue;
      EXPECT_FALSE(doc.OnOpenDocument(path));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Contains(messages[0], "\"" + path + "\" konnte nicht geöffnet werden")) << messages[0];
    EXPECT_TRUE(Contains(messages[0], c.reason)) << messages[0];
    EXPECT_EQ(Contains(messages[0], "Zeile ") && Contains(messages[0], "Spalte "), c.position) << messages[0];
    EXPECT_TRUE(questions.empty());
    IZelProject* after = doc.GetProject();
    EXPECT_EQ(after, before);
    if (after) after->Release();
    EXPECT_EQ(doc.GetPathName(), folder + "ganz.vep");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.IsOpenLocked());
  }
  before->Release();
  fs::remove_all(shared);
}

// Two documents on one catalogue: the second is told who has it in use;
// a save over a file changed since it was read asks first; what either
// saved is never overwritten unasked. A lock left by an ended process of
// this host is taken over; the lock goes with the document.
TEST_F(Doc, TwoProgramsOnOneCatalogue) {
  const std::string file = folder + "Gemeinsam.vep";
  const std::string lock = folder + ".~lock.Gemeinsam.vep#";
  {
    CVokDoc maker(host);
    ASSERT_TRUE(maker.OnNewDocument());
    ASSERT_TRUE(maker.OnSaveDocument(file));
  }
  auto first = std::make_unique<CVokDoc>(host);
  ASSERT_TRUE(first->OnOpenDocument(file));
  EXPECT_EQ(first->HeldLock(), lock);
  const std::string mark = testsupport::ReadFile(lock);
  EXPECT_EQ(std::count(mark.begin(), mark.end(), ','), 3) << mark;
  char hostName[256] = {};
  ::gethostname(hostName, sizeof hostName - 1);
  EXPECT_TRUE(Contains(mark, std::string(",") + hostName + ",")) << mark;

  // The second is told on opening; "Nein" keeps its own catalogue.
  CVokDoc second(host);
  ASSERT_TRUE(second.OnNewDocument());
  reply = QMessageBox::No;
  EXPECT_FALSE(second.OnOpenDocument(file));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(Contains(questions[0], "\"" + file + "\" wird seit ")) << questions[0];
  EXPECT_TRUE(Contains(questions[0], std::string("auf dem Rechner \"") + hostName + "\" bearbeitet")) << questions[0];
  EXPECT_EQ(second.GetPathName(), "unbenannt");
  reply = QMessageBox::Yes;
  ASSERT_TRUE(second.OnOpenDocument(file));
  EXPECT_EQ(second.HeldLock(), "");  // the first keeps it
  EXPECT_EQ(testsupport::ReadFile(lock), mark);

  // The first saves; the second's save would overwrite that: it asks, and
  // "Nein" writes nothing.
  first->SetModifiedFlag();
  ASSERT_TRUE(first->OnFileSave());
  const std::string saved = testsupport::ReadFile(file);
  IZelBuilding* building = second.GetBuilding();
  ASSERT_NE(building, nullptr);
  building->put_Name(com::Bstr("Zweiter Stand"));
  building->Release();
  second.SetModifiedFlag();
  questions.clear();
  messages.clear();
  reply = QMessageBox::No;
  EXPECT_FALSE(second.OnFileSave());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(Contains(questions[0], "\"" + file + "\" wurde geändert, seit sie hier geöffnet")) << questions[0];
  EXPECT_TRUE(second.IsModified());
  EXPECT_EQ(testsupport::ReadFile(file), saved);
  EXPECT_TRUE(messages.empty());
  // "Ja" overwrites, knowingly; then the first is asked in turn.
  reply = QMessageBox::Yes;
  ASSERT_TRUE(second.OnFileSave());
  EXPECT_TRUE(Contains(testsupport::ReadFile(file), "Zweiter Stand"));
  questions.clear();
  reply = QMessageBox::No;
  first->SetModifiedFlag();
  EXPECT_FALSE(first->OnFileSave());
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(Contains(testsupport::ReadFile(file), "Zweiter Stand"));
  // Its own saves in a row ask nothing.
  questions.clear();
  ASSERT_TRUE(second.OnFileSave());
  ASSERT_TRUE(second.OnFileSave());
  EXPECT_TRUE(questions.empty());

  // The lock goes with the document that holds it.
  first.reset();
  EXPECT_FALSE(fs::exists(lock));
  // A lock of an ended process of this host is taken over unasked.
  ASSERT_TRUE(testsupport::WriteFile(lock, std::string("alt,") + hostName + ",01.01.2026 08:00,999999999-1\n"));
  CVokDoc third(host);
  questions.clear();
  ASSERT_TRUE(third.OnOpenDocument(file));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(third.HeldLock(), lock);
  EXPECT_NE(testsupport::ReadFile(lock), std::string("alt,") + hostName + ",01.01.2026 08:00,999999999-1\n");
  // One of another host cannot be told to be over: it is asked about.
  CVokDoc fourth(host);
  ASSERT_TRUE(testsupport::WriteFile(lock, "kollege,anderer-rechner,14.12.2026 17:30,4242-17\n"));
  reply = QMessageBox::No;
  EXPECT_FALSE(fourth.OnOpenDocument(file));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(Contains(questions[0], "seit 14.12.2026 17:30 von kollege auf dem Rechner \"anderer-rechner\""))
      << questions[0];
}

// The changed-on-disk question before a save offers "Speichern unter …"
// beside Ja and Nein, and names a second Merulin that the lock tells of.
TEST_F(Doc, TheChangedOnDiskQuestionOffersSaveAsAndNamesTheOtherMerulin) {
  const std::string file = folder + "Zu zweit.vep";
  {
    CVokDoc maker(host);
    ASSERT_TRUE(maker.OnNewDocument());
    ASSERT_TRUE(maker.OnSaveDocument(file));
  }
  CVokDoc first(host), second(host);
  ASSERT_TRUE(first.OnOpenDocument(file));
  reply = QMessageBox::Yes;
  ASSERT_TRUE(second.OnOpenDocument(file));  // "trotzdem öffnen"
  first.SetModifiedFlag();
  ASSERT_TRUE(first.OnFileSave());
  const std::string firsts = testsupport::ReadFile(file);
  IZelBuilding* building = second.GetBuilding();
  ASSERT_NE(building, nullptr);
  building->put_Name(com::Bstr("Zweiter Stand"));
  building->Release();
  second.SetModifiedFlag();
  char hostName[256] = {};
  ::gethostname(hostName, sizeof hostName - 1);

  // "Nein": nothing is written, the changes stay.
  questions.clear();
  offered.clear();
  reply = QMessageBox::No;
  EXPECT_FALSE(second.OnFileSave());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(offered[0], QMessageBox::Yes | QMessageBox::No | QMessageBox::Save);
  EXPECT_EQ(saveTexts.back(), "Speichern unter …");
  EXPECT_TRUE(Contains(questions[0], "\"" + file + "\" wurde geändert, seit sie hier geöffnet")) << questions[0];
  // The first holds the lock: the question names it.
  EXPECT_TRUE(Contains(questions[0], "von einem zweiten Merulin")) << questions[0];
  EXPECT_TRUE(Contains(questions[0], std::string("auf dem Rechner \"") + hostName + "\"")) << questions[0];
  EXPECT_FALSE(Contains(questions[0], "anderen Programm")) << questions[0];
  EXPECT_TRUE(second.IsModified());
  EXPECT_EQ(testsupport::ReadFile(file), firsts);
  EXPECT_TRUE(choices.empty());

  // "Ja": overwritten, knowingly.
  reply = QMessageBox::Yes;
  ASSERT_TRUE(second.OnFileSave());
  EXPECT_TRUE(Contains(testsupport::ReadFile(file), "Zweiter Stand"));
  EXPECT_FALSE(second.IsModified());

  // The first is asked in turn; its own lock tells nothing of the other,
  // so the question keeps "ein anderes Programm". "Speichern unter …"
  // writes its state to another file and keeps both.
  const std::string seconds = testsupport::ReadFile(file);
  first.SetModifiedFlag();
  questions.clear();
  offered.clear();
  reply = QMessageBox::Save;
  chosen = folder + "Erste Fassung.vep";
  ASSERT_TRUE(first.OnFileSave());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(offered[0], QMessageBox::Yes | QMessageBox::No | QMessageBox::Save);
  EXPECT_TRUE(Contains(questions[0], "(von einem anderen Programm)")) << questions[0];
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(first.GetPathName(), *chosen);
  EXPECT_FALSE(first.IsModified());
  EXPECT_EQ(testsupport::ReadFile(file), seconds);
  EXPECT_FALSE(Contains(testsupport::ReadFile(*chosen), "Zweiter Stand"));
  // A cancelled chooser saves nothing and keeps the changes.
  second.SetModifiedFlag();
  ASSERT_TRUE(testsupport::WriteFile(file, firsts));
  chosen.reset();
  EXPECT_FALSE(second.OnFileSave());
  EXPECT_TRUE(second.IsModified());
  EXPECT_EQ(testsupport::ReadFile(file), firsts);
}

// A catalogue without write permission opens read-only: Speichern refuses
// with the reason and offers "Speichern unter …"; the exit question's
// "Ja" does the same. Save As onto such a file is refused. (Root may write
// any file: mode 0444 counts as read-only for it too.)
TEST_F(Doc, AReadOnlyCatalogueIsRefusedAndSaveAsOffered) {
  const std::string file = folder + "Nur lesen.vep", foreign = folder + "Fremd.vep";
  {
    CVokDoc maker(host);
    ASSERT_TRUE(maker.OnNewDocument());
    ASSERT_TRUE(maker.OnSaveDocument(file));
    ASSERT_TRUE(maker.OnSaveDocument(foreign));
  }
  ::chmod(file.c_str(), 0444);
  ::chmod(foreign.c_str(), 0444);
  const std::string before = testsupport::ReadFile(file);
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnOpenDocument(file));
  IZelBuilding* building = doc.GetBuilding();
  ASSERT_NE(building, nullptr);
  building->put_Name(com::Bstr("Geändert"));
  building->Release();
  doc.SetModifiedFlag();

  for (const bool atExit : {false, true}) {
    SCOPED_TRACE(atExit ? "the exit question's Ja" : "Speichern");
    questions.clear();
    offered.clear();
    messages.clear();
    int asked = 0;
    if (atExit) {
      // "Ja" at the exit question, then Cancel at the refusal.
      hmqt::Runners r;
      r.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton) {
        questions.push_back(text);
        offered.push_back(buttons);
        return ++asked == 1 ? QMessageBox::Yes : QMessageBox::Cancel;
      };
      hmqt::ScopedRunners answers(r);
      EXPECT_FALSE(doc.QuerySaveModified());
      ASSERT_EQ(questions.size(), 2u);
      questions.erase(questions.begin());
      offered.erase(offered.begin());
    } else {
      reply = QMessageBox::Cancel;
      EXPECT_FALSE(doc.OnFileSave());
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_EQ(saveTexts.back(), "Speichern unter …");
    }
    EXPECT_TRUE(Contains(questions[0], "\"" + file + "\"")) << questions[0];
    EXPECT_TRUE(Contains(questions[0], "die Datei ist schreibgeschützt")) << questions[0];
    EXPECT_TRUE(offered[0] & QMessageBox::Save);
    EXPECT_EQ(hmqt::ButtonText(QMessageBox::Save), "");  // only while asked
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(choices.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(testsupport::ReadFile(file), before);
    EXPECT_EQ(doc.GetPathName(), file);
  }

  // Save As onto another read-only file: refused with the reason.
  chosen = foreign;
  const std::string foreignBefore = testsupport::ReadFile(foreign);
  EXPECT_FALSE(doc.OnFileSaveAs());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Contains(messages[0], "\"" + foreign + "\"")) << messages[0];
  EXPECT_TRUE(Contains(messages[0], "die Datei ist schreibgeschützt")) << messages[0];
  EXPECT_EQ(testsupport::ReadFile(foreign), foreignBefore);
  EXPECT_EQ(doc.GetPathName(), file);

  // "Speichern unter …" at the refusal: the chooser, the new file written,
  // and the catalogue goes on with it, writable.
  choices.clear();
  questions.clear();
  reply = QMessageBox::Save;
  chosen = folder + "Kopie.vep";
  EXPECT_TRUE(doc.OnFileSave());
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(doc.GetPathName(), *chosen);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(Contains(testsupport::ReadFile(*chosen), "Geändert"));
  EXPECT_EQ(testsupport::ReadFile(file), before);
  questions.clear();
  doc.SetModifiedFlag();
  EXPECT_TRUE(doc.OnFileSave());
  EXPECT_TRUE(questions.empty());
}

TEST_F(Doc, ExampleCatalogueIsWrittenOnlyWithControl) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  fs::create_directories(folder + "any");
  const std::string example = folder + "any/BEISPIELPROJEKT.VEP";
  EXPECT_FALSE(doc.OnSaveDocument(example));
  EXPECT_FALSE(fs::exists(example));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Sie können das Beispielprojekt nicht überschreiben."), std::string::npos);
  control = true;
  EXPECT_TRUE(doc.OnSaveDocument(example));
  EXPECT_TRUE(fs::exists(example));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Doc, UntitledInAnyCapitalsSavesAs) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  AppProfile().SetString("VokDoc", "LastProjectPath", folder);
  EXPECT_FALSE(doc.OnFileSave());  // the chooser was cancelled
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].mode, hmqt::FileChoice::Mode::Save);
  EXPECT_EQ(choices[0].name, "unbenannt");
  EXPECT_EQ(choices[0].folder, folder);
  chosen = folder + "UNBENANNT";
  ASSERT_TRUE(doc.OnFileSaveAs());
  EXPECT_EQ(doc.GetPathName(), folder + "UNBENANNT.vep");
  // Saved once, Save writes in place.
  choices.clear();
  EXPECT_TRUE(doc.OnFileSave());
  EXPECT_TRUE(choices.empty());
  // "unbenannt" in any capitals (and no path) is no file yet.
  for (const char* path : {"unbenannt", "UNBENANNT", "Unbenannt", ""}) EXPECT_TRUE(CVokDoc::IsUntitled(path)) << path;
  for (const char* path : {"/k/unbenannt", "unbenannt.vep"}) EXPECT_FALSE(CVokDoc::IsUntitled(path)) << path;
}

// Saving a new catalogue starts in the home folder, not at the root; the
// next chooser starts where the last catalogue was saved, and a folder
// that is gone by then counts as none.
TEST_F(Doc, SaveAsStartsAtHomeThenWhereTheLastCatalogueWent) {
  const std::string home = QDir::homePath().toStdString();
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.OnFileSaveAs());  // cancelled
  fs::create_directories(folder + "kataloge");
  chosen = folder + "kataloge/neu.vep";
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_TRUE(doc.OnNewDocument());
  chosen.reset();
  EXPECT_FALSE(doc.OnFileSaveAs());
  fs::remove_all(folder + "kataloge");
  EXPECT_FALSE(doc.OnFileSaveAs());
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].folder, home);
  EXPECT_EQ(choices[1].folder, home);
  EXPECT_EQ(choices[2].folder, folder + "kataloge");
  EXPECT_EQ(choices[3].folder, home);
}

// The names Qt's open dialog lists in a folder for a filter, as a user
// sees them in its file list.
QStringList Listed(const std::string& folder, const std::string& filter) {
  QFileDialog dialog(nullptr, "", QString::fromStdString(folder), QString::fromStdString(filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.show();
  auto* view = dialog.findChild<QListView*>("listView");
  if (!view || !view->model()) return {};
  // The folder is read in the background; what it lists settles.
  if (!QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000)) return {};
  QTest::qWait(200);
  QStringList names;
  for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
  return names;
}

// "Katalog speichern" starts in the catalogues' folder and a name typed
// without an extension is saved as a ".vep" file: the start dialog's file
// chooser lists it there, the recent list names it.
TEST_F(Doc, ANameTypedWithoutExtensionIsSavedAsACatalogueTheOpenDialogLists) {
  fs::create_directories(folder + "kataloge");
  std::ofstream(folder + "kataloge/Notiz.txt") << "no catalogue";
  AppProfile().SetString("VokDoc", "LastProjectPath", folder + "kataloge");
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  chosen = folder + "kataloge/Wand";  // typed "Wand"
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].folder, folder + "kataloge");
  EXPECT_EQ(choices[0].filter, "Kataloge (*.vep)");
  const std::string file = folder + "kataloge/Wand.vep";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder + "kataloge/Wand"));
  EXPECT_EQ(doc.GetPathName(), file);
  EXPECT_EQ(doc.GetProjectTitle(), "Wand");
  EXPECT_EQ(recent.back(), file);
  // The start dialog's "Weitere Dateien ...": its chooser starts in that
  // folder, and Qt's open dialog with its filter lists the file.
  CStartupDlg start({});
  start.show();
  start.OpenButton()->click();
  start.accept();
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[1].mode, hmqt::FileChoice::Mode::Open);
  EXPECT_EQ(choices[1].folder, folder + "kataloge");
  EXPECT_EQ(Listed(choices[1].folder, choices[1].filter), QStringList{"Wand.vep"});
}

// Save As from a folder other than the catalogues' one starts in the
// catalogues' folder, and the recent list gets the file just written,
// also where the document's path still names another.
TEST_F(Doc, TheRecentListGetsTheFileJustSaved) {
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  fs::create_directories(folder + "kataloge");
  fs::create_directories(folder + "anders");
  ASSERT_TRUE(doc.OnSaveDocument(folder + "anders/Alt.vep"));
  EXPECT_EQ(recent.back(), folder + "anders/Alt.vep");
  chosen = folder + "anders/Alt.vep";
  ASSERT_TRUE(doc.OnFileSaveAs());
  AppProfile().SetString("VokDoc", "LastProjectPath", folder + "kataloge");
  chosen = folder + "kataloge/Neu.vep";
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[1].folder, folder + "kataloge");
  EXPECT_EQ(recent.back(), folder + "kataloge/Neu.vep");
  ASSERT_TRUE(doc.OnSaveDocument(folder + "anders/Kopie.vep"));
  EXPECT_EQ(recent.back(), folder + "anders/Kopie.vep");
}

TEST_F(Doc, SavePromptKeepsChangesUnlessSavedOrGivenUp) {
  struct Case {
    QMessageBox::StandardButton reply;
    std::optional<std::string> chooser;
    bool result;
    bool modifiedAfter;
  } cases[] = {
      {QMessageBox::Cancel, std::nullopt, false, true},
      {QMessageBox::Yes, std::nullopt, false, true},  // Save As cancelled: nothing lost
      {QMessageBox::Yes, "saved.vep", true, false},
      {QMessageBox::No, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    CVokDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag();
    reply = c.reply;
    chosen = c.chooser ? std::optional<std::string>(folder + *c.chooser) : std::nullopt;
    questions.clear();
    EXPECT_EQ(doc.QuerySaveModified(), c.result) << c.reply;
    EXPECT_EQ(doc.IsModified(), c.modifiedAfter) << c.reply;
    EXPECT_EQ(questions, std::vector<std::string>{"Sollen die geänderten Werte übernommen werden ?"});
    // New asks the same and keeps everything when it was cancelled.
    doc.SetModifiedFlag();
    const std::string path = doc.GetPathName();
    EXPECT_EQ(doc.OnNewDocument(), c.result);
    if (!c.result) {
      EXPECT_EQ(doc.GetPathName(), path);
    }
  }
  // Without changes nothing is asked.
  CVokDoc clean(host);
  questions.clear();
  EXPECT_TRUE(clean.QuerySaveModified());
  EXPECT_TRUE(questions.empty());
}

TEST_F(Doc, OpenCommandGoesThroughTheStartDialog) {
  CVokDoc saved(host);
  ASSERT_TRUE(saved.OnNewDocument());
  ASSERT_TRUE(saved.OnSaveDocument(folder + "k.vep"));
  AnswerStartDialog();
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnNewDocument());
  doc.OnFileOpen();  // cancelled
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
  startOk = true;
  startAnswer = folder + "k.vep";
  doc.OnFileOpen();
  EXPECT_EQ(doc.GetPathName(), folder + "k.vep");
  startAnswer = "";
  doc.OnFileOpen();
  EXPECT_EQ(doc.GetPathName(), "unbenannt");
}

// "Nein" at the question before another catalogue gives the changes up for
// the one to come; when none comes (the start dialog cancelled, the file
// damaged), the catalogue on screen still holds them, and they are still
// unsaved: leaving later asks again.
TEST_F(Doc, ChangesGivenUpForACatalogueThatDidNotComeAreStillUnsaved) {
  CVokDoc saved(host);
  ASSERT_TRUE(saved.OnNewDocument());
  ASSERT_TRUE(saved.OnSaveDocument(folder + "ganz.vep"));
  const std::string whole = testsupport::ReadFile(folder + "ganz.vep");
  ASSERT_TRUE(testsupport::WriteFile(folder + "halb.vep", whole.substr(0, whole.size() / 2)));
  AnswerStartDialog();
  CVokDoc doc(host);
  ASSERT_TRUE(doc.OnOpenDocument(folder + "ganz.vep"));
  reply = QMessageBox::No;
  const struct {
    const char* what;
    bool ok;
    std::string file;
  } ways[] = {{"start dialog cancelled", false, ""}, {"damaged file", true, folder + "halb.vep"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    doc.SetModifiedFlag();
    startOk = way.ok;
    startAnswer = way.file;
    questions.clear();
    doc.OnFileOpen();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(doc.GetPathName(), folder + "ganz.vep");
    EXPECT_TRUE(doc.IsModified());
  }
  // A catalogue that came takes the place of the changes given up.
  startOk = true;
  startAnswer = folder + "ganz.vep";
  doc.OnFileOpen();
  EXPECT_FALSE(doc.IsModified());
}

// ---------------------------------------------------------------- start dialog

QStringList Entries(CStartupDlg& dlg) {
  QStringList entries;
  for (int i = 0; i < dlg.List()->count(); ++i) entries << dlg.List()->item(i)->text();
  return entries;
}

TEST_F(Doc, StartDialogOffersExistingRecentFiles) {
  const std::string kept = folder + "da.vep";
  ASSERT_TRUE(testsupport::WriteFile(kept, "x"));
  {
    CStartupDlg empty({});
    empty.show();
    EXPECT_EQ(Entries(empty), QStringList{"Weitere Dateien ..."});
  }
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinDocTest", "Merulin Doc Test");
  CStartupDlg dlg({QString::fromStdString(folder + "weg.vep"), "", QString::fromStdString(kept)});
  dlg.show();
  EXPECT_EQ(Entries(dlg), (QStringList{"Weitere Dateien ...", QString::fromStdString(kept)}));
  EXPECT_TRUE(log.Has(4, "CStartupDlg::OnInitDialog - couldn't add MRU item to combobox."));
  EXPECT_TRUE(dlg.OpenButton()->isChecked());
  EXPECT_TRUE(dlg.List()->selectedItems().isEmpty());
  EXPECT_EQ(dlg.windowTitle(), "Merulin");
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  EXPECT_TRUE(dlg.grab().save(shots + "/merulin-startup.png"));
  EXPECT_TRUE(testsupport::LooksRight(dlg));
  // OK without a selection stays.
  QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  dlg.List()->SelectRow(1);
  QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetPath().toStdString(), kept);
}

// A recent file in a folder with umlauts is listed and drawn whole, the
// dots over "Ö" inside its row, whether the name came composed ("Ö") or
// decomposed ("O" and the combining diaeresis, as some file systems hand
// names out); choosing it gives back its path as it is.
TEST_F(Doc, StartDialogDrawsUmlauts) {
  const std::string composed = folder + "Kunden \u00d6st #1/a.vep";
  const std::string decomposed = folder + "Kunden O\u0308st #2/b.vep";
  for (const std::string& file : {composed, decomposed}) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_TRUE(testsupport::WriteFile(file, "x"));
  }
  CStartupDlg dlg({QString::fromStdString(composed), QString::fromStdString(decomposed)});
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(Entries(dlg), (QStringList{"Weitere Dateien ...", QString::fromStdString(composed),
                                       QString::fromStdString(decomposed)}));
  const QFontMetrics metrics(dlg.List()->font());
  // The ink of capitals with umlauts reaches above the font's ascent.
  const QRect ink = metrics.tightBoundingRect(QString::fromUtf8("\u00c4\u00d6\u00dc"));
  for (int row : {1, 2}) {
    const QString text = dlg.List()->item(row)->text();
    for (const QChar c : text) EXPECT_TRUE(metrics.inFont(c)) << row << " " << static_cast<int>(c.unicode());
    // The text sits in the middle of its row: the dots lie inside it.
    const QRect rect = dlg.List()->visualItemRect(dlg.List()->item(row));
    EXPECT_GE((rect.height() - metrics.height()) / 2 + metrics.ascent() + ink.top(), 0)
        << "row " << row << ": " << rect.height() << " px high, ink " << -ink.top() << " px above the baseline";
    EXPECT_GE((rect.height() - metrics.height()) / 2 + metrics.height(), metrics.ascent() + ink.bottom()) << row;
  }
  dlg.List()->SelectRow(2);
  QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(dlg.GetPath().toStdString(), decomposed);
}

TEST_F(Doc, StartDialogNewAndOtherFiles) {
  CStartupDlg dlg({});
  dlg.show();
  dlg.NewButton()->click();
  EXPECT_FALSE(dlg.List()->isEnabled());
  dlg.OpenButton()->click();
  EXPECT_TRUE(dlg.List()->isEnabled());
  EXPECT_EQ(dlg.List()->selectedItems().size(), 1);  // the first entry
  // "Weitere Dateien ..." with the chooser cancelled: the dialog stays.
  dlg.accept();
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].mode, hmqt::FileChoice::Mode::Open);
  EXPECT_EQ(choices[0].folder, QDir::homePath().toStdString());  // no catalogue chosen yet
  chosen = folder + "sub/x.vep";
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetPath().toStdString(), folder + "sub/x.vep");
  EXPECT_EQ(AppProfile().GetString("VokDoc", "LastProjectPath", ""), folder + "sub");
  // A new catalogue: the empty path.
  CStartupDlg again({});
  again.show();
  EXPECT_EQ(choices.size(), 2u);
  again.NewButton()->click();
  again.accept();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_TRUE(again.GetPath().isEmpty());
}

}  // namespace

namespace {

// One layer of a section: its material's values as the layer page stores
// them.
void StoreLayer(IZelMaterialLayer* layer, const char* type, double thickness, double lambda, bool main) {
  IZelMaterial* m = nullptr;
  ASSERT_EQ(layer->get_Material(&m), S_OK);
  m->put_Type(com::Bstr(type));
  m->put_Name(com::Bstr(std::string(type) + " " + std::to_string(thickness)));
  m->put_ThermalConductivityCoefficient(com::Variant(lambda));
  m->put_LowerMoistureResistenceValue(com::Variant(5.0));
  m->put_UpperMoistureResistenceValue(com::Variant(10.0));
  m->put_MassDensity(com::Variant(1800.0));
  m->put_DisplayType(com::Variant(LONG{3}));
  m->Release();
  layer->put_Thickness(com::Variant(thickness));
  layer->put_Main(com::Variant(main));
}

// The element's two sections: three main layers and a sublayer of three
// with its share.
void StoreSections(CVokDoc& doc, const std::string& name, int i) {
  IDispatch* disp = doc.GetElementPtr(name);
  ASSERT_NE(disp, nullptr);
  IZelElementCfg* element = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_IZelElementCfg, reinterpret_cast<void**>(&element)), S_OK);
  disp->Release();
  element->put_Description(com::Bstr("Bauteil " + std::to_string(i) + " <Süd> & Nord"));
  IZelMaterialLayerSet* set = nullptr;
  ASSERT_EQ(element->get_MaterialLayerSet(&set), S_OK);
  element->Release();
  const char* types[] = {"Putz", "Mauerwerk", "Dämmung"};
  for (int l = 0; l < 3; ++l) {
    IZelMaterialLayer* layer = nullptr;
    ASSERT_EQ(set->NewMaterialLayer(com::Bstr(types[l]), &layer), S_OK);
    StoreLayer(layer, types[l], 0.01 * (l + 1) + 0.001 * i, 0.04 + l * 0.3, l == 1);
    layer->Release();
  }
  IZelMaterialSublayer* sub = nullptr;
  ASSERT_EQ(set->NewMaterialSublayer(com::Bstr("Sparren"), &sub), S_OK);
  sub->put_SublayerPart(com::Variant(0.125));
  for (int l = 0; l < 3; ++l) {
    IZelMaterialLayer* layer = nullptr;
    ASSERT_EQ(sub->NewMaterialLayer(com::Bstr(types[2 - l]), &layer), S_OK);
    StoreLayer(layer, types[2 - l], 0.02 * (l + 1), 0.13, l == 0);
    layer->Release();
  }
  sub->Release();
  set->Release();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CountryCase {
  const char* country;  // what the catalogue's usages say
  std::vector<std::pair<const char*, const char*>> usages;  // kind, usage
};

class DocProgress : public Doc, public ::testing::WithParamInterface<CountryCase> {
 public:
  void TearDown() override {
    CVokDoc::ShowsReadProgress() = true;
    CVokDoc::ProgressAfterMs() = 500;
    Doc::TearDown();
  }
};

}  // namespace

// A catalogue read with its progress shown (the windows alive meanwhile) is
// the catalogue read directly: the same file when both are saved, the same
// country from its usages. Meanwhile the window lives: a timer runs, the
// dialog names the file, closing a window waits, a second open is refused
// and the document still holds the catalogue before, marked as reading.
TEST_P(DocProgress, ACatalogueOpenedWithProgressIsTheOneOpenedWithout) {
  const std::string file = folder + "Büro Katalog.vep";
  {
    CVokDoc made(host);
    ASSERT_TRUE(made.OnNewDocument());
    const auto& usages = GetParam().usages;
    for (int i = 0; i < 400; ++i) {
      const auto& [kind, usage] = usages[static_cast<std::size_t>(i) % usages.size()];
      const std::string name = std::string(kind) + " " + std::to_string(i + 1);
      ASSERT_TRUE(made.NewCfg(kind, usage, name, 0.13, 0.04)) << name;
      ASSERT_NO_FATAL_FAILURE(StoreSections(made, name, i));
    }
    ASSERT_TRUE(made.OnSaveDocument(file));
  }

  CVokDoc::ShowsReadProgress() = false;
  std::string plainCountry;
  // Outside the block: the timer's call comes after the direct read, when
  // the events are processed below.
  bool plainAlive = false;
  {
    CVokDoc plain(host);
    QTimer::singleShot(0, [&] { plainAlive = true; });
    ASSERT_TRUE(plain.OnOpenDocument(file));
    EXPECT_FALSE(plainAlive) << "read directly, nothing else runs";
    plainCountry = merulin::CatalogueCountry();
    EXPECT_EQ(plainCountry, GetParam().country);
    ASSERT_TRUE(plain.OnSaveDocument(folder + "direkt.vep"));
  }
  QCoreApplication::processEvents();

  CVokDoc::ShowsReadProgress() = true;
  CVokDoc::ProgressAfterMs() = 0;
  CVokDoc shown(host);
  ASSERT_TRUE(shown.OnNewDocument());
  HintView view(shown);
  QWidget window;
  window.show();
  merulin::SetCatalogueCountry("");
  int ticks = 0;
  bool reading = false, secondOpened = true, keptBefore = false;
  QString label;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!shown.IsReading()) return;
    ++ticks;
    reading = true;
    keptBefore = shown.GetPathName() == "unbenannt" && view.hints.empty();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) label = dialog->labelText();
    if (!label.isEmpty() && secondOpened) {
      window.close();
      secondOpened = shown.OnOpenDocument(file);
    }
  });
  watch.start(1);
  ASSERT_TRUE(shown.OnOpenDocument(file));
  watch.stop();
  EXPECT_TRUE(reading);
  EXPECT_GT(ticks, 0) << "the window was alive while the file was read";
  EXPECT_TRUE(label.contains("Büro Katalog.vep")) << label.toStdString();
  EXPECT_TRUE(keptBefore) << "the document held the catalogue before while reading";
  EXPECT_FALSE(secondOpened) << "a second open while reading";
  EXPECT_TRUE(window.isVisible()) << "closing a window waited";
  EXPECT_FALSE(shown.IsReading());
  EXPECT_EQ(view.hints, std::vector<int>{CVokDoc::kCatalogue});
  EXPECT_EQ(merulin::CatalogueCountry(), plainCountry);
  ASSERT_TRUE(shown.OnSaveDocument(folder + "mit Fortschritt.vep"));
  const std::string a = FileText(folder + "direkt.vep"), b = FileText(folder + "mit Fortschritt.vep");
  EXPECT_GT(a.size(), 100000u);
  EXPECT_TRUE(a == b) << "the two opens saved different files";
}

INSTANTIATE_TEST_SUITE_P(
    Countries, DocProgress,
    ::testing::Values(CountryCase{"GERMANY", {{"wall", "Außenwand"}, {"roof", "Steildach"}, {"ceiling", "Kellerdecke"}}},
                      CountryCase{"AUSTRIA", {{"wall", "Trennwand"}, {"roof", "Dach"}, {"ceiling", "Decke über Außenluft"}}}),
    [](const ::testing::TestParamInfo<CountryCase>& info) { return std::string(info.param.country); });
