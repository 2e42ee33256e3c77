/*
 * Turns typed, stored and chosen report inputs into values, and a chosen usage back into the text
 * that is kept. A usage travels as a factor key: UsageRows offers the keys, UsageFactor gets the
 * factor out of one, and ChosenUsageText and ChosenUsageKey write and read one choice per country
 * in a shared text. ReadNumber is the base of number input; ReadFormula passes the numbers of a
 * formula through it before evaluating, and ThousandsAdvice words a hint for some texts it
 * refuses. Between calls only constant tables and compiled patterns persist.
 */
#include "reports/ReportValues.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "corelet/NuvEvaluator.h"
#include "layers/Usages.h"

namespace merulin::report {

// A country other than these two gets an empty list. Rows with equal factors need different keys,
// hence the suffixes: FX_0_7_1 and FX_0_7_2 both stand for 0.7 but name different rows. The labels
// hold umlauts and so go through fromUtf8; the keys are plain ASCII.
std::vector<std::pair<QString, QString>> UsageRows(const std::string& country) {
  static const char* const kGermany[][2] = {
      {"Wand, Dach (Systemgrenze)", "FX_1_0"},
      {"Oberste Geschossdecke, Abseitenwand", "FX_0_8"},
      {"Kellerdecke/-wände zu unbeheizten Keller bzw. Erdreich", "FX_0_6"},
      {"Wände und Decken zu unbeheizten Räumen", "FX_0_5"}};
  static const char* const kAustria[][2] = {
      {"Außenwand, Außendecke, Dachschräge (Systemgrenze)", "FX_1_0"},
      {"Wand/Decke zu unkonditioniertem, geschlossenen Dachraum", "FX_0_9"},
      {"Wand/Decke zu geschlossener Tiefgarage", "FX_0_8_1"},
      {"Wand/Decke zu unkonditioniertem, ungedämmten Keller", "FX_0_7_1"},
      {"Wand/Decke zu unkonditioniertem, gedämmten Keller", "FX_0_5_1"},
      {"Wand/Decke zu Stiegenhaus, Atrium, sonstigem Pufferraum", "FX_0_7_2"},
      {"Wand erdanliegend (<= 1,5 m unter Erdreich)", "FX_0_8_2"},
      {"Fußboden erdanliegend (<= 1,5 m unter Erdreich)", "FX_0_7_3"},
      {"Wand erdanliegend (> 1,5 m unter Erdreich)", "FX_0_6"},
      {"Fußboden erdanliegend (> 1,5 m unter Erdreich)", "FX_0_5_2"}};
  std::vector<std::pair<QString, QString>> rows;
  if (country == "GERMANY")
    for (const auto& r : kGermany) rows.emplace_back(QString::fromUtf8(r[0]), QString::fromLatin1(r[1]));
  else if (country == "AUSTRIA")
    for (const auto& r : kAustria) rows.emplace_back(QString::fromUtf8(r[0]), QString::fromLatin1(r[1]));
  return rows;
}

// The key only has to contain one of the texts, so the suffixed Austrian keys need no entries of
// their own: "FX_0_8_2" contains "FX_0_8" and gives 0.8. A key without a match, the empty one
// included, leaves the caller's current factor as it is.
double UsageFactor(const QString& key, double current) {
  static const std::pair<const char*, double> kFactors[] = {{"FX_1_0", 1.0}, {"FX_0_9", 0.9}, {"FX_0_8", 0.8},
                                                            {"FX_0_7", 0.7}, {"FX_0_6", 0.6}, {"FX_0_5", 0.5}};
  for (const auto& [text, factor] : kFactors)
    if (key.contains(QLatin1String(text))) return factor;
  return current;
}

// Empty both for a usage that isn't found and for one heated on both sides, so callers can't tell
// the two apart by the key.
QString UsageKeyOf(const std::string& country, const std::string& storedUsage, const std::string& shortName) {
  const Usage* usage = UsageOf(country, storedUsage, shortName);
  return usage != nullptr && !usage->bothSidesHeated ? QString::fromLatin1(usage->factorKey) : QString();
}

namespace {

// The entries of the kept usages, each "COUNTRY:KEY".
std::vector<std::string> UsageEntries(const std::string& kept) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  // At the last entry find gives npos, which min turns into the size; from then becomes size + 1
  // and ends the loop. Empty pieces are skipped, so "A:1;;B:2" gives two entries and an empty text
  // none.
  while (from <= kept.size()) {
    const std::size_t end = std::min(kept.find(';', from), kept.size());
    if (end > from) entries.push_back(kept.substr(from, end - from));
    from = end + 1;
  }
  return entries;
}

// The colon belongs to the prefix, so a country whose name merely begins like another doesn't
// match. An entry with nothing after the colon doesn't count as a choice.
bool OfCountry(const std::string& entry, const std::string& country) {
  const std::string prefix = country + ":";
  return !country.empty() && entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Replaces one country's choice and keeps those of the others in their order, the new one going
// last. With "GERMANY:FX_0_8;AUSTRIA:FX_1_0", country AUSTRIA and key FX_0_6 the result is
// "GERMANY:FX_0_8;AUSTRIA:FX_0_6". An empty key just removes the country's entry.
std::string ChosenUsageText(const std::string& country, const QString& key, const std::string& kept) {
  std::string text;
  for (const std::string& e : UsageEntries(kept))
    if (e.rfind(country + ":", 0) != 0) text += (text.empty() ? "" : ";") + e;
  if (!key.isEmpty() && !country.empty()) text += (text.empty() ? "" : ";") + country + ":" + key.toStdString();
  return text;
}

// The first entry of the country wins; the key starts after the country and its colon. Without an
// entry the result is empty.
QString ChosenUsageKey(const std::string& country, const std::string& kept) {
  for (const std::string& e : UsageEntries(kept))
    if (OfCountry(e, country)) return QString::fromStdString(e.substr(country.size() + 1));
  return {};
}

std::vector<std::pair<QString, QString>> BuildingTypes() {
  static const char* const kTypes[][2] = {{"unsaniertes Gebäude", "FGT82"},
                                          {"teilsaniertes Gebäude", "FGT75"},
                                          {"saniertes Gebäude", "FGT66"},
                                          {"Neubau", "FGT0"}};
  std::vector<std::pair<QString, QString>> types;
  for (const auto& t : kTypes) types.emplace_back(QString::fromUtf8(t[0]), QString::fromLatin1(t[1]));
  return types;
}

// Reverse lookup in the list of BuildingTypes, ignoring case: "fgt66" gives "saniertes Gebäude".
// An unknown key gives an empty text.
QString BuildingTypeText(const QString& key) {
  for (const auto& [text, code] : BuildingTypes())
    if (!key.isEmpty() && key.compare(code, Qt::CaseInsensitive) == 0) return text;
  return QString();
}

// Turns a name listed as "Muster, Hanna" into "Hanna Muster", but only if the part before the
// comma equals the last name, case included. That check keeps a company name with a comma from
// being turned round.
QString WrittenName(const QString& listed, const QString& lastName) {
  const QString name = listed.simplified(), last = lastName.simplified();
  const qsizetype comma = name.indexOf(',');
  // With two or more commas it is unclear which part is the first name, so the name stays as
  // listed, only with its white space tidied.
  if (last.isEmpty() || comma < 0 || name.indexOf(',', comma + 1) >= 0) return name;
  const QString before = name.left(comma).trimmed(), after = name.mid(comma + 1).trimmed();
  if (before != last) return name;
  return after.isEmpty() ? before : after + " " + before;
}

// Accepts German and English notation alike and decides by the marks which one it is. More
// fraction digits than decimals make the input invalid instead of being rounded, and trailing
// zeros count: "1,500" is refused with two decimals.
std::optional<double> ReadNumber(const QString& typed, int decimals) {
  static const QRegularExpression form("^([+-]?)([0-9.,]+)$");
  const QRegularExpressionMatch m = form.match(typed.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QString body = m.captured(2);
  const qsizetype lastComma = body.lastIndexOf(','), lastPoint = body.lastIndexOf('.');
  // The decimal mark and the thousands mark, either may be none.
  QChar decimal, group;
  // When both marks occur, the later one is the decimal mark: "1.234,5" and "1,234.5" both give
  // 1234.5.
  if (lastComma >= 0 && lastPoint >= 0) {
    decimal = lastComma > lastPoint ? QChar(',') : QChar('.');
    group = lastComma > lastPoint ? QChar('.') : QChar(',');
  } else if (lastComma >= 0 || lastPoint >= 0) {
    // A single kind of mark is the decimal mark if it occurs once and the thousands mark if it
    // repeats: "1.234" is 1.234, while "1.234.567" is 1234567.
    const QChar mark = lastComma >= 0 ? QChar(',') : QChar('.');
    (body.count(mark) > 1 ? group : decimal) = mark;
  }
  QString whole = body, fraction;
  if (!decimal.isNull()) {
    if (body.count(decimal) != 1) return std::nullopt;
    const qsizetype at = body.indexOf(decimal);
    whole = body.left(at);
    fraction = body.mid(at + 1);
    if (fraction.contains(group)) return std::nullopt;
  }
  if (!group.isNull() && whole.contains(group)) {
    const QStringList groups = whole.split(group);
    // The first group has one to three digits and each later one exactly three, so "12.34,5" is
    // refused rather than read as 1234.5.
    if (groups.front().isEmpty() || groups.front().size() > 3) return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
      if (groups[i].size() != 3) return std::nullopt;
    whole = groups.join(QString());
  }
  // A lone mark has no digits on either side and is no number, but one side may be missing: ",5"
  // is 0.5 and "5," is 5.
  if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > decimals) return std::nullopt;
  bool number = false;
  const double value =
      (m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole) + (fraction.isEmpty() ? QString() : "." + fraction))
          .toDouble(&number);
  if (!number || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsFormula(const QString& typed) { return typed.trimmed().startsWith('='); }

// Catches "1.234" typed to mean 1234. ReadNumber takes its point for a decimal mark and then
// refuses the three digits after it.
std::optional<double> MeantAsThousands(const QString& typed, int decimals) {
  static const QRegularExpression form("^[+-]?[0-9]{1,3}\\.[0-9]{3}$");
  const QString text = typed.trimmed();
  // With three or more decimals "1.234" is a valid entry as it stands, so there is nothing to
  // advise.
  if (decimals >= 3 || !form.match(text).hasMatch()) return std::nullopt;
  bool number = false;
  const double value = QString(text).remove('.').toDouble(&number);
  return number ? std::optional<double>(value) : std::nullopt;
}

// For "1.234" and two decimals the text says that it was read as 1,234 and offers „1234“ or
// „1.234,00“. The second form is left out for fields without decimals. Empty when MeantAsThousands
// finds nothing.
QString ThousandsAdvice(const QString& typed, int decimals) {
  const std::optional<double> meant = MeantAsThousands(typed, decimals);
  if (!meant) return QString();
  const QString text = typed.trimmed();
  const QString plain = QString::number(*meant, 'f', 0);
  const QString grouped = decimals > 0 ? QString::fromUtf8(" oder „%1,%2“").arg(text, QString(decimals, '0')) : QString();
  return QString::fromUtf8("„%1“ wurde mit Dezimalpunkt gelesen, als %2 mit drei Nachkommastellen. Für %3 geben Sie "
                           "„%3“%4 ein.")
      .arg(text, QString(text).replace('.', ','), plain, grouped);
}

// The limit on decimals applies to the numbers inside the formula; the result is returned
// unrounded. reason may be null; it is cleared first, so after a success it is empty.
std::optional<double> ReadFormula(const QString& typed, int decimals, QString* reason) {
  const auto fail = [reason](const QString& why) {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (reason) reason->clear();
  const QString text = typed.trimmed();
  if (!text.startsWith('=')) return fail(QString::fromUtf8("das ist keine Formel"));
  // The evaluator's own syntax with every number in the C locale: each run
  // of digits, points and commas is read as a typed number; an exponent
  // after it stays as written.
  const auto isNumberChar = [](QChar c) { return c.isDigit() || c == '.' || c == ','; };
  QString expression;
  const qsizetype n = text.size();
  for (qsizetype i = 1; i < n;) {
    if (!isNumberChar(text[i])) {
      expression += text[i++];
      continue;
    }
    qsizetype end = i;
    while (end < n && isNumberChar(text[end])) ++end;
    const QString number = text.mid(i, end - i);
    const std::optional<double> value = ReadNumber(number, decimals);
    if (!value) {
      QString why = QString::fromUtf8("in der Formel ist „%1“ keine Zahl mit höchstens %2 Nachkommastellen")
                        .arg(number)
                        .arg(decimals);
      // The advice is a full sentence; its closing period is cut off to fit it into the brackets.
      if (const QString advice = ThousandsAdvice(number, decimals); !advice.isEmpty())
        why += QString::fromUtf8(" (") + advice.left(advice.size() - 1) + ")";
      return fail(why);
    }
    // 17 significant digits are enough to bring back the same double, so rewriting a number loses
    // nothing.
    expression += QString::number(*value, 'g', 17);
    i = end;
    // An exponent is taken over only if a digit follows the e and its optional sign. Otherwise i
    // stays on the e, which the loop then copies like other text.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
      qsizetype at = i + 1;
      if (at < n && (text[at] == '+' || text[at] == '-')) ++at;
      if (at < n && text[at].isDigit()) {
        while (at < n && text[at].isDigit()) ++at;
        expression += "e" + text.mid(i + 1, at - i - 1);
        i = at;
      }
    }
  }
  zel::NuvEvaluator evaluator;
  double value = 0;
  // A formula that computes but ends in infinity or NaN fails like one that can't be parsed.
  if (!evaluator.SetNewExpression(expression.toStdString()) || !evaluator.evaluate(value) || !std::isfinite(value))
    return fail(QString::fromUtf8("die Formel lässt sich nicht ausrechnen"));
  return value;
}

// Never below zero: 1000 and 300 leave 700, 300 and 1000 leave 0.
double RestInvest(double invest, double sowieso) { return invest > sowieso ? invest - sowieso : 0.0; }

// Same order as the array from ClimateValues, winter before summer: index 1 is the outside
// temperature in winter with the default -10. Reordering one without the other would mix up the
// values.
const char* const kClimateNames[10] = {
    "nInsideTemperatureWinter",      "nOutsideTemperatureWinter",      "nInsideRelativeHumidityWinter",
    "nOutsideRelativeHumidityWinter", "nDurationWinter",               "nInsideTemperatureSummer",
    "nOutsideTemperatureSummer",      "nInsideRelativeHumiditySummer", "nOutsideRelativeHumiditySummer",
    "nDurationSummer"};

// All or nothing: unless the text splits into exactly ten parts, the defaults are returned whole.
// An empty text is one empty part and so gives the defaults too.
std::array<int, 10> ClimateValues(const std::string& diffusionSettings) {
  std::array<int, 10> values = {20, -10, 50, 80, 1440, 12, 12, 70, 70, 2160};
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = diffusionSettings.find(',', start);
    parts.push_back(diffusionSettings.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 10) return values;
  // strtol stops at the first character that doesn't fit, so "20.5" gives 20 and an empty part 0.
  for (std::size_t i = 0; i < 10; ++i) values[i] = static_cast<int>(std::strtol(parts[i].c_str(), nullptr, 10));
  return values;
}

}  // namespace merulin::report
