/*
 * Turns a table of typed cells into a worksheet of an .xlsx workbook or into a CSV file. Export
 * drives the work: it starts from an empty or the remembered workbook, finds a free sheet name,
 * asks for a file if the workbook is new, builds the content in memory and hands it to saveFile.
 * The workbook written last is kept in Active() for the whole process, cells included, because
 * adding a sheet to an .xlsx file means generating the file again from its first sheet on.
 * Active() is replaced only after a successful save, so a failed or cancelled export leaves the
 * former workbook ready for the next sheet.
 */
#include "CSheetExport.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

#include "ColumnProfile.h"
#include "corelet/CDateTime.h"
#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Profile.h"

namespace tabulo {

namespace {

// Empty or blank text is caught before substr, which would throw on npos. In "  a b " the first
// non-blank is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters remain: "a b".
std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Goes through QString so that letters beyond ASCII fold too: "Ä" equals "ä", which a bytewise
// comparison of the UTF-8 text would miss.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// name, else the first of "name (1)", "name (2)", ... that is not taken;
// empty when the first 10,000 are.
std::string FreeName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  for (int n = 0; n <= 10000; ++n) {
    std::string candidate = n == 0 ? name : name + " (" + std::to_string(n) + ")";
    if (!taken(candidate)) return candidate;
  }
  return {};
}

// The workbook this process wrote last: its file (the one the user chose;
// in CSV form the first sheet's), its form, its sheets, and the file's
// stamp after the write.
struct Workbook {
  std::string path;
  bool csv = false;
  // An .xlsx rewrite needs the cells of the earlier sheets; in CSV form only their names are still
  // used, to keep new names distinct.
  std::vector<ExportSheet> sheets;
  zel::FileStamp written;

  // A CSV sheet added later: "<name> - <sheet>.csv" beside the first.
  std::string CsvPath(const std::string& sheet) const {
    // With the path "/a/Liste.csv" the sheet "Preise" gets "/a/Liste - Preise.csv".
    const std::filesystem::path first(path);
    return (first.parent_path() / (first.stem().string() + " - " + sheet + ".csv")).string();
  }
};

// Empty until the first successful export and again after ForgetActiveWorkbook.
std::optional<Workbook>& Active() {
  static std::optional<Workbook> workbook;
  return workbook;
}

bool IsFolder(const std::string& path) {
  // The error_code overload answers false instead of throwing, so an unreachable folder makes
  // StartFolder go on to its next choice.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Where the save dialog of a new workbook starts: the folder the profile
// names, else the documents folder, else the home folder.
std::string StartFolder(const hmqt::Profile& profile) {
  const std::string kept = profile.GetString("", "ExportFolder", "");
  if (IsFolder(kept)) return kept;
  const std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  if (IsFolder(documents)) return documents;
  return QDir::homePath().toStdString();
}

std::string Quoted(const std::string& text) { return "„" + text + "“"; }

std::string NumberText(double value) {
  // to_chars gives the shortest text that reads back as the same double, with a decimal point in
  // any locale, so a number never collides with the comma between CSV fields. The longest such
  // text has 24 characters, so the buffer cannot run out and r.ec needs no check.
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string CellText(const ExportCell& cell) {
  switch (cell.kind) {
    case ExportCell::Kind::Empty: return {};
    case ExportCell::Kind::Number: return NumberText(cell.number);
    case ExportCell::Kind::Text: return cell.text;
    case ExportCell::Kind::Boolean: return cell.flag ? "TRUE" : "FALSE";
    case ExportCell::Kind::Date:
      return zel::CDateTime(cell.number).Format(zel::CDateTime::LocaleGerman, zel::CDateTime::DateValueOnly);
    case ExportCell::Kind::Time:
      return zel::CDateTime(cell.number).Format(zel::CDateTime::LocaleGerman, zel::CDateTime::TimeValueOnly);
  }
  return {};
}

// The workbook as .xlsx bytes (written by libxlsxwriter into a private
// temporary folder); false when any step fails.
bool XlsxBytes(const std::vector<ExportSheet>& sheets, std::string& bytes) {
  // The folder and what is in it are deleted when scratch goes out of scope, so the file has to be
  // read into bytes before the function returns.
  QTemporaryDir scratch;
  if (!scratch.isValid()) return false;
  const std::string folder = scratch.path().toStdString();
  const std::string file = folder + "/book.xlsx";
  lxw_workbook_options options{};
  options.tmpdir = const_cast<char*>(folder.c_str());
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  if (book == nullptr) return false;
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd.mm.yyyy");
  lxw_format* time = workbook_add_format(book);
  format_set_num_format(time, "hh:mm:ss");
  // Failures are collected here instead of returning at once, because workbook_close must run to
  // free the book. The condition after the loops therefore calls it before looking at ok.
  bool ok = true;
  for (const ExportSheet& sheet : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    if (ws == nullptr) {
      ok = false;
      break;
    }
    // A failed cell ends both cell loops. Later sheets are still added but stay empty, which does
    // no harm as the file is then discarded.
    for (std::size_t r = 0; ok && r < sheet.rows.size(); ++r) {
      for (std::size_t c = 0; ok && c < sheet.rows[r].size(); ++c) {
        const ExportCell& cell = sheet.rows[r][c];
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        lxw_error e = LXW_NO_ERROR;
        switch (cell.kind) {
          case ExportCell::Kind::Empty: break;
          case ExportCell::Kind::Number: e = worksheet_write_number(ws, row, col, cell.number, nullptr); break;
          case ExportCell::Kind::Text: e = worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr); break;
          case ExportCell::Kind::Boolean: e = worksheet_write_boolean(ws, row, col, cell.flag ? 1 : 0, nullptr); break;
          // Dates and times are stored as plain serial numbers, and only the cell format makes
          // them readable: 45292 with the date format shows 01.01.2024, 0.5 with the time format
          // 12:00:00.
          case ExportCell::Kind::Date: e = worksheet_write_number(ws, row, col, cell.number, date); break;
          case ExportCell::Kind::Time: e = worksheet_write_number(ws, row, col, cell.number, time); break;
        }
        ok = e == LXW_NO_ERROR;
      }
    }
  }
  // Closing writes the file; it also frees the workbook after a failure.
  if (workbook_close(book) != LXW_NO_ERROR || !ok) return false;
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that could not be opened gives no bytes and so counts as a failure too.
  return !in.bad() && !bytes.empty();
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  // "a; b;;" split at ';' gives "a", "b" and "": the empty piece stands before the last separator
  // and is kept, while the empty rest after it is dropped.
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    pieces.push_back(Trim(text.substr(from, at - from)));
    from = at + 1;
  }
  if (std::string rest = Trim(text.substr(from)); !rest.empty()) pieces.push_back(std::move(rest));
  return pieces;
}

bool CSheetExport::IsValidSheetName(const std::string& name) {
  const QString text = QString::fromStdString(name);
  // QString counts UTF-16 units, not UTF-8 bytes, so an umlaut uses one of the 31 places.
  if (text.isEmpty() || text.size() > 31) return false;
  if (text.startsWith('\'') || text.endsWith('\'')) return false;
  return name.find_first_of("[]:*?/\\") == std::string::npos;
}

std::string CSheetExport::CsvText(const ExportSheet& sheet) {
  std::string out;
  for (const auto& row : sheet.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      const std::string field = CellText(row[c]);
      // Only a field with a comma, a quote or a line break is quoted, and quotes inside it are
      // doubled: 5" Rohr becomes "5"" Rohr". A row without cells still gives its line end.
      if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        continue;
      }
      out += '"';
      for (char ch : field) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

const char* CSheetExport::ResultText(Result result) {
  switch (result) {
    case Result::Done: return "";
    case Result::Cancelled: return "";
    case Result::NoFolder: return "error creating instance";
    case Result::NoWorkbook: return "error creating workbook";
    case Result::NoActiveWorkbook: return "no active workbook";
    case Result::Failed: return "unexpected error";
  }
  return "unexpected error";
}

void CSheetExport::ForgetActiveWorkbook() { Active().reset(); }

CSheetExport::Outcome CSheetExport::Export(bool newWorkbook, ExportSheet sheet, const Chooser& choose) {
  Outcome out;
  // Sets only the result and the problem; path and chosen keep what was filled in before, so the
  // caller learns which file a failure concerns.
  const auto fail = [&out](Result result, std::string problem) {
    out.result = result;
    out.problem = std::move(problem);
    return out;
  };
  hmqt::Profile profile(kTabuloProfileKey);

  // A working copy: until the save has succeeded, changes are made here and not in Active().
  Workbook book;
  std::string base;
  if (newWorkbook) {
    // base serves the file name alone. The sheet is named after the unchanged title, which has
    // rules of its own.
    base = sheet.name;
    zel::CFileUtility::cleanFileName(base);
    base = Trim(base);
    if (base.empty())
      return fail(Result::NoWorkbook, "Die Tabelle hat keinen Titel, nach dem die Arbeitsmappe benannt werden kann.");
  } else {
    if (!Active())
      return fail(Result::NoActiveWorkbook,
                  "Es gibt keine Arbeitsmappe, der die Tabelle hinzugefügt werden kann. Exportieren Sie sie in eine "
                  "neue Arbeitsmappe.");
    book = *Active();
    out.path = book.path;
    out.chosen = true;
    const zel::FileStamp now = zel::FileStampOf(book.path);
    if (!now.exists)
      return fail(Result::NoActiveWorkbook, "Die Arbeitsmappe " + Quoted(book.path) +
                                                " ist nicht mehr vorhanden. Exportieren Sie die Tabelle in eine neue "
                                                "Arbeitsmappe.");
    // Adding rewrites the whole workbook from what this process wrote: a
    // workbook changed since (saved by the spreadsheet program) would lose
    // those changes.
    if (!book.csv && now != book.written)
      return fail(Result::NoActiveWorkbook, "Die Arbeitsmappe " + Quoted(book.path) +
                                                " wurde seit dem Export geändert; die Tabelle wird ihr nicht "
                                                "hinzugefügt, damit diese Änderungen erhalten bleiben. Exportieren "
                                                "Sie sie in eine neue Arbeitsmappe.");
  }

  // A name a sheet of the workbook has is compared without case; a CSV
  // sheet's file beside the workbook is not written over either.
  const std::string title = sheet.name;
  // A new workbook has no sheets yet, so the title passes unchanged. Beside a sheet "preise" the
  // title "Preise" becomes "Preise (1)". If no name is free the result is empty and fails the next
  // check, which is why the message quotes title.
  sheet.name = FreeName(sheet.name, [&](const std::string& candidate) {
    return std::any_of(book.sheets.begin(), book.sheets.end(),
                       [&](const ExportSheet& s) { return EqualsNoCase(s.name, candidate); }) ||
           (!newWorkbook && book.csv && Exists(book.CsvPath(candidate)));
  });
  // Checked after the numbering, since the suffix counts: a taken title of 28 characters grows to
  // 32 with " (1)" and is refused. In CSV form the name also becomes part of a file name, and the
  // ban on slashes keeps that file beside the first.
  if (!IsValidSheetName(sheet.name))
    return fail(Result::Failed, Quoted(title) +
                                    " kann nicht Name eines Tabellenblatts sein: erlaubt sind 1 bis 31 Zeichen, "
                                    "ohne [ ] : * ? / \\ und ohne Apostroph am Anfang oder Ende.");

  if (newWorkbook) {
    ExportTarget offered;
    offered.folder = StartFolder(profile);
    offered.csv = EqualsNoCase(profile.GetString("", "ExportFormat", ""), "csv");
    const std::string extension = offered.csv ? ".csv" : ".xlsx";
    const std::string free = FreeName(base, [&](const std::string& candidate) {
      return Exists(offered.folder + "/" + candidate + extension);
    });
    // If no numbered name is free, the plain one is offered although it exists.
    offered.name = (free.empty() ? base : free) + extension;
    const std::optional<std::string> chosen = choose(offered);
    if (!chosen || chosen->empty()) {
      out.result = Result::Cancelled;
      return out;
    }
    book.path = *chosen;
    // The extension chosen counts, not the form offered: "Liste.CSV" is written as CSV, any other
    // extension as .xlsx content.
    book.csv = EqualsNoCase(std::filesystem::path(book.path).extension().string(), ".csv");
    out.path = book.path;
    out.chosen = true;
  }
  book.sheets.push_back(std::move(sheet));

  if (book.csv) {
    // The sheets written before stay as they are on disk.
    if (!newWorkbook) {
      // Only out.path moves to the sheet's own file. book.path stays the first file, from which
      // the names of later sheets are formed.
      out.path = book.CsvPath(book.sheets.back().name);
      out.chosen = false;
    }
    if (!zel::CFileUtility::saveFile(out.path, CsvText(book.sheets.back()))) {
      const zel::SaveStep step = zel::lastSaveStep();
      return fail(step == zel::SaveStep::Folder || step == zel::SaveStep::Temporary ? Result::NoFolder : Result::Failed,
                  hmqt::SaveFailureText("Die Tabelle", out.path));
    }
  } else {
    std::string bytes;
    // The content is complete in memory before saveFile is called, so a failure here does not
    // touch the existing file.
    if (!XlsxBytes(book.sheets, bytes))
      return fail(Result::Failed,
                  hmqt::SaveFailureText("Die Tabelle", out.path,
                                        "der Inhalt der Arbeitsmappe konnte nicht erzeugt werden; die Datei blieb "
                                        "unverändert"));
    if (!zel::CFileUtility::saveFile(book.path, bytes)) {
      const zel::SaveStep step = zel::lastSaveStep();
      return fail(step == zel::SaveStep::Folder || step == zel::SaveStep::Temporary ? Result::NoFolder : Result::Failed,
                  hmqt::SaveFailureText("Die Tabelle", book.path));
    }
  }
  // The stamp must be taken after the save: the next added sheet compares it with the file to
  // notice changes made by others.
  book.written = zel::FileStampOf(book.path);
  if (newWorkbook) {
    // The next new workbook is offered in the folder of this one.
    const std::string folder = std::filesystem::path(book.path).parent_path().string();
    // A bare file name has no parent folder and leaves the stored one as it is.
    if (!folder.empty()) profile.SetString("", "ExportFolder", folder);
  }
  Active() = std::move(book);
  out.result = Result::Done;
  return out;
}

}  // namespace tabulo
