// What a save chooser hands back: the typed name completed with its
// format's extension (the chosen filter entry's), also through a runner of
// a test; and Qt's own dialog as the programs show it, with the question
// before a file is replaced asked about the completed name.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "hmqt/Runners.h"
#include "testsupport/Environment.h"

namespace {

using hmqt::FileChoice;
using hmqt::SaveName;

constexpr const char* kCatalogue = "Kataloge (*.vep)";
constexpr const char* kExport = "Word (*.docx);;OpenDocument (*.odt);;PDF (*.pdf);;HTML (*.htm *.html)";
constexpr const char* kLog = "Text Dateien (*.txt);;Alle Dateien (*.*)";

TEST(SaveName, TheTypedNameGetsTheChosenFormatsExtension) {
  struct Case {
    const char* typed;
    const char* filter;
    const char* chosen;
    const char* saved;
  } cases[] = {
      {"/k/Wand", kCatalogue, "", "/k/Wand.vep"},
      {"/k/Wand.vep", kCatalogue, "", "/k/Wand.vep"},
      {"/k/WAND.VEP", kCatalogue, "", "/k/WAND.VEP"},           // the extension in any capitals
      {"/k/Wand 1.2", kCatalogue, "", "/k/Wand 1.2.vep"},       // a dot in the name is no extension
      {"/k/Wand.txt", kCatalogue, "", "/k/Wand.txt.vep"},       // nor one the dialog does not offer
      {"/k/Wand.", kCatalogue, "", "/k/Wand.vep"},              // a stray dot at the end
      {"/k.d/Wand", kCatalogue, "", "/k.d/Wand.vep"},           // a dot in a folder's name
      {"/k/.vep", kCatalogue, "", "/k/.vep.vep"},               // a hidden file's name has no extension
      {"/k/Bericht", kExport, "", "/k/Bericht.docx"},           // no entry chosen: the first
      {"/k/Bericht", kExport, "PDF (*.pdf)", "/k/Bericht.pdf"},
      {"/k/Bericht", kExport, "HTML (*.htm *.html)", "/k/Bericht.htm"},
      {"/k/Bericht.html", kExport, "PDF (*.pdf)", "/k/Bericht.html"},  // an offered one stays
      {"/k/Bericht.odt", kExport, "Word (*.docx)", "/k/Bericht.odt"},
      {"/k/Protokoll", kLog, "Text Dateien (*.txt)", "/k/Protokoll.txt"},
      {"/k/Protokoll", kLog, "Alle Dateien (*.*)", "/k/Protokoll.txt"},  // all files: the first entry's
      {"/k/Protokoll.alt", kLog, "Text Dateien (*.txt)", "/k/Protokoll.alt"},  // all files are offered
      {"/k/Bild", "Bitmap (*.bmp)", "", "/k/Bild.bmp"},
      {"/k/Datei", "", "", "/k/Datei"},                         // no filter, no extension to give
      {"/k/Datei", "all (*)", "", "/k/Datei"},
      {"", kCatalogue, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveName(c.typed, c.filter, c.chosen), c.saved) << c.typed << " | " << c.filter << " | " << c.chosen;
}

// A runner that knows no chosen entry hands back what the user typed: the
// chooser completes it with the first entry; Open and Folder stay as typed.
TEST(SaveName, TheChooserCompletesWhatARunnerHandsBack) {
  std::string answer;
  hmqt::Runners r;
  r.chooseFile = [&](QWidget*, const FileChoice&) -> std::optional<std::string> { return answer; };
  hmqt::ScopedRunners scoped(r);
  FileChoice choice;
  choice.filter = kCatalogue;
  answer = "/k/Wand";
  for (auto [mode, saved] : {std::pair{FileChoice::Mode::Save, "/k/Wand.vep"}, std::pair{FileChoice::Mode::Open, "/k/Wand"},
                             std::pair{FileChoice::Mode::Folder, "/k/Wand"}}) {
    choice.mode = mode;
    EXPECT_EQ(hmqt::ChooseFile(nullptr, choice), saved);
  }
}

// Qt's save dialog, driven as a user does: each time it shows, the next
// step types, chooses a filter entry or presses a button.
class QtSaveDialog : public ::testing::Test {
 protected:
  using Step = std::function<void(QFileDialog&)>;
  void SetUp() override {
    dir = testsupport::CurrentTestDir();
    runners.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) {
      questions.push_back(text);
      return replace ? QMessageBox::Yes : QMessageBox::No;
    };
  }
  std::optional<std::string> Choose(const FileChoice& choice, std::vector<Step> steps) {
    std::size_t next = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || next >= steps.size()) return;
      steps[next++](*dialog);
    });
    timer.start();
    hmqt::ScopedRunners scoped(runners);
    std::optional<std::string> chosen = hmqt::DefaultRunners().chooseFile(nullptr, choice);
    EXPECT_EQ(next, steps.size()) << "steps left undone";
    return chosen;
  }
  static Step Type(const QString& name) {
    return [name](QFileDialog& d) { d.findChild<QLineEdit*>("fileNameEdit")->setText(name); };
  }
  static Step Filter(int entry) {
    return [entry](QFileDialog& d) {
      auto* types = d.findChild<QComboBox*>("fileTypeCombo");
      types->setCurrentIndex(entry);
      emit types->activated(entry);  // as a click on the entry
    };
  }
  // The dialog's Save or Cancel button.
  static Step Press(bool save) {
    return [save](QFileDialog& d) {
      auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
      QPushButton* b = buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel);
      ASSERT_TRUE(b && b->isEnabled());
      b->click();
    };
  }
  // Several steps at one showing.
  static Step All(std::vector<Step> steps) {
    return [steps](QFileDialog& d) {
      for (const Step& s : steps) s(d);
    };
  }

  std::string dir;
  hmqt::Runners runners;
  std::vector<std::string> questions;
  bool replace = false;
};

TEST_F(QtSaveDialog, ANameTypedWithoutExtensionIsSavedWithTheCataloguesOne) {
  FileChoice choice;
  choice.mode = FileChoice::Mode::Save;
  choice.caption = "Katalog speichern";
  choice.folder = dir;
  choice.name = "unbenannt";
  choice.filter = kCatalogue;
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  QString proposed;
  EXPECT_EQ(Choose(choice, {All({[&](QFileDialog& d) {
                                   proposed = d.findChild<QLineEdit*>("fileNameEdit")->text();
                                   d.grab().save(shots + "/save-dialog.png");
                                 },
                                 Type("Wand"), Press(true)})}),
            dir + "/Wand.vep");
  EXPECT_EQ(proposed, "unbenannt");
  EXPECT_TRUE(questions.empty());
}

// The question before replacing a file names the file the save would
// replace, the completed one; No goes back to the dialog.
TEST_F(QtSaveDialog, ReplacingAFileIsAskedAboutTheCompletedName) {
  std::ofstream(dir + "/Wand.vep") << "kept";
  FileChoice choice;
  choice.mode = FileChoice::Mode::Save;
  choice.folder = dir;
  choice.filter = kCatalogue;
  EXPECT_EQ(Choose(choice, {All({Type("Wand"), Press(true)}), Press(false)}), std::nullopt);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Wand.vep"), std::string::npos) << questions[0];
  replace = true;
  EXPECT_EQ(Choose(choice, {All({Type("Wand"), Press(true)})}), dir + "/Wand.vep");
  EXPECT_EQ(questions.size(), 2u);
}

// The format follows the chosen entry: a typed name without extension gets
// its extension, and a name with another offered extension is changed to
// it when the entry is chosen.
TEST_F(QtSaveDialog, TheChosenFilterEntryGivesTheExtension) {
  FileChoice choice;
  choice.mode = FileChoice::Mode::Save;
  choice.folder = dir;
  choice.filter = kExport;
  EXPECT_EQ(Choose(choice, {All({Type("Bericht"), Filter(2), Press(true)})}), dir + "/Bericht.pdf");
  QString shown;
  EXPECT_EQ(Choose(choice, {All({Type("Bericht.docx"), Filter(1),
                                 [&](QFileDialog& d) { shown = d.findChild<QLineEdit*>("fileNameEdit")->text(); },
                                 Press(true)})}),
            dir + "/Bericht.odt");
  EXPECT_EQ(shown, "Bericht.odt");
}

}  // namespace
