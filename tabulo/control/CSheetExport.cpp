#include "CSheetExport.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

#include "ColumnProfile.h"
#include "corelet/CDateTime.h"
#include "corelet/CFileUtility.h"
#include "hmqt/Profile.h"

namespace tabulo {

namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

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

// The workbook this process wrote last: where, in which form, its sheets.
struct Workbook {
  std::string folder;
  std::string base;  // the file name without ".xlsx"
  bool csv = false;
  std::vector<ExportSheet> sheets;

  std::string XlsxPath() const { return folder + "/" + base + ".xlsx"; }
  std::string CsvPath(const std::string& sheet) const { return folder + "/" + base + " - " + sheet + ".csv"; }
  bool FilesExist() const {
    if (!csv) return zel::CFileUtility::existFile(XlsxPath());
    for (const ExportSheet& s : sheets)
      if (!zel::CFileUtility::existFile(CsvPath(s.name))) return false;
    return true;
  }
};

std::optional<Workbook>& Active() {
  static std::optional<Workbook> workbook;
  return workbook;
}

// The folder the profile names, else the documents folder; empty when
// there is no folder to write into.
std::string ExportFolder(const hmqt::Profile& profile) {
  std::string folder = profile.GetString("", "ExportFolder", "");
  if (folder.empty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (!folder.empty()) zel::CFileUtility::createDirectory(folder);
  }
  if (folder.empty() || !zel::CFileUtility::existDirectory(folder) || access(folder.c_str(), W_OK) != 0) return {};
  return folder;
}

std::string NumberText(double value) {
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
  bool ok = true;
  for (const ExportSheet& sheet : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    if (ws == nullptr) {
      ok = false;
      break;
    }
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
  return !in.bad() && !bytes.empty();
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    pieces.push_back(Trim(text.substr(from, at - from)));
    from = at + 1;
  }
  if (std::string rest = Trim(text.substr(from)); !rest.empty()) pieces.push_back(std::move(rest));
  return pieces;
}

bool CSheetExport::IsValidSheetName(const std::string& name) {
  const QString text = QString::fromStdString(name);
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
    case Result::NoFolder: return "error creating instance";
    case Result::NoWorkbook: return "error creating workbook";
    case Result::NoActiveWorkbook: return "no active workbook";
    case Result::Failed: return "unexpected error";
  }
  return "unexpected error";
}

void CSheetExport::ForgetActiveWorkbook() { Active().reset(); }

CSheetExport::Result CSheetExport::Export(bool newWorkbook, ExportSheet sheet, std::string& path) {
  const hmqt::Profile profile(kTabuloProfileKey);
  const std::string folder = ExportFolder(profile);
  if (folder.empty()) return Result::NoFolder;
  const bool csv = EqualsNoCase(profile.GetString("", "ExportFormat", ""), "csv");

  Workbook book;
  if (newWorkbook) {
    std::string base = sheet.name;
    zel::CFileUtility::cleanFileName(base);
    if (Trim(base).empty()) return Result::NoWorkbook;
    book.folder = folder;
    book.csv = csv;
    book.base = FreeName(base, [&](const std::string& candidate) {
      book.base = candidate;
      return std::filesystem::exists(csv ? book.CsvPath(sheet.name) : book.XlsxPath());
    });
    if (book.base.empty()) return Result::NoWorkbook;
  } else {
    if (!Active() || !Active()->FilesExist()) return Result::NoActiveWorkbook;
    book = *Active();
  }

  // A name a sheet of the workbook has is compared without case.
  sheet.name = FreeName(sheet.name, [&](const std::string& candidate) {
    return std::any_of(book.sheets.begin(), book.sheets.end(),
                       [&](const ExportSheet& s) { return EqualsNoCase(s.name, candidate); });
  });
  if (!IsValidSheetName(sheet.name)) return Result::Failed;
  book.sheets.push_back(std::move(sheet));

  if (book.csv) {
    // The earlier sheets are rewritten as they were; the new one comes last,
    // so a failure leaves no file of it.
    for (const ExportSheet& s : book.sheets)
      if (!zel::CFileUtility::saveFile(book.CsvPath(s.name), CsvText(s))) return Result::Failed;
    path = book.CsvPath(book.sheets.back().name);
  } else {
    std::string bytes;
    if (!XlsxBytes(book.sheets, bytes)) return Result::Failed;
    if (!zel::CFileUtility::saveFile(book.XlsxPath(), bytes)) return Result::Failed;
    path = book.XlsxPath();
  }
  Active() = std::move(book);
  return Result::Done;
}

}  // namespace tabulo
