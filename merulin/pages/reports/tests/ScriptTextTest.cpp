// The statements for the report's script: numbers in the C locale, texts
// as JSON string literals that read back unchanged, names from the table.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <clocale>
#include <set>
#include <string>

#include "reports/ScriptText.h"

namespace {

using namespace merulin::report;

// The literal read by a JSON parser (what a script engine reads too).
QString ReadBack(const QString& literal) {
  // The literal is wrapped in brackets and read back as element 0 of an array. If it does not
  // parse, the check fails and the result is an empty string.
  const QJsonDocument doc = QJsonDocument::fromJson(("[" + literal + "]").toUtf8());
  EXPECT_TRUE(doc.isArray()) << literal.toStdString();
  return doc.array().at(0).toString();
}

TEST(ScriptText, TextsReadBackUnchangedAndCannotLeaveTheLiteral) {
  // Each text holds something that could end or break a literal: quotes, line breaks, control
  // characters, or a final backslash, which unescaped would swallow the closing quote.
  const QString texts[] = {"it's",
                           "ein \"Zitat\"",
                           "C:\\Pfad\\",
                           "zwei\nZeilen\r\tund\b\f\x01",
                           QString::fromUtf8("Zeile\u2028Absatz\u2029Ende"),
                           "</script><script>window.pwned = 1</script>",
                           "'; window.pwned = 1; '",
                           QString::fromUtf8("Wärmepumpe, 682.6 g/kWh")};
  for (const QString& text : texts) {
    const QString literal = JsonString(text);
    EXPECT_EQ(ReadBack(literal), text);
    // An HTML parser ends a script element at its closing tag even inside a string literal, so the
    // slash after "<" is escaped; JSON reads the escaped slash back as a plain one.
    EXPECT_FALSE(literal.contains("</")) << literal.toStdString();
    // JSON allows U+2028 and U+2029 raw in a string, but older JavaScript engines take them as
    // line ends.
    EXPECT_FALSE(literal.contains(QChar(0x2028)) || literal.contains(QChar(0x2029)) || literal.contains('\n'));
    // Only the outer quotes are unescaped.
    EXPECT_EQ(literal.mid(1, literal.size() - 2).count(QRegularExpression(R"((?<!\\)(\\\\)*")")), 0)
        << literal.toStdString();
  }
  EXPECT_EQ(JsonString("a\"b\\c</d"), "\"a\\\"b\\\\c<\\/d\"");
  EXPECT_EQ(JsonString(QString::fromUtf8("x\u2028")), "\"x\\u2028\"");
}

TEST(ScriptText, NumbersUseThePointAlsoUnderAGermanLocale) {
  // 0.0625 is exact in binary, so three decimals is a true tie: 0.063 needs rounding away from
  // zero, where half to even would give 0.062.
  struct Case {
    const char* name;
    double value;
    int decimals;
    const char* statement;
  } cases[] = {{"dFx", 0.8, 3, "dFx = 0.800;"},
               {"dEnergyCost", 0.0625, 3, "dEnergyCost = 0.063;"},
               {"dP", 0.5604, 2, "dP = 0.56;"},
               {"dInvest", 500, 2, "dInvest = 500.00;"},
               {"dGrowRate", -10.4, 0, "dGrowRate = -10;"}};
  // Copied because a later setlocale call may overwrite the string returned; the locale holds for
  // the whole process and is put back below.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    std::setlocale(LC_NUMERIC, locale);
    for (const Case& c : cases) EXPECT_EQ(DoubleStatement(c.name, c.value, c.decimals), QString(c.statement)) << locale;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(IntStatement("nFGT", 82), QString("nFGT = 82;"));
  EXPECT_EQ(StringStatement("sUserName", "it's"), QString("sUserName = \"it's\";"));
}

TEST(ScriptText, TheTableHoldsEveryGlobalOnceWithItsDecimals) {
  const auto all = ReportVariables();
  // Adding or removing a variable in the table means changing this count too.
  EXPECT_EQ(all.size(), 58u);
  std::set<std::string> names;
  for (const auto& v : all) {
    EXPECT_TRUE(names.insert(v.name).second) << v.name;
    ASSERT_NE(FindReportVariable(v.name), nullptr) << v.name;
    const bool three = std::string(v.name) == "dFx" || std::string(v.name) == "dEnergyCost";
    // Only entries of kind 'd' have their decimals checked: three for the two names above, two for
    // the others.
    if (v.kind == 'd') {
      EXPECT_EQ(v.decimals, three ? 3 : 2) << v.name;
    }
  }
}

TEST(ScriptText, NamesOutsideTheTableAreRefused) {
  // The lookup must match the whole name and its case: one entry merely begins with the known
  // "dFx", another differs from it only in case.
  for (const char* name : {"", "window.pwned", "dFx; window.pwned", "fktGenerateReport", "dfx"}) {
    EXPECT_FALSE(DoubleStatement(name, 1, 2)) << name;
    EXPECT_FALSE(IntStatement(name, 1)) << name;
    EXPECT_FALSE(StringStatement(name, "x")) << name;
  }
}

}  // namespace
