// The list's spreadsheet export: a table (comment lines, the header of the
// shown columns, one line of typed values per row) written as a worksheet
// of a real .xlsx workbook, or as one CSV file per sheet.
//
// A new workbook goes where the user says: the save dialog offers the
// sheet's title as the file name, "<title>.xlsx" (or "<title>.csv"), or
// "<title> (n).xlsx" when that is taken, in the export folder of the
// profile under "Software\Halvemark\Tabulo" ("ExportFolder", else the
// documents folder); the folder of a written workbook becomes the export
// folder. "ExportFormat" ("csv") puts CSV first in the dialog; the chosen
// file's extension decides the form. "OpenAfterExport" (0: the written file
// is not opened by the desktop) is read by the control.
//
// Adding to the active workbook (the one this process wrote last) rewrites
// it with the new sheet after its others; in CSV form the new sheet is a
// file of its own beside the workbook's first, "<name> - <sheet>.csv".
// Every file is written to a temporary name and renamed, so a failed export
// leaves no partly written file and the previous workbook as it was.
#pragma once

#include <functional>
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

// What the save dialog of a new workbook offers.
struct ExportTarget {
  std::string folder;  // where it starts
  std::string name;    // the file name, "<title>.xlsx" or "<title>.csv"
  bool csv = false;    // the profile asks for CSV: offered first
};

class CSheetExport {
 public:
  // The log lines' texts after "CTabuloCtrl::ExportExcel - ".
  enum class Result { Done, Cancelled, NoFolder, NoWorkbook, NoActiveWorkbook, Failed };

  struct Outcome {
    Result result = Result::Failed;
    // The file written, or the one that could not be written ("" when the
    // export ended before a file was known).
    std::string path;
    // Why the export failed, in German, a sentence for the user.
    std::string problem;
    // path is a file the user chose: this export's or the active
    // workbook's; false for a CSV sheet added beside the workbook.
    bool chosen = false;
  };
  // Asks where a new workbook goes: the file, or nothing when cancelled.
  using Chooser = std::function<std::optional<std::string>(const ExportTarget& offered)>;

  // Writes the sheet (its name is the wanted title; the name used is the
  // title or "<title> (n)", compared without case with the workbook's
  // sheets). A new workbook is asked for through choose once the sheet
  // can be written; nothing is written when the user cancels.
  static Outcome Export(bool newWorkbook, ExportSheet sheet, const Chooser& choose);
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
