// The report export's work on text and files: the parts marked NOEXPORT
// dropped, the HTML file for the user and the one for the word processor
// built from what the page's document walk found, the picture paths of that document turned into local paths
// and kept to the template and temporary folders, the temporary file
// created exclusively, and the first free name for the exported file.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace merulin::report {

// Every "<SPAN " whose start tag holds NOEXPORT is dropped through the
// next "</SPAN>"; without a following "</SPAN>" the rest stays. Tags in
// any case: the web view writes them in lower case.
QString CheckIgnoreParts(const QString& html);

// What the walk of the shown document gives.
struct ExportDocument {
  QString title;
  bool landscape = false;
  QStringList stylesheets;  // HREF values, in document order
  QString styles;           // the page's style rules (its STYLE elements, its stylesheets read)
  QString body;             // the body's outer HTML after the walk
  // The body as the word processor reads it: laid out at the printed text
  // width, each table and cell with its look as the page's rules give it
  // (widths, alignment, rules, shading, padding) in attributes.
  QString wordBody;
  // What the footer gives before the page number on every page (the
  // report, its element and its date); empty for the number alone.
  QString lead;
};

// The exported page: A4 with this margin on every side, and the width
// its text (and so every picture and table) has.
inline constexpr double kExportMarginCm = 2.0;
// The bottom margin of the word processor's pages: their footer with the
// page number stands above it, where the PDF's number stands in the margin.
inline constexpr double kWordFooterMarginCm = 1.0;
double ExportTextWidthCm(bool landscape);

// "<HTML><HEAD><META CHARSET="utf-8"><TITLE>..</TITLE>", a LINK per
// stylesheet relative to the report's folder, the page's style rules and
// the page rule ("@page { size: A4 portrait|landscape; margin: 2.0cm; }")
// in a STYLE element, "</HEAD>", the body without its NOEXPORT parts, with
// "<TABLE>" given BORDER=0 CELLSPACING=3 CELLPADDING=0 and TBODY tags
// removed (tags in any case), "</HTML>". The HTML file the user gets.
QString BuildExportHtml(const ExportDocument& document, const QString& reportPath);

// The file the word processor turns into its document: the head of
// BuildExportHtml with the page's rules less those for table cells (the
// word body's cells carry their look), without comments, each font list
// taken to its first family and the page's bottom margin
// kWordFooterMarginCm; the word body without its NOEXPORT parts and a page
// footer "<lead> · Seite <page> von <pages>" of page-number fields.
QString BuildWordProcessorHtml(const ExportDocument& document, const QString& reportPath);

// The page footer of the exported documents and PDF files, "Seite 2 von
// 3", after the lead where there is one ("Bauteilbericht AW2 ·
// 16.12.2026 · Seite 2 von 3").
QString PageFooterText(int page, int pages);
QString PageFooterText(const QString& lead, int page, int pages);

// Each stylesheet of the document that is a file inside folder (relative
// HREFs against the report's folder) is read into styles and leaves
// stylesheets: the exported file carries the rules, not a link into the
// program's folder. Others stay links.
void TakeInStylesheets(ExportDocument& document, const QString& reportPath, const std::string& folder);

// text with each match of pattern replaced by what replace makes of it
// (an empty text drops the match).
QString ReplaceMatches(const QString& text, const QRegularExpression& pattern,
                       const std::function<QString(const QRegularExpressionMatch&)>& replace);

// An IMG source as a local path: "file://" dropped (either case), "%20"
// and the Latin-1 codes of ä ö ü Ä Ö Ü ß decoded.
QString FilePathAttribute(const QString& value);

// True when path names an existing file inside folder (after resolving
// links and "..").
bool IsFileInside(const std::string& path, const std::string& folder);

// Creates "~export_report.htm" in folder, else the first free
// "~export_report(%d).htm", exclusively (never one that appeared
// meanwhile); the path, or "" when none could be made.
std::string CreateExportFile(const std::string& folder);

// "<folder>/<title><extension>", else the first free
// "<folder>/<title> (%d)<extension>"; the title cleaned of characters a
// file name cannot hold.
std::string FreeExportName(const std::string& folder, const std::string& title, const std::string& extension);

}  // namespace merulin::report
