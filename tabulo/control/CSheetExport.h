// The list's spreadsheet export: a table (comment lines, the header of the
// shown columns, one line of typed values per row) written as a worksheet
// of a real .xlsx workbook, or as one CSV file per sheet.
//
// Where the files go and in which form come from the profile under
// "Software\Halvemark\Tabulo": "ExportFolder" (else the documents folder),
// "ExportFormat" ("csv" for CSV, else .xlsx) and "OpenAfterExport" (0: the
// written file is not opened by the desktop).
//
// A new workbook is named after the sheet, "<title>.xlsx", or
// "<title> (n).xlsx" when that is taken. Adding to the active workbook
// (the one this process wrote last) rewrites it with the new sheet after
// its others. Every file is written to a temporary name and renamed, so a
// failed export leaves no partly written file and the previous workbook as
// it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tabulo {

struct ExportCell {
  enum class Kind { Empty, Number, Text, Boolean, Date, Time };
  Kind kind = Kind::Empty;
  double number = 0;  // Number; Date and Time as a serial day number
  std::string text;   // Text
  bool flag = false;  // Boolean
};

struct ExportSheet {
  std::string name;
  std::vector<std::vector<ExportCell>> rows;
};

// The line splitter: pieces before each separator, trimmed (so a piece may
// be empty); the rest after the last separator only when it is not empty
// after trimming.
std::vector<std::string> SplitLines(const std::string& text, char separator);

class CSheetExport {
 public:
  // The log lines' texts after "CTabuloCtrl::ExportExcel - ".
  enum class Result { Done, NoFolder, NoWorkbook, NoActiveWorkbook, Failed };

  // Writes the sheet (its name is the wanted title; the name used is the
  // title or "<title> (n)", compared without case with the workbook's
  // sheets). path: the file written (the workbook, or the sheet's CSV).
  static Result Export(bool newWorkbook, ExportSheet sheet, std::string& path);
  // The log text of a result.
  static const char* ResultText(Result result);
  // Forgets the active workbook (tests).
  static void ForgetActiveWorkbook();
  // A sheet name the workbook format takes: 1 to 31 characters, none of
  // []:*?/\ and no apostrophe at either end.
  static bool IsValidSheetName(const std::string& name);
  // The CSV text of a sheet (RFC 4180: CR LF line ends, quoted fields).
  static std::string CsvText(const ExportSheet& sheet);
};

}  // namespace tabulo
