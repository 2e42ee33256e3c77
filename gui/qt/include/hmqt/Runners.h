// Modal user interface through replaceable runners: every question, message,
// print dialog, file chooser, opening of a file by the desktop and modal
// dialog of the suite's programs and controls goes through these, so tests
// replace them (ScopedRunners) and never block on a modal loop.
//
// The defaults show Qt's dialogs (QMessageBox, QPrintDialog, QFileDialog,
// QDesktopServices, QDialog::exec). Later users add their runner here.
#pragma once

#include <QtWidgets/QMessageBox>

#include <functional>
#include <optional>
#include <string>

class QDialog;
class QPrinter;
class QWidget;

namespace hmqt {

struct FileChoice {
  enum class Mode { Open, Save, Folder };
  Mode mode = Mode::Open;
  std::string caption;
  std::string folder;  // where the chooser starts
  std::string name;    // suggested file name (Save)
  std::string filter;  // "Tables (*.xlsx);;All files (*)"
};

// The name a save chooser hands back for what the user typed: a name that
// ends in an extension one of the filter's entries offers (any extension
// when an entry offers all files, "*" or "*.*") stays as typed; any other
// name gets the extension of the chosen entry, or of the first entry that
// names one when the chosen entry offers all files or is not given. A
// filter that names no extension leaves every name as it is.
//   SaveName("/k/Wand", "Kataloge (*.vep)") == "/k/Wand.vep"
//   SaveName("/k/a.pdf", "Word (*.docx);;PDF (*.pdf)", "Word (*.docx)") == "/k/a.pdf"
std::string SaveName(const std::string& typed, const std::string& filter, const std::string& chosenEntry = "");

struct Runners {
  // A question with the given buttons; the button chosen (the escape
  // button's answer when closed).
  std::function<QMessageBox::StandardButton(QWidget* parent, const std::string& caption,
                                            const std::string& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)>
      question;
  // A message with an OK button.
  std::function<void(QWidget* parent, const std::string& caption, const std::string& text,
                     QMessageBox::Icon icon)>
      message;
  // The print dialog for printer; true when the user chose to print.
  std::function<bool(QWidget* parent, QPrinter& printer)> print;
  // A file or folder name, or nothing when cancelled. A save chooser's
  // name is completed by SaveName with the entry the user chose; ChooseFile
  // completes it once more with the first entry, for runners that know no
  // chosen entry.
  std::function<std::optional<std::string>(QWidget* parent, const FileChoice& choice)> chooseFile;
  // A colour (0x00BBGGRR), or nothing when cancelled.
  std::function<std::optional<unsigned long>(QWidget* parent, unsigned long initial)> chooseColor;
  // Opens a file with the desktop's program for it; false when that failed
  // (the default: the desktop's opener found no program for the file, or
  // no file).
  std::function<bool(const std::string& path)> openWithDesktop;
  // Runs a modal dialog (property sheets, the programs' own dialogs); its
  // result code (QDialog::Accepted or Rejected).
  std::function<int(QDialog& dialog)> execDialog;
};

// The runners in force (the defaults until replaced).
Runners& CurrentRunners();
// The Qt dialogs.
Runners DefaultRunners();

// Replaces some runners for a scope (tests): members left empty keep the
// ones in force; the previous set comes back at the end of the scope.
class ScopedRunners {
 public:
  explicit ScopedRunners(const Runners& replacement);
  ~ScopedRunners();
  ScopedRunners(const ScopedRunners&) = delete;
  ScopedRunners& operator=(const ScopedRunners&) = delete;

 private:
  Runners saved_;
};

// Shorthands over the runners in force.
QMessageBox::StandardButton AskQuestion(QWidget* parent, const std::string& caption,
                                        const std::string& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
void ShowMessage(QWidget* parent, const std::string& caption, const std::string& text,
                 QMessageBox::Icon icon = QMessageBox::Information);
bool RunPrintDialog(QWidget* parent, QPrinter& printer);
// A save chooser's name is completed by SaveName (see chooseFile).
std::optional<std::string> ChooseFile(QWidget* parent, const FileChoice& choice);
bool OpenWithDesktop(const std::string& path);
std::optional<unsigned long> ChooseColor(QWidget* parent, unsigned long initial);
int ExecDialog(QDialog& dialog);

}  // namespace hmqt
