// The report export's work on text and files: the parts marked NOEXPORT
// dropped, the simplified HTML file built from what the page's document
// walk found, the picture paths of that document turned into local paths
// and kept to the template and temporary folders, the temporary file
// created exclusively, and the first free name for the exported file.
#pragma once

#include <QString>
#include <QStringList>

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
  QString body;             // the body's outer HTML after the walk
};

// The exported page: A4 with this margin on every side, and the width
// its text (and so every picture and table) has.
inline constexpr double kExportMarginCm = 2.0;
double ExportTextWidthCm(bool landscape);

// "<HTML><HEAD><TITLE>..</TITLE>", a LINK per stylesheet relative to the
// report's folder, the page rule ("@page { size: A4 portrait|landscape;
// margin: 2.0cm; }"), "</HEAD>", the body without its NOEXPORT parts, with
// "<TABLE>" given BORDER=0 CELLSPACING=3 CELLPADDING=0 and TBODY tags
// removed (tags in any case), "</HTML>".
QString BuildExportHtml(const ExportDocument& document, const QString& reportPath);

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
