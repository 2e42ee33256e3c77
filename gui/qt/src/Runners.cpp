#include "hmqt/Runners.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "hmqt/ButtonTexts.h"

namespace hmqt {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Opens a file with the desktop's program for it. The desktop's opener
// (xdg-open) is run and given a moment: one that ends with an error found
// no program for the file (or no file), which the caller tells the user;
// Qt's own opener only knows whether the opener started. An opener still
// running then runs the program itself and is left to it.
bool OpenByDesktop(const std::string& path) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start(opener, {Q(path)});
  if (!process->waitForStarted(5000)) {
    delete process;
    return false;
  }
  if (process->waitForFinished(2000)) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
  }
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  return true;
}

// One entry of a chooser's filter, "Kataloge (*.vep)": its text, the
// extensions its patterns name (".vep") and whether it offers all files.
struct FilterEntry {
  std::string text;
  std::vector<std::string> extensions;
  bool allFiles = false;
};

std::vector<FilterEntry> FilterEntries(const std::string& filter) {
  std::vector<FilterEntry> entries;
  for (const QString& text : Q(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
    FilterEntry entry;
    entry.text = text.toStdString();
    const qsizetype open = text.lastIndexOf('('), close = text.lastIndexOf(')');
    const QString patterns = open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : text;
    for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
      if (pattern == QStringLiteral("*") || pattern == QStringLiteral("*.*"))
        entry.allFiles = true;
      else if (pattern.startsWith(QStringLiteral("*.")) && !pattern.mid(2).contains('*'))
        entry.extensions.push_back(pattern.mid(1).toStdString());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool SameText(const std::string& a, const std::string& b) {
  return Q(a).compare(Q(b), Qt::CaseInsensitive) == 0;
}

// The extension of a path's file name (".vep"), "" when it has none: no
// dot after the folder, a dot only at the start (a hidden file's name) or
// at the end.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot <= start || dot + 1 == path.size()) return {};
  return path.substr(dot);
}

// The extension the chosen entry stands for: its own first one, else that
// of the first entry naming one; "" when no entry names one.
std::string DefaultExtension(const std::vector<FilterEntry>& entries, const std::string& chosenEntry) {
  for (const FilterEntry& e : entries)
    if (e.text == chosenEntry && !e.extensions.empty()) return e.extensions.front();
  for (const FilterEntry& e : entries)
    if (!e.extensions.empty()) return e.extensions.front();
  return {};
}

// The save chooser: Qt's file dialog, with the typed name completed by
// SaveName and the question before an existing file is replaced asked
// about that completed name (Qt's own question would ask about the name
// as typed). Choosing another entry of the filter changes a typed name's
// extension to the entry's one.
std::optional<std::string> ChooseSaveFile(QWidget* parent, const FileChoice& c) {
  const std::vector<FilterEntry> entries = FilterEntries(c.filter);
  QFileDialog dialog(parent, Q(c.caption), Q(c.folder), Q(c.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!c.name.empty()) dialog.selectFile(Q(c.name));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
    const QStringList typed = dialog.selectedFiles();
    if (typed.size() != 1) return;
    const std::string name = typed.front().toStdString();
    const std::string extension = ExtensionOf(name);
    const std::string wanted = DefaultExtension(entries, chosen.toStdString());
    if (extension.empty() || wanted.empty() || SameText(extension, wanted)) return;
    const bool offered = std::any_of(entries.begin(), entries.end(), [&](const FilterEntry& e) {
      return std::any_of(e.extensions.begin(), e.extensions.end(),
                         [&](const std::string& x) { return SameText(x, extension); });
    });
    if (!offered) return;
    const std::string renamed = name.substr(0, name.size() - extension.size()) + wanted;
    dialog.selectFile(QString::fromStdString(std::filesystem::path(renamed).filename().string()));
  });
  while (dialog.exec() == QDialog::Accepted) {
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) continue;
    const std::string name = SaveName(chosen.front().toStdString(), c.filter, dialog.selectedNameFilter().toStdString());
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return name;
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QString::fromStdString(std::filesystem::path(name).filename().string()));
    if (AskQuestion(&dialog, dialog.windowTitle().toStdString(), question.toStdString(),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
      return name;
  }
  return std::nullopt;
}

}  // namespace

std::string SaveName(const std::string& typed, const std::string& filter, const std::string& chosenEntry) {
  const std::vector<FilterEntry> entries = FilterEntries(filter);
  std::string name = typed;
  if (name.empty() || name.back() == '/') return name;
  const std::string extension = ExtensionOf(name);
  if (!extension.empty()) {
    for (const FilterEntry& e : entries) {
      if (e.allFiles) return name;
      for (const std::string& offered : e.extensions)
        if (SameText(offered, extension)) return name;
    }
  }
  const std::string wanted = DefaultExtension(entries, chosenEntry);
  if (wanted.empty()) return name;
  // "Wand." is "Wand" with a stray dot, not a name with an extension.
  while (!name.empty() && name.back() == '.') name.pop_back();
  return name + wanted;
}

Runners DefaultRunners() {
  Runners r;
  r.question = [](QWidget* parent, const std::string& caption, const std::string& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // As QMessageBox::question, with the texts of ScopedButtonTexts.
    QMessageBox box(QMessageBox::Question, Q(caption), Q(text), buttons, parent);
    // As written: a name in the text that looks like a tag makes no HTML.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    for (const auto& [button, label] : CurrentButtonTexts())
      if (QAbstractButton* shown = box.button(button)) shown->setText(Q(label));
    if (box.exec() == -1) return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
  };
  r.message = [](QWidget* parent, const std::string& caption, const std::string& text,
                 QMessageBox::Icon icon) {
    QMessageBox box(icon, Q(caption), Q(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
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
      case FileChoice::Mode::Save:
        return ChooseSaveFile(parent, c);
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
  r.openWithDesktop = [](const std::string& path) { return OpenByDesktop(path); };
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
  std::optional<std::string> chosen = CurrentRunners().chooseFile(parent, choice);
  if (chosen && choice.mode == FileChoice::Mode::Save) *chosen = SaveName(*chosen, choice.filter);
  return chosen;
}

bool OpenWithDesktop(const std::string& path) { return CurrentRunners().openWithDesktop(path); }

std::optional<unsigned long> ChooseColor(QWidget* parent, unsigned long initial) {
  return CurrentRunners().chooseColor(parent, initial);
}

int ExecDialog(QDialog& dialog) { return CurrentRunners().execDialog(dialog); }

}  // namespace hmqt
