#include "hmqt/Runners.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

namespace hmqt {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

Runners DefaultRunners() {
  Runners r;
  r.question = [](QWidget* parent, const std::string& caption, const std::string& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    return QMessageBox::question(parent, Q(caption), Q(text), buttons, defaultButton);
  };
  r.message = [](QWidget* parent, const std::string& caption, const std::string& text,
                 QMessageBox::Icon icon) {
    QMessageBox box(icon, Q(caption), Q(text), QMessageBox::Ok, parent);
    box.exec();
  };
  r.print = [](QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  };
  r.chooseFile = [](QWidget* parent, const FileChoice& c) -> std::optional<std::string> {
    QString chosen;
    switch (c.mode) {
      case FileChoice::Mode::Open:
        chosen = QFileDialog::getOpenFileName(parent, Q(c.caption), Q(c.folder), Q(c.filter));
        break;
      case FileChoice::Mode::Save: {
        const QString start = c.name.empty() ? Q(c.folder) : Q(c.folder) + "/" + Q(c.name);
        chosen = QFileDialog::getSaveFileName(parent, Q(c.caption), start, Q(c.filter));
        break;
      }
      case FileChoice::Mode::Folder:
        chosen = QFileDialog::getExistingDirectory(parent, Q(c.caption), Q(c.folder));
        break;
    }
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
  };
  r.chooseColor = [](QWidget* parent, unsigned long initial) -> std::optional<unsigned long> {
    const QColor chosen = QColorDialog::getColor(
        QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), parent);
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<unsigned long>(chosen.red()) | (chosen.green() << 8) | (chosen.blue() << 16);
  };
  r.openWithDesktop = [](const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
  };
  r.execDialog = [](QDialog& dialog) { return dialog.exec(); };
  return r;
}

Runners& CurrentRunners() {
  static Runners runners = DefaultRunners();
  return runners;
}

ScopedRunners::ScopedRunners(const Runners& replacement) : saved_(CurrentRunners()) {
  Runners& r = CurrentRunners();
  if (replacement.question) r.question = replacement.question;
  if (replacement.message) r.message = replacement.message;
  if (replacement.print) r.print = replacement.print;
  if (replacement.chooseFile) r.chooseFile = replacement.chooseFile;
  if (replacement.chooseColor) r.chooseColor = replacement.chooseColor;
  if (replacement.openWithDesktop) r.openWithDesktop = replacement.openWithDesktop;
  if (replacement.execDialog) r.execDialog = replacement.execDialog;
}

ScopedRunners::~ScopedRunners() { CurrentRunners() = saved_; }

QMessageBox::StandardButton AskQuestion(QWidget* parent, const std::string& caption,
                                        const std::string& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) {
  return CurrentRunners().question(parent, caption, text, buttons, defaultButton);
}

void ShowMessage(QWidget* parent, const std::string& caption, const std::string& text,
                 QMessageBox::Icon icon) {
  CurrentRunners().message(parent, caption, text, icon);
}

bool RunPrintDialog(QWidget* parent, QPrinter& printer) {
  return CurrentRunners().print(parent, printer);
}

std::optional<std::string> ChooseFile(QWidget* parent, const FileChoice& choice) {
  return CurrentRunners().chooseFile(parent, choice);
}

bool OpenWithDesktop(const std::string& path) { return CurrentRunners().openWithDesktop(path); }

std::optional<unsigned long> ChooseColor(QWidget* parent, unsigned long initial) {
  return CurrentRunners().chooseColor(parent, initial);
}

int ExecDialog(QDialog& dialog) { return CurrentRunners().execDialog(dialog); }

}  // namespace hmqt
