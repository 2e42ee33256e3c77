// What the layer-editing dialogs share: the OK/"&Abbrechen" row, the log
// line, a model call's failure as an exception, and the example lists on
// the list control.
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

#include "com/types.h"

class QDialog;
class QWidget;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;

namespace merulin {

// A failing model or catalogue call, thrown where a handler catches all.
struct ModelError : std::runtime_error {
  explicit ModelError(HRESULT hr) : std::runtime_error("model call failed"), result(hr) {}
  HRESULT result;
};

// OK (object name "1", default) and "&Abbrechen" ("2") wired to accept and
// reject of dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool withCancel = true);
QPushButton* OkButton(QDialog* dialog);
// "&OK" ("1", default) and "&Abbrechen" ("2") wired to accept and reject of
// dialog, then "&Hilfe" ("9"): the button row of the master-data dialogs.
QHBoxLayout* OkCancelHelpRow(QDialog* dialog);

void Log(int level, const std::string& text);

// "%.2f" in the C locale, as QString.
QString Fixed2(double value);

// A list column's width: at least the title's width in widget's font (the
// given widths are the list's units, narrower than the program's font); a
// negative width (a hidden column) stays negative.
long ColumnWidth(const QWidget* widget, const QString& title, long width);

}  // namespace merulin
