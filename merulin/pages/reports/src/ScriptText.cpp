/*
 * Writes the assignments that hand the report page its global variables, such as nFGT = 66; in
 * JavaScript. A fixed table lists the names the page knows, and each of the three statement
 * functions looks its name up there first and returns nothing for an unknown one. Numbers are
 * written independently of the locale, and texts go through JsonString, so a value can't break out
 * of its statement. The table is constant, so calls need no order.
 */
#include "reports/ScriptText.h"

#include <cmath>
#include <cstdio>

namespace merulin::report {

namespace {

// The globals the report page sets, in the order it sets them.
const ReportVariable kVariables[] = {
    {"sUserDepartment", 's'}, {"sUserEmail", 's'}, {"sUserFax", 's'}, {"sUserFirstname", 's'},
    {"sUserName", 's'}, {"sUserSign", 's'}, {"sUserTelephone", 's'}, {"sUserTitle", 's'},
    {"sUserCity", 's'}, {"sUserCompany", 's'}, {"sUserCountry", 's'}, {"sUserJobtitle", 's'},
    {"sUserPostalcode", 's'}, {"sUserState", 's'}, {"sUserStreet", 's'}, {"sUserBeraternummer", 's'},
    {"sUserRegierungsbezirk", 's'}, {"sUserInternet", 's'},
    {"sCustomerName", 's'}, {"sCustomerStreet", 's'}, {"sCustomerPostalcode", 's'}, {"sCustomerCity", 's'},
    {"nFGT", 'i'}, {"dFx", 'd', 3}, {"dDefaultArea", 'd'}, {"dInvest", 'd'}, {"dSowieso", 'd'},
    {"dInvestRate", 'd'}, {"dEnergyCost", 'd', 3}, {"sEnergyCostUnit", 's'}, {"sEnergyUnit", 's'},
    {"dGrowRate", 'd'}, {"sEnergysource", 's'}, {"sSystemtype", 's'}, {"sSystemtypeText", 's'},
    {"dP", 'd'}, {"dE", 'd'}, {"dCO2", 'd'}, {"dHeatValue", 'd'},
    {"nInsideTemperatureWinter", 'i'}, {"nOutsideTemperatureWinter", 'i'},
    {"nInsideRelativeHumidityWinter", 'i'}, {"nOutsideRelativeHumidityWinter", 'i'}, {"nDurationWinter", 'i'},
    {"nInsideTemperatureSummer", 'i'}, {"nOutsideTemperatureSummer", 'i'},
    {"nInsideRelativeHumiditySummer", 'i'}, {"nOutsideRelativeHumiditySummer", 'i'}, {"nDurationSummer", 'i'},
    {"sTempPath", 's'}, {"sAppName", 's'}, {"sAppVersion", 's'}, {"sSimCountry", 's'},
    // The catalogue's building type as its data name it ("Neubau").
    {"sBuildingType", 's'},
    // The day the report was made ("16.12.2026"), as every printed page
    // names it, and the usage chosen on the page ("" for none).
    {"sReportDate", 's'}, {"sUsage", 's'},
    // The client's company and name as written ("Hanna Muster").
    {"sCustomerCompany", 's'}, {"sCustomerFullname", 's'}};

}  // namespace

// Gives the text as a quoted literal for a script that stands inside an HTML page. That is why it
// escapes more than JSON asks for.
QString JsonString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += '"';
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case '"': out += QLatin1String("\\\""); break;
      case '\\': out += QLatin1String("\\\\"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      case '\b': out += QLatin1String("\\b"); break;
      case '\f': out += QLatin1String("\\f"); break;
      // JSON allows these two separators unescaped, but older JavaScript engines treat them as
      // line ends, which would break the literal.
      case 0x2028: out += QLatin1String("\\u2028"); break;
      case 0x2029: out += QLatin1String("\\u2029"); break;
      // Only a slash right after "<" is escaped, so paths and dates stay readable. JavaScript
      // reads "\/" as "/", so the value doesn't change.
      case '/':
        // "</script>" must not close the element the statement stands in.
        out += (i > 0 && text[i - 1] == '<') ? QLatin1String("\\/") : QLatin1String("/");
        break;
      default:
        if (c.unicode() < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c.unicode());
          out += QLatin1String(hex);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// The comparison respects case. The pointer leads into the static table, so it stays valid and
// must not be freed; null means the name is unknown.
const ReportVariable* FindReportVariable(const QString& name) {
  for (const ReportVariable& v : kVariables)
    if (name == QLatin1String(v.name)) return &v;
  return nullptr;
}

bool IsReportVariable(const QString& name) { return FindReportVariable(name) != nullptr; }

// A copy, so a caller may sort or change it without touching the table.
std::vector<ReportVariable> ReportVariables() { return {std::begin(kVariables), std::end(kVariables)}; }

// DoubleStatement("dFx", 0.8, 3) gives dFx = 0.800; with the decimals the caller passes, not those
// in the table. Infinity is written as NaN, like NaN itself, since the text Qt gives for it is no
// JavaScript number.
std::optional<QString> DoubleStatement(const QString& name, double value, int decimals) {
  // The name goes into the script unescaped, so only names from the table may pass.
  if (!IsReportVariable(name) || decimals < 0 || decimals > 12) return std::nullopt;
  // QString::number writes the C locale's point whatever LC_NUMERIC says.
  const QString number = std::isfinite(value) ? QString::number(value, 'f', decimals) : QString("NaN");
  return name + " = " + number + ";";
}

std::optional<QString> IntStatement(const QString& name, int value) {
  if (!IsReportVariable(name)) return std::nullopt;
  return name + " = " + QString::number(value) + ";";
}

// The quotes come from JsonString and must not be added by the caller: the value A"B for sUserName
// gives sUserName = "A\"B";.
std::optional<QString> StringStatement(const QString& name, const QString& value) {
  if (!IsReportVariable(name)) return std::nullopt;
  return name + " = " + JsonString(value) + ";";
}

}  // namespace merulin::report
