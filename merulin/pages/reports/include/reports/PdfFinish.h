// The finish of a report's PDF as the web engine writes it: each page
// numbered ("Seite 2 von 3", centred in the foot margin, after the
// report's element and date) and the document
// given its title and creator. The engine has neither page-number fields
// nor a way to name the document, so both are added to its file as an
// incremental update: the pages and the document information written
// anew after the original bytes, which stay as they were.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace merulin::report {

struct PdfFinish {
  QString title;    // "Bauteilbericht AW2"
  QString creator;  // the program
  // What stands before the number on every page: the report, its element
  // and its date ("Bauteilbericht AW2 · 16.12.2026"); empty, the number
  // alone. Cut short with an ellipsis where the line would pass the
  // margins.
  QString lead;
  // Points above the paper's lower edge where the page number stands.
  double footerBaseline = 14 / 25.4 * 72;
};

// The finished PDF; an empty array with error set (German) when the bytes
// are not a PDF of the kind the engine writes (a cross-reference table,
// a page tree).
QByteArray FinishPdf(const QByteArray& pdf, const PdfFinish& finish, QString& error);

// Asked by FinishPdf before it reads the bytes: a text makes it refuse
// them with that reason, as it refuses bytes it cannot read. Empty
// unless a test sets it.
std::function<QString()>& FinishPdfFault();

}  // namespace merulin::report
