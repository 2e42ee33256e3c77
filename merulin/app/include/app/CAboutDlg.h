// The About dialog (100): the application's icon, "<title> Version <product
// version of the program's own file>", three lines about the maker and OK.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
 public:
  // programFile: the running program's file ("" for /proc/self/exe).
  explicit CAboutDlg(QWidget* parent = nullptr, const QString& programFile = {});
  QString VersionLine() const;

 private:
  QLabel* version_;
};
