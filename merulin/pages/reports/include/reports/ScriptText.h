// The statements the report page runs in its template's script: a global
// set to a number in the C locale ("%.nf", "%d") or to a text written as a
// JSON string literal, so that no text can end the literal or the script
// element it stands in. Names come only from the program's fixed table.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace merulin::report {

// The text as a JSON string literal with its double quotes: quote,
// backslash and control characters escaped, and also U+2028, U+2029 and
// "</" (a literal inside an HTML script element).
QString JsonString(const QString& text);

// A global the report page sets: 's' text, 'i' integer, 'd' decimal with
// its decimals.
struct ReportVariable {
  const char* name;
  char kind;
  int decimals = 2;
};
// In the order the page sets them.
std::vector<ReportVariable> ReportVariables();
const ReportVariable* FindReportVariable(const QString& name);
// Any name outside the table is refused.
bool IsReportVariable(const QString& name);

// "name = value;" or nothing for a name outside the table.
std::optional<QString> DoubleStatement(const QString& name, double value, int decimals);
std::optional<QString> IntStatement(const QString& name, int value);
std::optional<QString> StringStatement(const QString& name, const QString& value);

}  // namespace merulin::report
