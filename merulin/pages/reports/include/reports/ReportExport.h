// The report page's export flow: the file chosen in the export's chooser
// (the word processors' formats, the page's own PDF, the HTML file), the
// page walked and written in that format, the page's PDF finished and
// written, and the print to a PDF file; a failure is told to the user in
// German. The page itself, a web engine's that this library does not know,
// is reached through ExportPage; the report page makes one call per
// command.
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPageRanges>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

#include "reports/ExportHtml.h"
#include "reports/PdfFinish.h"

class QWidget;

namespace merulin::report {

// What the export needs of the shown report page.
class ExportPage {
 public:
  virtual ~ExportPage() = default;
  // The widget the export's dialogs and messages belong to.
  virtual QWidget* Widget() = 0;
  // The result of a script run in the shown page (invalid without one).
  virtual QVariant Evaluate(const QString& script) = 0;
  // The report's page for its PDF (A4 in its orientation with the print
  // margins), the page readied for printing.
  virtual QPageLayout PrintLayout() = 0;
  // The engine's PDF of the page in that layout; empty with error set.
  virtual QByteArray EnginePdf(const QPageLayout& layout, const QPageRanges& ranges, QString& error) = 0;
  // Title and creator of the report's PDF files.
  virtual PdfFinish Finish() = 0;
  // The shown report's file, the folder of the templates (pictures and
  // stylesheets are taken from there and from the temporary folder) and
  // the temporary folder.
  virtual QString ReportPath() = 0;
  virtual std::string TemplateFolder() = 0;
  virtual std::string TempFolder() = 0;
  // The page busy (wait cursor, status-bar note, the report's commands
  // off) while the returned object lives.
  virtual std::shared_ptr<void> Busy(const QString& note) = 0;
  // Tells the user what was not written and why.
  virtual void Failure(const QString& what, const QString& file, const QString& reason) = 0;
};

// The document walk of the export, run in the page: what BuildExportHtml
// and BuildWordProcessorHtml build from (see the script's description).
ExportDocument WalkPage(ExportPage& page);

// The page's PDF in that layout, finished by FinishPdf (the engine's own
// when the finish fails, logged, the reason in unfinished); false with
// error set.
bool FinishedPdf(ExportPage& page, const QPageLayout& layout, const QPageRanges& ranges, QByteArray& pdf,
                 QString& error, QString* unfinished = nullptr);

// The finished PDF written to path through a temporary file (the user's
// umask); false with error set. A PDF the finish refused is written as the
// engine made it and told (page.Failure) with the reason.
bool WritePdf(ExportPage& page, const QString& path, const QPageLayout& layout, const QPageRanges& ranges,
              QString& error);

// The reason told for a failure by an unexpected error (what: its text).
QString UnexpectedFailure(const QString& what);

// "Bericht exportieren": the format and file chosen, written; every
// failure, every picture left out and an unexpected error told.
void ExportReport(ExportPage& page);

// The print dialog's "print to file": the finished PDF written to file;
// a folder that takes no file, or a failed write, told.
void PrintToFile(ExportPage& page, const QString& file, const QPageLayout& layout, const QPageRanges& ranges);

}  // namespace merulin::report
