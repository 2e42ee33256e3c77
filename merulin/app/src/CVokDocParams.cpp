// The document's plant and economy parameters: additional attributes of
// the catalogue's building, written by name.
#include <charconv>

#include "AppSupport.h"
#include <cstring>

#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "quadrel.h"

using merulin_app::Check;
using merulin_app::ComError;
using merulin_app::Flag;
using merulin_app::Log;
using merulin_app::Long;
using merulin_app::Need;

namespace {

// Uses to_chars so that the text does not depend on the locale: the decimal point is a dot and
// there is no grouping, e.g. 1.1 with two decimals gives "1.10". Write compares such texts, so a
// change in the format makes stored values count as different. A number too long for the buffer
// becomes "0".
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

// Holds borrowed pointers only, so the strings must outlive the Param. Type, label and unit are
// used just when Write makes the parameter; an existing one keeps its own.
struct Param {
  const char* name;
  const char* type;
  const char* label;
  const char* unit;  // null: none
};
// The order must match the values array in SaveCurSystem, which pairs the two by index.
// GetCurSystem reads the same names as literals, so a renamed entry has to be renamed there too.
const Param kSystem[] = {
    {"SYSTEM_ENERGYSOURCE", "STRING", "Energieträger", nullptr},
    {"SYSTEM_SYSTEMTYPE", "STRING", "Heizanlage", nullptr},
    {"SYSTEM_P", "REAL", "Primärenergiefaktor", nullptr},
    {"SYSTEM_E", "REAL", "Endenergiefaktor", nullptr},
    {"SYSTEM_CO2", "REAL", "CO2-Faktor", "g/kWh"},
    {"SYSTEM_HEATVALUE", "REAL", "Heizwert", nullptr},
};
// SaveCurInvest picks these entries by fixed index, so a new one belongs at the end.
// ECO_ENERGYCOST has no unit here because the caller passes it with each save.
const Param kInvest[] = {
    {"ECO_INVEST", "REAL", "Investitionssumme", "EUR"},
    {"ECO_SOWIESO", "REAL", "Sowieso-Kosten", "EUR"},
    {"ECO_INVESTRATE", "REAL", "Kapitalzins", "% p.a."},
    {"ECO_ENERGYCOST", "REAL", "Energieträgerkosten", nullptr},
    {"ECO_GROWRATE", "REAL", "Energiepreissteigerung", "% p.a."},
};

// Turns a null collection into an exception, so callers can use the result unchecked inside their
// try blocks.
com::ComPtr<IZelParameterCollection> Attributes(IZelBuilding* building) {
  com::ComPtr<IZelParameterCollection> all;
  Check(building->get_AdditionalAttributes(&all));
  if (!all) throw ComError{E_FAIL};
  return all;
}

// The position of the named parameter, with -1 for one that does not exist. The answer is
// converted in place when it comes as another type than VT_I4; one that cannot be converted throws
// instead of passing for "missing".
LONG IndexOf(IZelParameterCollection* all, const char* name) {
  com::Variant index;
  Check(all->FindFirst(com::Bstr(name), &index));
  if (index.vt != VT_I4 && FAILED(VariantChangeType(&index, &index, 0, VT_I4))) throw ComError{E_FAIL};
  return index.lVal;
}

// Takes the getter as a member pointer, so Write can read both the value and the unit through it.
// The returned string belongs to the caller and is freed here after the copy.
std::string Text(HRESULT (IZelParameter::*get)(BSTR*), IZelParameter* param) {
  BSTR value = nullptr;
  Check((param->*get)(&value));
  std::string text = com::BstrToUtf8(value);
  SysFreeString(value);
  return text;
}

// Makes the parameter when missing, then writes its value (and the unit
// when one is given) where it differs from the stored text. changed
// becomes true when anything was made or written; the parameter.
com::ComPtr<IZelParameter> Write(IZelBuilding* building, const Param& p, const std::string& value, bool& changed,
                                 const std::string* unit = nullptr) {
  com::ComPtr<IZelParameterCollection> all = Attributes(building);
  // A missing parameter gets its type, label and fixed unit first; its value is then written by
  // the same comparison that serves existing ones.
  if (IndexOf(all.get(), p.name) == -1) {
    com::ComPtr<IZelParameter> made;
    Check(building->NewAdditionalAttribute(com::Bstr(p.name), &made));
    if (!made) throw ComError{E_FAIL};
    Check(made->put_Type(com::Bstr(p.type)));
    Check(made->put_Text(com::Bstr(p.label)));
    if (p.unit) Check(made->put_Unit(com::Bstr(p.unit)));
    // Making the parameter counts as a change by itself, even if the value wanted equals what a
    // new parameter already holds.
    changed = true;
  }
  // Looked up by name for new and existing parameters alike. The collection was fetched before a
  // new one was made, so this relies on it showing later additions; a null result throws.
  com::ComPtr<IZelParameter> param;
  Check(all->GetFirst(com::Bstr(p.name), &param));
  if (!param) throw ComError{E_FAIL};
  // The comparison is on text, not on numbers: a stored "1.5" differs from "1.50", is written
  // again and counts as changed.
  if (Text(&IZelParameter::get_Value, param.get()) != value) {
    Check(param->put_Value(com::Bstr(value)));
    changed = true;
  }
  // A null unit leaves the stored one alone, whereas an empty string is a value like any other and
  // replaces it.
  if (unit && Text(&IZelParameter::get_Unit, param.get()) != *unit) {
    Check(param->put_Unit(com::Bstr(*unit)));
    changed = true;
  }
  return param;
}

// Does not test whether the parameter exists. Callers that need to tell a missing one from an
// empty one ask IndexOf first.
std::string ValueOf(IZelParameterCollection* all, const char* name) {
  BSTR value = nullptr;
  Check(all->GetValueByName(com::Bstr(name), &value));
  std::string text = com::BstrToUtf8(value);
  SysFreeString(value);
  return text;
}

}  // namespace

// Reads the number at the start of a text and ignores what follows: " +12.5 EUR" gives 12.5. The
// plus sign is skipped by hand because from_chars does not accept one. Only a dot counts as
// decimal point, so "1,5" gives 1. Text without a leading number, or with one out of range, gives
// 0.
double CVokDoc::LeadingNumber(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return 0;
  const char* first = text.data() + begin;
  if (*first == '+') ++first;
  double value = 0;
  if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc()) return 0;
  return value;
}

bool CVokDoc::SaveCurSystem(const std::string& energySource, const std::string& systemType, double primary,
                            double final, double co2, double heatValue) {
  try {
    com::ComPtr<IZelBuilding> building;
    // Attach takes over the reference that GetBuilding hands out, and the smart pointer releases
    // it on every way out.
    building.Attach(GetBuilding());
    if (!building) return false;
    const std::string values[] = {energySource,  systemType,   Fixed(primary, 2),
                                  Fixed(final, 2), Fixed(co2, 2), Fixed(heatValue, 2)};
    // Values stored again as they are leave the catalogue unchanged.
    bool changed = false;
    // Write only ever sets changed to true, so one altered value among the six is enough to mark
    // the document below.
    for (std::size_t i = 0; i < std::size(kSystem); ++i) Write(building.get(), kSystem[i], values[i], changed);
    if (changed) SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::SaveCurSystem - unexpected error");
    return false;
  }
}

// The arguments are filled one after another, so after a false result some may already hold new
// values.
bool CVokDoc::GetCurSystem(std::string& energySource, std::string& systemType, double& primary, double& final,
                           double& co2, double& heatValue) {
  try {
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return false;
    com::ComPtr<IZelParameterCollection> all = Attributes(building.get());
    energySource = ValueOf(all.get(), "SYSTEM_ENERGYSOURCE");
    systemType = ValueOf(all.get(), "SYSTEM_SYSTEMTYPE");
    primary = LeadingNumber(ValueOf(all.get(), "SYSTEM_P"));
    final = LeadingNumber(ValueOf(all.get(), "SYSTEM_E"));
    co2 = LeadingNumber(ValueOf(all.get(), "SYSTEM_CO2"));
    heatValue = LeadingNumber(ValueOf(all.get(), "SYSTEM_HEATVALUE"));
    return true;
  } catch (...) {
    Log(3, "CVokDoc::GetCurSystem - unexpected error");
    return false;
  }
}

bool CVokDoc::SaveCurInvest(double invest, double sowieso, double rate, double energyCost, double growth,
                            const std::string& energyCostUnit) {
  try {
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return false;
    bool changed = false;
    Write(building.get(), kInvest[0], Fixed(invest, 2), changed);
    Write(building.get(), kInvest[1], Fixed(sowieso, 2), changed);
    Write(building.get(), kInvest[2], Fixed(rate, 2), changed);
    // The energy cost keeps three decimals where the other amounts keep two: 0.125 is stored as
    // "0.125". Its unit is compared separately, so a new unit alone also marks the document.
    Write(building.get(), kInvest[3], Fixed(energyCost, 3), changed, &energyCostUnit);
    Write(building.get(), kInvest[4], Fixed(growth, 2), changed);
    if (changed) SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::SaveCurInvest - unexpected error");
    return false;
  }
}

bool CVokDoc::SaveElementArea(double area) {
  try {
    com::ComPtr<IDispatch> disp;
    disp.Attach(GetElementActive1Ptr());
    com::ComPtr<IZelElementCfg> element;
    if (!disp || FAILED(disp.As(element))) return false;
    com::Variant stored, real;
    // Converted to a double before comparing, whatever type the model stores. If the conversion
    // fails, the area is written.
    Check(element->get_DefaultArea(&stored));
    // The area typed again as it is stored leaves the catalogue unchanged.
    if (SUCCEEDED(VariantChangeType(&real, &stored, 0, VT_R8)) && real.dblVal == area) return true;
    Check(element->put_DefaultArea(com::Variant(area)));
    SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::SaveElementArea - unexpected error");
    return false;
  }
}

namespace {

// The usage chosen for an element on the report page: an additional
// attribute of the building for each element, named by the element's
// global id, so that it goes with the element through Save and Open, and
// an element made anew under a deleted one's name does not inherit it.
std::string UsageParamName(IZelElementCfg* element) {
  BSTR id = nullptr;
  Check(element->get_GlobalId(&id));
  std::string name = "ELEMENTUSAGE_" + com::BstrToUtf8(id);
  SysFreeString(id);
  return name;
}

// Null both for a null pointer and for an object that is not an element configuration. It does not
// throw, so callers test the result.
com::ComPtr<IZelElementCfg> ElementOf(IUnknown* unknown) {
  com::ComPtr<IZelElementCfg> element;
  if (unknown && FAILED(unknown->QueryInterface(IZelElementCfg::iid, reinterpret_cast<void**>(&element))))
    element = nullptr;
  return element;
}

// An empty result stands for a missing parameter as well as for one stored empty.
std::string UsageOf(IZelBuilding* building, IZelElementCfg* element) {
  com::ComPtr<IZelParameterCollection> all = Attributes(building);
  const std::string name = UsageParamName(element);
  return IndexOf(all.get(), name.c_str()) == -1 ? std::string() : ValueOf(all.get(), name.c_str());
}

// Written where it differs from the stored one; whether it was.
bool WriteUsage(IZelBuilding* building, IZelElementCfg* element, const std::string& usage) {
  // Has to stay a named string: the Param below points into it while Write runs.
  const std::string name = UsageParamName(element);
  const Param param{name.c_str(), "STRING", "Verwendung", nullptr};
  bool changed = false;
  Write(building, param, usage, changed);
  return changed;
}

}  // namespace

bool CVokDoc::SaveElementUsage(const std::string& usage) {
  try {
    com::ComPtr<IDispatch> disp;
    disp.Attach(GetElementActive1Ptr());
    com::ComPtr<IZelElementCfg> element = ElementOf(disp.get());
    if (!element) return false;
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return false;
    // The usage chosen again as it is stored leaves the catalogue unchanged.
    if (WriteUsage(building.get(), element.get(), usage)) SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::SaveElementUsage - unexpected error");
    return false;
  }
}

// Empty when there is no active element, no building, no stored usage or an error; the caller
// cannot tell these apart.
std::string CVokDoc::GetElementUsage() {
  try {
    com::ComPtr<IDispatch> disp;
    disp.Attach(GetElementActive1Ptr());
    com::ComPtr<IZelElementCfg> element = ElementOf(disp.get());
    if (!element) return {};
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return {};
    return UsageOf(building.get(), element.get());
  } catch (...) {
    Log(3, "CVokDoc::GetElementUsage - unexpected error");
    return {};
  }
}

// Lets a caller note the parameter's name while the element still exists and pass it to
// ForgetElementUsage once the element, and with it the global id, is gone.
std::string CVokDoc::ElementUsageName(IUnknown* element) {
  try {
    com::ComPtr<IZelElementCfg> cfg = ElementOf(element);
    return cfg ? UsageParamName(cfg.get()) : std::string();
  } catch (...) {
    Log(3, "CVokDoc::ElementUsageName - unexpected error");
    return {};
  }
}

// An empty name, which ElementUsageName returns for a non-element or an error, is ignored. The
// modified flag is not touched here, in contrast to SaveElementUsage.
void CVokDoc::ForgetElementUsage(const std::string& name) {
  if (name.empty()) return;
  try {
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return;
    com::ComPtr<IZelParameterCollection> all = Attributes(building.get());
    if (IndexOf(all.get(), name.c_str()) == -1) return;
    com::ComPtr<IZelParameter> param;
    Check(all->GetFirst(com::Bstr(name), &param));
    com::Variant deleted;
    if (param) Check(building->DeleteAdditionalAttribute(param.get(), &deleted));
  } catch (...) {
    Log(3, "CVokDoc::ForgetElementUsage - unexpected error");
  }
}

// Without a usage at the source nothing is written, so the target keeps what it has. The result of
// WriteUsage is dropped and the modified flag stays as it is.
void CVokDoc::CopyElementUsage(IUnknown* from, IUnknown* to) {
  try {
    com::ComPtr<IZelElementCfg> source = ElementOf(from), copy = ElementOf(to);
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!source || !copy || !building) return;
    const std::string usage = UsageOf(building.get(), source.get());
    if (!usage.empty()) WriteUsage(building.get(), copy.get(), usage);
  } catch (...) {
    Log(3, "CVokDoc::CopyElementUsage - unexpected error");
  }
}

namespace {
const Param kCatalogueCountry{"CATALOGUE_COUNTRY", "STRING", "Land des Katalogs", nullptr};
}  // namespace

// Returns the stored text unchecked; RecordCatalogueCountry decides whether it is one of the two
// known countries.
std::string CVokDoc::RecordedCatalogueCountry() {
  try {
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return {};
    com::ComPtr<IZelParameterCollection> all = Attributes(building.get());
    return IndexOf(all.get(), kCatalogueCountry.name) == -1 ? std::string() : ValueOf(all.get(), kCatalogueCountry.name);
  } catch (...) {
    Log(3, "CVokDoc::RecordedCatalogueCountry - unexpected error");
    return {};
  }
}

// Accepts just the two country names. Without replace a valid record wins: with AUSTRIA stored,
// GERMANY is not written. An empty or unknown record is overwritten either way. The modified flag
// is not set.
void CVokDoc::RecordCatalogueCountry(const std::string& country, bool replace) {
  if (country != "GERMANY" && country != "AUSTRIA") return;
  try {
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return;
    const std::string recorded = RecordedCatalogueCountry();
    if (!replace && (recorded == "GERMANY" || recorded == "AUSTRIA")) return;
    bool changed = false;
    Write(building.get(), kCatalogueCountry, country, changed);
  } catch (...) {
    Log(3, "CVokDoc::RecordCatalogueCountry - unexpected error");
  }
}

bool CVokDoc::GetCurInvest(double& invest, double& sowieso, double& rate, double& energyCost, double& growth,
                           std::string& energyCostUnit) {
  try {
    com::ComPtr<IZelBuilding> building;
    building.Attach(GetBuilding());
    if (!building) return false;
    com::ComPtr<IZelParameterCollection> all = Attributes(building.get());
    invest = LeadingNumber(ValueOf(all.get(), "ECO_INVEST"));
    sowieso = LeadingNumber(ValueOf(all.get(), "ECO_SOWIESO"));
    rate = LeadingNumber(ValueOf(all.get(), "ECO_INVESTRATE"));
    energyCost = LeadingNumber(ValueOf(all.get(), "ECO_ENERGYCOST"));
    // Without the parameter, energyCostUnit keeps what the caller passed in, so a default can be
    // set before the call.
    if (IndexOf(all.get(), "ECO_ENERGYCOST") > -1) {
      com::ComPtr<IZelParameter> cost;
      Check(all->GetFirst(com::Bstr("ECO_ENERGYCOST"), &cost));
      BSTR unit = nullptr;
      Check(cost->get_Unit(&unit));
      energyCostUnit = com::BstrToUtf8(unit);
      SysFreeString(unit);
    }
    // The default of 1.5 applies only when the rate was never stored; a stored "0.00" is read as
    // 0.
    growth = IndexOf(all.get(), "ECO_GROWRATE") == -1 ? 1.5 : LeadingNumber(ValueOf(all.get(), "ECO_GROWRATE"));
    return true;
  } catch (...) {
    Log(3, "CVokDoc::GetCurInvest - unexpected error");
    return false;
  }
}

// For GERMANY the code decides, in any letter case: "fgt75" gives 75, and an unknown or empty code
// gives 66. For AUSTRIA the code is ignored and the result is 82. Other countries give 0.
int CVokDoc::FgtOf(const std::string& code, const std::string& country) {
  const QString c = QString::fromStdString(code);
  if (country == "GERMANY") {
    if (c.compare("FGT82", Qt::CaseInsensitive) == 0) return 82;
    if (c.compare("FGT75", Qt::CaseInsensitive) == 0) return 75;
    return 66;
  }
  return country == "AUSTRIA" ? 82 : 0;
}

// Has no try block of its own: false means no building, while a failing call throws and must be
// caught by the caller, as GetFGT does.
bool CVokDoc::GetCodeUseType(std::string& code) {
  com::ComPtr<IZelBuilding> building;
  building.Attach(GetBuilding());
  if (!building) return false;
  // The model's building gives its code by name (it is no member of
  // the building's interface).
  com::Bstr member("CodeUseType");
  // Late binding: the name is first resolved to an id, which is then read as a property without
  // arguments. The array points into member, which must live until the lookup is done.
  LPOLESTR names[] = {member.get()};
  DISPID id = 0;
  Check(building->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  com::Variant value, text;
  Check(building->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr));
  // A value that cannot become text gives an empty code and still counts as success, which FgtOf
  // turns into 66 for GERMANY.
  code = SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) ? text.str() : std::string();
  return true;
}

// 0 means no building, an error or a country FgtOf does not know. The country callback is
// optional; without it GERMANY is assumed.
int CVokDoc::GetFGT() {
  try {
    std::string code;
    if (!GetCodeUseType(code)) return 0;
    return FgtOf(code, host_.country ? host_.country() : std::string("GERMANY"));
  } catch (...) {
    Log(3, "CVokDoc::GetFGT - unexpected error");
    return 0;
  }
}
