// The report page's rules on values: the element usages of a country with
// their factors, the row an element's usage chooses, the client's name,
// the reading of a typed number and of a formula, the rest investment, and the ten climate
// values of the diffusion settings.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace merulin::report {

// (display text, key) in list order; none for another country.
std::vector<std::pair<QString, QString>> UsageRows(const std::string& country);
// The factor a usage key stands for ("FX_1_0" 1.0 ... "FX_0_5" 0.5, the
// first that occurs in the key); current when none does.
double UsageFactor(const QString& key, double current);
// The row key of an element's usage (merulin::UsageOf of the usage it
// stores and of its short name); empty (no usage, no factor) for an
// element with both sides heated, one without a usage, another country.
QString UsageKeyOf(const std::string& country, const std::string& storedUsage, const std::string& shortName);
// The usages chosen for an element as the catalogue keeps them: each row
// key with the country whose list it belongs to, one entry per country
// ("GERMANY:FX_0_6;AUSTRIA:FX_0_7"), since the countries' lists have
// different rows under partly the same keys and a choice in one country
// leaves the other's alone. ChosenUsageText: what is kept after key was
// chosen in country (an empty key drops the country's entry), the other
// countries' entries of kept unchanged. ChosenUsageKey: the key kept for
// a country; empty where none was chosen there, or one is kept without a
// country.
std::string ChosenUsageText(const std::string& country, const QString& key, const std::string& kept = {});
QString ChosenUsageKey(const std::string& country, const std::string& kept);

// The building types of the catalogue's data ("Katalogdaten"): (display
// text, key) in list order; the key is kept as the building's code-use
// type. The text of a key (compared without regard to case), "" for
// none of them.
std::vector<std::pair<QString, QString>> BuildingTypes();
QString BuildingTypeText(const QString& key);

// The client's name as written ("Hanna Muster") from the address book's
// list form ("Muster, Hanna") and the last name stored with it; a name
// stored without a last name, in another form, or whose part before the
// comma is not that last name, as it stands (blanks folded): "Bauamt Ulm,
// Abteilung Hochbau" is no person's "Nachname, Vorname".
QString WrittenName(const QString& listed, const QString& lastName);

// A number typed into a field of the report page, read one way in every
// field: a decimal comma and a decimal point alike ("12,5", "12.5");
// where both occur the last is the decimal mark and the other marks
// thousands ("1.000,5", "1,000.5"), as does a mark that occurs more than
// once ("1.000.000"); a group of thousands has three digits. A sign before
// the number and blanks around it are allowed. Nothing for any other text
// (letters, an exponent, blanks inside, no digit) and for more decimals
// than `decimals` ("1.000" in a field of two: a thousand or one?).
std::optional<double> ReadNumber(const QString& typed, int decimals);

// A text beginning with "=" (blanks before it allowed): a formula.
bool IsFormula(const QString& typed);

// A formula typed into a field of the report page ("=1.000*12"): the text
// after "=" as the formula evaluator reads it (the four operators,
// parentheses, signs, blanks, an exponent after a number), each number in
// it read as a typed number is (ReadNumber with `decimals`: "1.500,50" is
// 1500.5, "1.000" in a field of three decimals 1). Nothing for a text that
// is no formula, a number in it that does not read, a formula the
// evaluator refuses ("=1500*") and a value that is not finite; why, in
// German and to follow "wurde nicht übernommen: ", in reason.
std::optional<double> ReadFormula(const QString& typed, int decimals, QString* reason = nullptr);

// A number written with a point before a group of three digits ("10.000")
// where the field keeps fewer decimals: read with a decimal point it has
// three decimals and is refused, though it may be meant as thousands. The
// value so meant (10000), nothing for any other text.
std::optional<double> MeantAsThousands(const QString& typed, int decimals);
// The advice for such a number: it was read with a decimal point, and how
// to type the thousands ("„10000“ oder „10.000,00“").
QString ThousandsAdvice(const QString& typed, int decimals);

// Investment minus the costs that arise anyway, 0 unless positive.
double RestInvest(double invest, double sowieso);

// The climate globals' names, in part order.
extern const char* const kClimateNames[10];
// The diffusion settings text split at ",": exactly ten parts give their
// leading whole numbers ("20.75" 20, "-10.50" -10), anything else the
// defaults 20, -10, 50, 80, 1440, 12, 12, 70, 70, 2160.
std::array<int, 10> ClimateValues(const std::string& diffusionSettings);

}  // namespace merulin::report
