// A print preview driven as a user would, for the tests of pages that
// print: header-only, for test programs that link Qt's print support.
#pragma once

#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QString>

#include "hmqt/Runners.h"

namespace testsupport {

// The runners as they are, except that a print preview shown through
// them makes its pages and counts them into pages, is printed from the
// preview into the PDF file file unless that is empty, and is closed.
inline hmqt::Runners PreviewRunners(int& pages, const QString& file) {
  hmqt::Runners r = hmqt::CurrentRunners();
  r.execDialog = [&pages, file](QDialog& d) {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(&d);
    auto* preview = d.findChild<QPrintPreviewWidget*>();
    if (dialog && preview) {
      preview->updatePreview();
      pages = preview->pageCount();
      if (!file.isEmpty()) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        preview->print();
      }
    }
    return int(QDialog::Rejected);
  };
  return r;
}

}  // namespace testsupport
