// The program folder of a test that starts the main program: a folder of
// the test's own holding the staged component libraries and the shipped
// data, made the process's program folder; and what a whole-program test
// sets up and clears around the program it starts in process.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "app/CZelSplash.h"
#include "com/coapi.h"
#include "guikit/AppProfile.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureNewDlg.h"
#include "pages/ApplicationView.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"

namespace merulin::test {

// The test's folder, ending in "/".
inline std::string StagedProgramFolder() {
  namespace fs = std::filesystem;
  const std::string folder = testsupport::CurrentTestDir() + "/";
  com::SetProgramFolder(folder);
  for (const std::string& file : CVokApp::ComponentFiles())
    fs::copy_file(fs::path(STAGE_DIR) / file, fs::path(folder) / file, fs::copy_options::overwrite_existing);
  fs::copy(fs::path(STAGE_DIR) / "system", fs::path(folder) / "system",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return folder;
}

// The main program in process on a staged program folder, with the
// program's own document view, its dialogs answered and its messages kept
// by the test. A fixture derives from its test base and from this, calls
// StageProgram and installs its runners in SetUp, and ClearProgram in
// TearDown.
class ProgramInProcess {
 protected:
  // The settings under that application name (the test's own), the staged
  // folder, a profile without recent files and with that country, the
  // document view installed.
  void StageProgram(const char* application, const std::string& country) {
    QCoreApplication::setApplicationName(application);
    folder = StagedProgramFolder();
    hmqt::Profile profile = guikit::AppProfile();
    profile.RemoveSection("Recent File List");
    profile.SetString("UserSettings", "SimCountry", country);
    InstallApplicationView();
  }

  // Runners that answer modal dialogs with AnswerDialog and keep the text of
  // every message in `messages`; a fixture adds its own before installing
  // them in `runners`.
  hmqt::Runners ProgramRunners() {
    hmqt::Runners r;
    r.execDialog = [this](QDialog& d) { return AnswerDialog(d); };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    return r;
  }

  // A modal dialog as a user starting on a new catalogue answers it: the
  // start dialog makes a new catalogue, "Neues Bauteil" a wall of the usage
  // it proposes; any other goes to `other`, cancelled where there is none.
  // The dialog's result.
  int AnswerDialog(QDialog& d) {
    if (auto* start = dynamic_cast<CStartupDlg*>(&d)) {
      start->NewButton()->setChecked(true);
      start->accept();
      return d.result();
    }
    if (auto* element = dynamic_cast<CWallstructureNewDlg*>(&d)) {
      element->KindList()->SelectKey("wall");
      d.findChild<QPushButton*>("1")->click();
      return d.result();
    }
    return other ? other(d) : int(QDialog::Rejected);
  }

  // The runners ended, the view maker and the program folder unset, the
  // user settings removed.
  void ClearProgram() {
    runners.reset();
    CVokApp::ViewMaker() = nullptr;
    com::SetProgramFolder("");
    guikit::AppProfile().RemoveSection("UserSettings");
  }

  // Starts the program with those arguments, clicks the splash away, gives
  // its main window that size; its view's main page (null when the start
  // failed).
  CVokFormMainDlg* Start(CVokApp& app, const QStringList& arguments = {}, QSize size = {1200, 860}) {
    if (!app.InitInstance(arguments)) return nullptr;
    if (QPointer<CZelSplashWnd> splash = app.Splash()) QTest::mouseClick(splash.data(), Qt::LeftButton);
    QApplication::processEvents();
    app.MainFrame()->resize(size);
    view = dynamic_cast<CVokView*>(app.MainFrame()->centralWidget());
    return view ? dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0)) : nullptr;
  }

  std::string folder;
  std::function<int(QDialog&)> other;
  std::vector<std::string> messages;
  std::unique_ptr<hmqt::ScopedRunners> runners;
  CVokView* view = nullptr;
};

// The answers to the program's "Ja / Nein / Abbrechen" questions.
enum class Answer { Ja, Nein, Abbrechen };
inline const char* const kAnswerNames[] = {"Ja", "Nein", "Abbrechen"};

// A question runner that keeps the text of every question in `asked` and
// answers with `answer` as it stands when the question comes; a question
// that does not offer that answer fails the test.
inline auto AnswerQuestionsWith(std::vector<std::string>& asked, const Answer& answer) {
  return [&asked, &answer](QWidget*, const std::string&, const std::string& text,
                           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) {
    asked.push_back(text);
    const QMessageBox::StandardButton wanted[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    const QMessageBox::StandardButton b = wanted[static_cast<int>(answer)];
    if (!(buttons & b)) ADD_FAILURE() << "\"" << text << "\" offers no " << kAnswerNames[static_cast<int>(answer)];
    return b;
  };
}

}  // namespace merulin::test
