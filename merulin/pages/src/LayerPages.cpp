/*
 * Turns an element's layer pages, or its stored model configuration, into U-value, moisture and
 * corner verdicts and shows them in fields and drawings. PagesOf collects the pages from the tab
 * control, with the main section expected first; CalculateUValue, CheckPages and SectionsOfPages
 * read their rows. ElementUValue takes the same route from the COM model and first rounds each
 * value as a page would, so that both give the same figure. JudgeSections judges each section and
 * picks the least favourable, the Show functions write that to the fields, and DrawPages feeds the
 * control held by ElementHost.
 */
#include "pages/LayerPages.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "guikit/CBlinkStatic.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "com/Bstr.h"
#include "lamello.h"
#include "lamello/CDIN4108.h"
#include "lamello/CornerConditions.h"
#include "lamello/LamelloStrings.h"
#include "physics/CCalc6946.h"
#include "layers/CUValuesDlg.h"
#include "layers/DiffusionSettings.h"
#include "layers/LayerValues.h"
#include "layers/UValueCheck.h"
#include "layers/WallDiagram.h"
#include "pages/ElementView.h"
#include "quadrel.h"
#include "stereon.h"
#include "tabulo.h"
#include "guikit/CRegAccess.h"
#include "guikit/Strings.h"
#include "guikit/CResizeDialog.h"
#include "corelet/CSortStringArray.h"
#include "guikit/CXTabCtrl.h"
#include "layers/CPercentageAssistantDlg.h"
#include "hmqt/Runners.h"
#include "guikit/Strings.h"

using guikit::CBlinkStatic;
using guikit::CRegAccess;
using guikit::CResizeDialog;
using guikit::CXTabCtrl;
using guikit::LoadString;
using physics::CCalc6946;
using physics::CCalc6946Item;
using zel::CSortStringArray;

namespace merulin {

namespace {

void Message(QWidget* parent, int id) {
  hmqt::ShowMessage(parent, LoadString(57344).toStdString(), LoadString(id).toStdString(),
                    QMessageBox::Information);
}

double Number(const QString& text) { return DiffusionSettings::toDouble(text.toStdString()); }

// The layer editing's page as the owners see it.
class RealLayerPage : public CWallstructureLayerDlg, public ILayerPage {
 public:
  using CWallstructureLayerDlg::CWallstructureLayerDlg;

  QWidget* Widget() override { return this; }
  // The interface and the dialog class are separate bases, so each interface method is passed on
  // by a qualified call; without the qualifier the override would call itself.
  void Create() override { CWallstructureLayerDlg::Create(); }
  void SetLayerPart(double fraction) override { CWallstructureLayerDlg::SetLayerPart(fraction); }
  double GetLayerPart() override { return CWallstructureLayerDlg::GetLayerPart(); }
  void CalcUValue(double rsi, double rse) override { CWallstructureLayerDlg::CalcUValue(rsi, rse); }
  int GetLayerCount() override { return CWallstructureLayerDlg::GetLayerCount(); }
  bool GetLayerValue(int row, double& thickness, double& lambda, int& displayType) override {
    return CWallstructureLayerDlg::GetLayerValue(row, thickness, lambda, displayType);
  }
  // Gives a cell as text whatever type the list stores, so that callers can parse numbers and
  // compare contents in one way. A missing list or row, a failed read and a type not listed here
  // all give an empty text, which cannot be told from an empty cell.
  QString GetCell(int row, int column) override {
    if (!List()) return {};
    com::ComPtr<IDispatch> at;
    _DTabuloClient(List()).GetRow(row, at.GetAddressOf());
    com::ComPtr<ITabuRow> cells;
    if (!at || at.As(cells) != S_OK) return {};
    com::Variant value;
    if (FAILED(cells->get_Value(column, &value))) return {};
    switch (value.vt) {
      case VT_BOOL: return value.boolVal ? "1" : "0";
      // Fifteen significant digits keep a double's decimal value without showing binary noise: 0.1
      // gives "0.1" and not "0.10000000000000001". A float carries only about seven.
      case VT_R8: return QString::number(value.dblVal, 'g', 15);
      case VT_R4: return QString::number(value.fltVal, 'g', 7);
      case VT_I4: return QString::number(value.lVal);
      case VT_I2: return QString::number(value.iVal);
      case VT_BSTR: return QString::fromStdString(value.str());
      default: return {};
    }
  }
  // The cast goes through Widget() because ILayerPage does not show the dialog class behind it. A
  // source of another class is ignored and the page keeps its layers.
  void CopyLayers(ILayerPage& source) override {
    if (auto* real = dynamic_cast<CWallstructureLayerDlg*>(source.Widget())) CWallstructureLayerDlg::CopyLayers(real);
  }
  void ClearMainLayer() override { CWallstructureLayerDlg::ClearMainLayer(); }
  void ShowUsedSd(int row, double sd) override { CWallstructureLayerDlg::ShowUsedSd(row, sd); }
  bool Prepare() override { return CWallstructureLayerDlg::Prepare(); }
  bool StoreMainLayer(IUnknown* target) override { return CWallstructureLayerDlg::StoreMainLayer(target); }
  bool StoreLayer(IUnknown* target) override { return CWallstructureLayerDlg::StoreLayer(target); }
  std::string GetLayerName() override { return CWallstructureLayerDlg::GetLayerName(); }
};

}  // namespace

// Builds the makers for real pages: an empty one, one filled from a layer collection and one
// mirroring another page. Each page gets its parent right after construction, and that Qt parent
// then owns it.
LayerPageMakers LayerPageMakers::Real() {
  LayerPageMakers m;
  m.empty = [](CLayerPageHost& host, bool mainLayer, const std::string& caption, bool editable,
               QWidget* parent) -> ILayerPage* {
    auto* page = new RealLayerPage(&host, mainLayer, QString::fromStdString(caption), editable);
    page->setParent(parent);
    return page;
  };
  m.fromLayers = [](CLayerPageHost& host, bool mainLayer, IUnknown* layers, double share, bool editable,
                    const std::string& caption, QWidget* parent) -> ILayerPage* {
    auto* page = new RealLayerPage(&host, mainLayer, layers, share, QString::fromStdString(caption), editable);
    page->setParent(parent);
    return page;
  };
  m.copy = [](CLayerPageHost& host, ILayerPage& source, bool editable, QWidget* parent) -> ILayerPage* {
    auto* mirror = dynamic_cast<CWallstructureLayerDlg*>(source.Widget());
    // A source that is not backed by a layer dialog cannot be mirrored. The null returned here is
    // accepted by AddLayerPage.
    if (!mirror) return nullptr;
    auto* page = new RealLayerPage(&host, mirror, editable);
    page->setParent(parent);
    return page;
  };
  return m;
}

// Returned by reference, so replacing a maker here affects every page made afterwards; pages that
// already exist are not touched.
LayerPageMakers& InstalledLayerPages() {
  static LayerPageMakers makers = LayerPageMakers::Real();
  return makers;
}

// right and bottom are distances from the tab control's edges. With a control of 400 by 300, a
// page offset of 24 and both margins 4, each page lies at (4, 24) and measures 392 by 272. Hidden
// pages are placed too, so changing tabs needs no new layout.
void PlaceTabPages(const CXTabCtrl& tabs, int right, int bottom) {
  const QRect area = tabs.rect().adjusted(4, tabs.GetPageOffset().y(), -right, -bottom);
  for (int i = 0; i < tabs.GetItemCount(); ++i)
    if (QWidget* page = tabs.GetTabWnd(i)) page->setGeometry(area);
}

// Tabs that hold no layer page are left out. Callers index the result with the tab selection,
// which is right only as long as each tab carries a layer page.
std::vector<ILayerPage*> PagesOf(const CXTabCtrl& tabs) {
  std::vector<ILayerPage*> pages;
  for (int i = 0; i < tabs.GetItemCount(); ++i)
    if (auto* page = dynamic_cast<ILayerPage*>(tabs.GetTabWnd(i))) pages.push_back(page);
  return pages;
}

// A null page is ignored, so a maker's result can be passed on untested. The page joins the tab
// control before Create builds its contents.
void AddLayerPage(CXTabCtrl& tabs, ILayerPage* page, const QString& caption) {
  if (!page) return;
  tabs.AddTab(page->Widget(), caption, 0);
  page->Create();
  // What Create made (the layer list) follows the tab row for Tab too.
  tabs.OrderPageFocus();
}

// Keeps the main layer mark on one page at most. With a null page the mark is cleared everywhere.
void ClearOtherMainLayers(const CXTabCtrl& tabs, const QWidget* page) {
  for (ILayerPage* other : PagesOf(tabs))
    if (other->Widget() != page) other->ClearMainLayer();
}

// Writes the pages' names, shares and cells into one text, so that two states can be compared as
// strings. Values the program itself fills in are left out, because they would look like a change
// of the input.
std::string PagesContent(const CXTabCtrl& tabs) {
  std::string content;
  bool main = true;
  for (ILayerPage* page : PagesOf(tabs)) {
    content += "[" + page->GetLayerName() + "]";
    // The first page's share is skipped: CalculateUValue derives it from the other pages' shares,
    // which are written.
    if (!main) content += QString::number(page->GetLayerPart(), 'g', 12).toStdString();
    main = false;
    const int rows = page->GetLayerCount();
    for (int r = 0; r < rows; ++r) {
      content += "\n";
      // With a diffusion factor given, the sd cell is an outcome that DrawPages writes through
      // ShowUsedSd, so it counts as empty. Without one, the sd value is input and belongs in the
      // text.
      const bool factors = Number(page->GetCell(r, CWallstructureLayerDlg::kMue1)) > 0 ||
                           Number(page->GetCell(r, CWallstructureLayerDlg::kMue2)) > 0;
      for (int c = CWallstructureLayerDlg::kGroup; c <= CWallstructureLayerDlg::kMain; ++c)
        content += (c == CWallstructureLayerDlg::kSd && factors ? std::string() : page->GetCell(r, c).toStdString()) +
                   "\t";
    }
    content += "\n";
  }
  return content;
}

// Asks for name and share, then adds a page at the end, with the selected page's layers if copy is
// set. The source is found before the new tab is added, while the selection still means the page
// the user was on. Null means that no page was added: no maker is installed, the dialog was
// cancelled or the maker failed.
ILayerPage* NewStructure(CXTabCtrl& tabs, CLayerPageHost& host, bool copy, QWidget* parent) {
  const LayerPageMakers& makers = InstalledLayerPages();
  if (!makers.empty) return nullptr;
  const std::vector<ILayerPage*> before = PagesOf(tabs);
  const int selected = tabs.GetCurSel();
  ILayerPage* source = copy && selected >= 0 && selected < static_cast<int>(before.size()) ? before[selected] : nullptr;
  CPercentageAssistantDlg assistant(QString(), parent);
  if (hmqt::CurrentRunners().execDialog(assistant) != QDialog::Accepted) return nullptr;
  const QString name = FreeCaption(tabs, assistant.GetLayerName());
  ILayerPage* page = makers.empty(host, false, name.toStdString(), true, &tabs);
  if (!page) return nullptr;
  AddLayerPage(tabs, page, name);
  page->SetLayerPart(assistant.m_dShare);
  if (source) page->CopyLayers(*source);
  // The owner is told only after the share and the copied layers are in place, so that it sees the
  // finished page.
  host.OnLayersChanged(true);
  tabs.SelectTab(tabs.GetItemCount() - 1);
  return page;
}

// Cancel is the preset answer. True tells the caller that a tab is gone; nothing is recalculated
// and no owner is notified here.
bool DeleteStructure(CXTabCtrl& tabs, QWidget* parent) {
  const int selected = tabs.GetCurSel();
  if (selected < 0) return false;
  if (hmqt::AskQuestion(parent, LoadString(57344).toStdString(), LoadString(61475).toStdString(),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
    return false;
  tabs.DeleteTab(selected);
  return true;
}

// The background colours of the verdict fields: neutral for no verdict, then green, yellow and
// orange from good to bad.
QColor NeutralColour() { return QColor(236, 233, 216); }
QColor GoodColour() { return QColor(144, 238, 144); }
QColor WarningColour() { return QColor(255, 255, 0); }
QColor BadColour() { return QColor(255, 165, 0); }

// Calculates U over all sections and, with setShares, first writes the remaining share into page
// 0: sublayers with 0.10 and 0.05 leave it 0.85. Without setShares the pages' shares are taken as
// they stand. No pages gives dU alone.
double CalculateUValue(const std::vector<ILayerPage*>& pages, const ElementInput& input, bool setShares,
                       QWidget* messageParent) {
  if (pages.empty()) return input.du;
  if (setShares) {
    std::vector<double> others;
    for (std::size_t i = 1; i < pages.size(); ++i) others.push_back(pages[i]->GetLayerPart());
    const double main = MainShare(others);
    // Nothing is left for the main section. The user is told, and the calculation goes on with a
    // main share of 0.
    if (main == 0) Message(messageParent, 61491);
    pages[0]->SetLayerPart(main);
  }
  CCalc6946 calc(HeatFlowOf(input.usage), input.rsi, input.rse, input.insideFlat);
  AddSections(calc, pages, &input);
  // Ru is a resistance and enters the calculation, whereas dU is a surcharge on the finished
  // U-value: 0.240 with a dU of 0.050 gives 0.290.
  return calc.calcUValue(input.ru) + input.du;
}

// Collects the defects that stand in the way of a U-value. Rows without usable layer values are
// skipped just as AddSections skips them, so the check sees the same layers as the calculation,
// while row keeps the position in the list for the message.
UValueCheck CheckPages(const std::vector<ILayerPage*>& pages) {
  UValueCheck check(UValueCheck::Scope::Element);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ILayerPage* page = pages[i];
    check.AddSection(static_cast<int>(i), page->GetLayerName(), page->GetLayerPart());
    for (int row = 0; row < page->GetLayerCount(); ++row) {
      double d = 0, lambda = 0;
      int type = 0;
      if (!page->GetLayerValue(row, d, lambda, type)) continue;
      check.AddLayer(static_cast<int>(i), page->GetLayerName(), row, page->GetCell(row, 2).toStdString(), d, lambda);
    }
  }
  return check;
}

// Reads the cells directly and not through GetLayerValue, so a row the U-value leaves out is
// checked here all the same.
LayerValuesCheck CheckLayerValues(const std::vector<ILayerPage*>& pages) {
  using Page = CWallstructureLayerDlg;
  LayerValuesCheck check(static_cast<int>(pages.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ILayerPage* page = pages[i];
    for (int row = 0; row < page->GetLayerCount(); ++row)
      check.AddLayer(static_cast<int>(i), page->GetLayerName(), row, page->GetCell(row, Page::kMaterial).toStdString(),
                     Number(page->GetCell(row, Page::kLambda)), Number(page->GetCell(row, Page::kMue1)),
                     Number(page->GetCell(row, Page::kMue2)), Number(page->GetCell(row, Page::kDensity)));
  }
  return check;
}

// With pageValues each page first recalculates its own U-value with those surface resistances.
// Null leaves the pages as they are, which BuildOfPages needs because it only wants a second
// calculation. Page order becomes section order in calc.
void AddSections(CCalc6946& calc, const std::vector<ILayerPage*>& pages, const ElementInput* pageValues) {
  for (ILayerPage* page : pages) {
    if (pageValues) page->CalcUValue(pageValues->rsi, pageValues->rse);
    CCalc6946Item* section = calc.addItem(page->GetLayerPart());
    for (int row = 0; row < page->GetLayerCount(); ++row) {
      double d = 0, lambda = 0;
      int type = 0;
      if (page->GetLayerValue(row, d, lambda, type)) section->addLayer(d, lambda, type);
    }
  }
}

// Collects each section's thermal resistance and mass per area for the requirement check. The
// first calc has zero surface resistances because only its layer resistances are used. Rows
// without usable layer values add neither resistance nor mass but are still counted.
merulin::ElementBuild BuildOfPages(const std::vector<ILayerPage*>& pages, physics::CCalc6946::HeatFlow flow,
                                   double rsi, double rse, int insideFlat) {
  merulin::ElementBuild build;
  const CCalc6946 calc(flow, 0, 0, 0);
  int number = 0;
  for (ILayerPage* page : pages) {
    merulin::BuildSection section;
    section.name = page->GetLayerName();
    section.share = page->GetLayerPart();
    for (int row = 0; row < page->GetLayerCount(); ++row) {
      // Layers are numbered through the whole element: after a section with three layers, the next
      // section's first layer is number 4.
      ++number;
      // A layer without a density leaves the area mass unknown.
      const double density = Number(page->GetCell(row, 7));
      if (density <= 0 && section.layerWithoutDensity == 0) section.layerWithoutDensity = number;
      double d = 0, lambda = 0;
      int type = 0;
      if (!page->GetLayerValue(row, d, lambda, type)) continue;
      section.r += calc.calcLayerResistance(d, lambda, type);
      // d is in metres, so a density of 1800 and a layer of 0.24 add 432 to the mass per area.
      section.mass += density * d;
    }
    build.sections.push_back(section);
  }
  if (pages.size() > 1) {
    // The element's own R as a whole: the U-value's calculation with
    // neither Ru nor dU.
    CCalc6946 whole(flow, rsi, rse, insideFlat);
    AddSections(whole, pages, nullptr);
    // The U-value is calculated before getR is read, and a result of 0 leaves meanR unset. getR
    // includes the surface resistances, so a total of 2.67 with 0.13 and 0.04 leaves 2.50 for the
    // element itself. With one section this is not needed, as its r already says it.
    if (whole.isValid() && whole.calcUValue(0.0) > 0) build.meanR = whole.getR() - rsi - rse;
  }
  return build;
}

namespace {

struct ModelFailed {};
// Ends the reading of a model on the first failed call. ModelFailed is local to this source, so a
// function that uses Need has to catch it before it returns to outside callers, as ElementUValue
// and ConfigurationUsage do.
void Need(HRESULT hr) {
  if (FAILED(hr)) throw ModelFailed{};
}

// A value as a field or list cell keeps it: written with the decimals it
// shows (in the C locale) and read back.
double Kept(double value, int decimals) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A very large number in fixed notation can exceed the 64 characters; it is then passed on
  // unrounded.
  if (written.ec != std::errc()) return value;
  double kept = 0;
  const auto read = std::from_chars(buffer, written.ptr, kept);
  return read.ec == std::errc() ? kept : value;
}


}  // namespace

// A page shows the share in percent with two decimals, so 0.123456 becomes 12.35 and comes back as
// 0.1235.
double KeptShare(double share) { return Kept(share * 100.0, 2) * 0.01; }

// The same section and key that UnitThickness reads, with the same default of 1000 per metre. The
// application name is part of the lookup and must be set before the first call.
ThicknessUnit PageThicknessUnit() {
  const CRegAccess profile("Halvemark", QCoreApplication::applicationName().toStdString());
  return ThicknessUnit(profile.GetProfileInt("WallstructureUnitsDlg", "UnitThickness", 1000));
}

namespace {

// The display type a layer page keeps: the first with the same hatching
// text (a type outside 0..13 has the text of 0).
int KeptDisplayType(long displayType) {
  // Going from type to text and back maps types that share a text onto the first of them.
  return CResizeDialog::GetDisplayTypeIndex(CResizeDialog::GetDisplayTypeText(static_cast<int>(displayType)));
}

// The thickness is rounded in the unit it is displayed in, not in metres. With 1000 units per
// metre and one decimal, 0.12344 becomes 123.4 and returns as 0.1234. Lambda keeps three decimals,
// so 0.0354 counts as 0.035. A unit that reports negative decimals is treated as having two.
KeptLayer KeptLayerValues(double metres, double lambda, const ThicknessUnit& unit) {
  const int decimals = unit.Decimals() >= 0 ? unit.Decimals() : 2;
  KeptLayer kept;
  kept.d = unit.ToMetres(Kept(unit.FromMetres(metres), decimals));
  kept.lambda = Kept(lambda, 3);
  return kept;
}

// KeptLayerValues with the basis's unit and display types.
KeptLayer KeptLayerValues(double metres, double lambda, long displayType, const ElementUBasis& basis) {
  KeptLayer kept = KeptLayerValues(metres, lambda, basis.unit);
  const int type = static_cast<int>(displayType);
  // The table covers types 0 to 13; any other type takes entry 0, in line with the hatching text
  // it would show.
  kept.type = basis.keptType[type >= 0 && type <= 13 ? type : 0];
  return kept;
}

}  // namespace

// For a single layer: the display type is looked up on the spot, whereas the overload with a basis
// takes it from the prepared table.
KeptLayer KeptLayerValues(double metres, double lambda, long displayType, const ThicknessUnit& unit) {
  KeptLayer kept = KeptLayerValues(metres, lambda, unit);
  kept.type = KeptDisplayType(displayType);
  return kept;
}

// Gathers once what ElementUValue needs besides the configuration, so that a list of elements does
// not read the settings again for each one. A basis kept over a change of unit or country still
// holds the old values.
ElementUBasis CurrentElementUBasis() {
  ElementUBasis basis{PageThicknessUnit(), CurrentCountry()};
  for (int type = 0; type < 14; ++type) basis.keptType[type] = KeptDisplayType(type);
  return basis;
}

namespace {

// The layers of a model collection as a layer page reads them from its
// rows (KeptLayerValues).
void AddModelLayers(CCalc6946Item& section, IZelMaterialLayerCollection* layers, const ElementUBasis& basis,
                    UValueCheck& check, int sectionIndex, const std::string& sectionName) {
  // A missing collection, layer or material fails the whole element and not just the row, since a
  // U-value that silently lacks a layer would look valid.
  if (!layers) throw ModelFailed{};
  com::Variant count;
  Need(layers->get_Count(&count));
  for (long i = 0, n = AsLong(count); i < n; ++i) {
    com::ComPtr<IZelMaterialLayer> layer;
    Need(layers->GetAt(com::Variant(static_cast<LONG>(i)), layer.GetAddressOf()));
    if (!layer) throw ModelFailed{};
    com::ComPtr<IZelMaterial> material;
    Need(layer->get_Material(material.GetAddressOf()));
    if (!material) throw ModelFailed{};
    com::Variant thickness, lambda, displayType;
    Need(layer->get_Thickness(&thickness));
    Need(material->get_ThermalConductivityCoefficient(&lambda));
    Need(material->get_DisplayType(&displayType));
    const KeptLayer kept = KeptLayerValues(AsDouble(thickness), AsDouble(lambda), AsLong(displayType), basis);
    BSTR name = nullptr;
    Need(material->get_Name(&name));
    const std::string materialName = com::BstrToUtf8(name);
    SysFreeString(name);
    // The check and the calculation get the same rounded values, so a lambda that rounds to 0.000
    // is judged as the 0 that would be calculated with.
    check.AddLayer(sectionIndex, sectionName, static_cast<int>(i), materialName, kept.d, kept.lambda);
    section.addLayer(kept.d, kept.lambda, kept.type);
  }
}

// dU of a wall, slab floor or roof configuration.
template <class Kind>
bool ReadDu(IUnknown* configuration, double& du) {
  com::ComPtr<IUnknown> keep(configuration);
  com::ComPtr<Kind> kind;
  // A configuration of another kind gives false and leaves du alone, so the caller can try the
  // next kind. When the kind fits but the value cannot be read, Need throws instead.
  if (keep.As(kind) != S_OK || !kind) return false;
  com::Variant v;
  Need(kind->get_ThermalRatingFacade(&v));
  du = AsDouble(v);
  return true;
}

}  // namespace

long ListHeaderWidth(const QWidget& host, const QString& title, bool sortable) {
  // The header's margin on either side of the text, and in a sortable
  // column room for the sort mark (8) with its margin.
  const long margins = 2 * 6 + (sortable ? 8 + 6 : 0);
  // The margins come to 12 pixels, or 26 in a sortable column: a title 80 pixels wide needs 92 or
  // 106.
  return QFontMetrics(host.font()).horizontalAdvance(title) + margins;
}

// Builds a new basis on each call. For many configurations, make the basis once and use the other
// overload.
std::optional<ElementU> ElementUValue(IUnknown* configuration) {
  return configuration ? ElementUValue(configuration, CurrentElementUBasis()) : std::nullopt;
}

// Calculates a stored element as CalculateUValue would on its pages. Empty is returned for a null
// configuration, one that is no wall, slab floor or roof, a missing layer set or a failed model
// call. A result can still lack a U-value: u is filled only when check.Computable() holds, so
// callers must ask that first.
std::optional<ElementU> ElementUValue(IUnknown* configuration, const ElementUBasis& basis) {
  try {
    if (!configuration) return std::nullopt;
    double du = 0;
    // The kinds are tried in turn and the first that fits fills du; the remaining ones are not
    // asked.
    if (!ReadDu<IZelWallCfg>(configuration, du) && !ReadDu<IZelSlabFloorCfg>(configuration, du) &&
        !ReadDu<IZelRoofCfg>(configuration, du))
      return std::nullopt;
    com::ComPtr<IUnknown> keep(configuration);
    com::ComPtr<IZelElementCfg> element;
    Need(keep.As(element));
    com::ComPtr<IZelMaterialLayerSet> set;
    Need(element->get_MaterialLayerSet(set.GetAddressOf()));
    if (!set) return std::nullopt;
    const merulin::Usage* usage = ConfigurationUsage(configuration, basis.country);
    com::Variant rsi, rse, ru, flat;
    Need(set->get_InternalThermalResistance(&rsi));
    Need(set->get_ExternalThermalResistance(&rse));
    Need(set->get_UnheatedThermalResistance(&ru));
    Need(set->get_IsInsideFlat(&flat));
    com::ComPtr<IZelMaterialLayerCollection> own;
    Need(set->get_MaterialLayers(own.GetAddressOf()));
    com::ComPtr<IZelMaterialSublayerCollection> subs;
    Need(set->get_MaterialSublayers(subs.GetAddressOf()));
    if (!subs) throw ModelFailed{};
    struct Sublayer {
      double share;
      std::string name;
      com::ComPtr<IZelMaterialLayerCollection> layers;
    };
    // The sublayers are read in full before anything is calculated, because the main section is
    // added first and its share depends on all of theirs.
    std::vector<Sublayer> sublayers;
    com::Variant count;
    Need(subs->get_Count(&count));
    for (long i = 0, n = AsLong(count); i < n; ++i) {
      com::ComPtr<IZelMaterialSublayer> sub;
      Need(subs->GetAt(com::Variant(static_cast<LONG>(i)), sub.GetAddressOf()));
      if (!sub) throw ModelFailed{};
      com::Variant share;
      Need(sub->get_SublayerPart(&share));
      com::ComPtr<IZelMaterialLayerCollection> layers;
      Need(sub->get_MaterialLayers(layers.GetAddressOf()));
      BSTR subName = nullptr;
      Need(sub->get_Name(&subName));
      sublayers.push_back({KeptShare(AsDouble(share)), com::BstrToUtf8(subName), layers});
      SysFreeString(subName);
    }
    // The main section gets what the sublayers leave, as CalculateUValue
    // gives it to the main page.
    std::vector<double> shares;
    for (const Sublayer& sub : sublayers) shares.push_back(sub.share);
    const double main = MainShare(shares);
    CCalc6946 calc(HeatFlowOf(usage), AsDouble(rsi), AsDouble(rse), AsLong(flat) != 0 ? 1 : 0);
    ElementU result;
    result.check = UValueCheck(UValueCheck::Scope::Element);
    // Rounded once more, as the main page's share field would do; the sublayer shares that go into
    // main are already rounded.
    const double mainShare = KeptShare(main);
    // The main section by the name its page shows (none: "Hauptschicht").
    BSTR mainName = nullptr;
    Need(set->get_LayerName(&mainName));
    const std::string mainSection = com::BstrToUtf8(mainName);
    SysFreeString(mainName);
    result.check.AddSection(0, mainSection, mainShare);
    AddModelLayers(*calc.addItem(mainShare), own.get(), basis, result.check, 0, mainSection);
    // Sublayers count from 1 because the main section took 0, the numbering CheckPages gives to
    // the pages.
    int index = 0;
    for (const Sublayer& sub : sublayers) {
      result.check.AddSection(++index, sub.name, sub.share);
      AddModelLayers(*calc.addItem(sub.share), sub.layers.get(), basis, result.check, index, sub.name);
    }
    // With a defect u keeps its initial value, and the result is still returned so that the caller
    // can show the reason.
    if (result.check.Computable()) result.u = calc.calcUValue(AsDouble(ru)) + du;
    return result;
  } catch (const ModelFailed&) {
    return std::nullopt;
  }
}

// The environment's country function may be unset, which gives an empty country.
std::string CurrentCountry() {
  const auto& country = LayerEnvironment().simCountry;
  return country ? country() : std::string();
}

// Looks the usage up from the country, the stored usage and the configuration's type name. Without
// a layer set the stored usage stays empty and the lookup goes by the rest. Null stands for no
// usage found as well as for a model that could not be read.
const merulin::Usage* ConfigurationUsage(IUnknown* configuration, const std::string& country) {
  try {
    com::ComPtr<IUnknown> keep(configuration);
    com::ComPtr<IZelElementCfg> element;
    if (!keep || FAILED(keep.As(element))) return nullptr;
    BSTR type = nullptr;
    Need(element->get_ConfigType(&type));
    const std::string name = com::BstrToUtf8(type);
    SysFreeString(type);
    com::ComPtr<IZelMaterialLayerSet> set;
    Need(element->get_MaterialLayerSet(set.GetAddressOf()));
    std::string storedUsage;
    if (set) {
      BSTR stored = nullptr;
      Need(set->get_UsageType(&stored));
      storedUsage = com::BstrToUtf8(stored);
      SysFreeString(stored);
    }
    return UsageOf(country, storedUsage, name);
  } catch (const ModelFailed&) {
    return nullptr;
  }
}

// Uses the country's requirement dialog as a calculator and never runs it. False means that there
// is no dialog for this country: the user has been told and colour is unchanged. True means that
// colour is set, possibly to neutral.
bool JudgeUValue(double u, const std::string& country, const std::string& useCode, const ElementInput& input,
                 QColor& colour, QWidget* messageParent) {
  const bool newBuilding = merulin::NewBuildingBasis(useCode);
  std::unique_ptr<CUValuesDlg> requirement =
      CUValuesDlg::ForCountry(country, newBuilding ? 0 : 1, newBuilding ? 1 : 0, input.name,
                              input.usage != nullptr ? input.usage->name : "", input.rsi, input.rse);
  if (!requirement) {
    Message(messageParent, 61566);
    return false;
  }
  requirement->SetBuild(input.build);
  // Rounded only to spot a value that would be displayed as zero: 0.0004 shows as 0.000 and gets
  // no verdict.
  const double shown = std::round(u * 1000.0) / 1000.0;
  if (shown == 0) {
    colour = NeutralColour();
    return true;
  }
  // A usage without a requirement (Germany's elements between two heated
  // rooms) gets no verdict: neither the colour of a met nor of a failed
  // requirement. The check rounds once, what it judges (U as shown, or
  // the R of DIN 4108-2): it gets U as calculated.
  const int verdict = requirement->CheckUValue(u);
  colour = verdict == CUValuesDlg::kNoRequirement ? NeutralColour()
           : verdict == CUValuesDlg::kMet         ? GoodColour()
           : verdict == CUValuesDlg::kBand        ? WarningColour()
                                                  : BadColour();
  return true;
}

// Without a usage note or a reason for a missing requirement the result is empty, which leaves the
// field without a tooltip.
QString UValueTip(const ElementInput& input) {
  QStringList lines;
  if (!input.usageNote.empty()) lines << QString::fromStdString(input.usageNote) + ".";
  const std::string reason = merulin::NoCounterpartReason(input.usage);
  if (!reason.empty()) lines << QString::fromStdString("Keine Anforderung: " + reason + ".");
  return lines.join('\n');
}

QString UValueText(double u) { return QString::asprintf("%.3f", u).replace(',', '.') + QString::fromUtf8(" W/m²K"); }

QString NoUValueText(const UValueCheck& check) {
  return QString::fromUtf8(kNoUValue) + " " + QString::fromStdString(check.Brief());
}

// Leaves out the unit. An element with a defect shows the reason instead of the number, so u.u is
// not read when it was never calculated.
QString UValueCellText(const ElementU& u) {
  if (u.check.Computable()) return QString::asprintf("%.3f", u.u).replace(',', '.');
  return QString::fromUtf8(kNoUValue) + " " + QString::fromStdString(u.check.Reason());
}

QString MoistureText(double condensate) {
  return QString::asprintf("%.3f", condensate).replace(',', '.') + QString::fromUtf8(" kg/m²");
}

std::string BothSidesHeatedSentence() {
  return QString::fromUtf8("Für dieses Bauteil wird weder der Tauwasserausfall noch der Mindestwärmeschutz in der "
                           "Ecke bewertet: %1 (Bauteil innerhalb der wärmeübertragenden Umfassungsfläche).")
      .arg(QString::fromUtf8(merulin::kBothSidesHeated))
      .toStdString();
}

std::string AgainstGroundSentence() {
  return QString::fromUtf8("Für dieses Bauteil wird weder der Tauwasserausfall noch der Mindestwärmeschutz in der "
                           "Ecke bewertet (%1): es grenzt an das Erdreich, nicht an Außenluft; das Glaser-Verfahren "
                           "mit dem Außenklima der Tauperiode und die Ecke mit -5 °C Außenluft gelten für "
                           "erdberührte Bauteile nicht.")
      .arg(QString::fromUtf8(merulin::kAgainstGround))
      .toStdString();
}

// Empty means that the usage is judged. DiagramWithheld passes this on as nothing to withhold, so
// a sentence added here also keeps the diagrams from being drawn.
std::string NotJudgedSentence(const merulin::Usage* usage) {
  if (merulin::BothSidesHeated(usage)) return BothSidesHeatedSentence();
  if (merulin::AgainstGround(usage)) return AgainstGroundSentence();
  return {};
}

// True means that the field is settled and the caller must not write a figure into it; false
// leaves the field untouched. A missing U-value is reported ahead of the usage's own reason.
bool ShowNoMoistureVerdict(CBlinkStatic& field, const std::string& noU, const std::string& brief,
                           const merulin::Usage* usage) {
  if (!noU.empty()) {
    // Layers without a U-value give no moisture figure nor verdict.
    field.SetFittedText(QString::fromUtf8(kNoUValue) + " " + QString::fromStdString(brief));
    field.setToolTip(QString::fromStdString(noU));
  } else if (const char* notJudged = merulin::MoistureNotJudged(usage)) {
    // Inside the heated envelope, or against the ground, no condensate is
    // judged against an outside climate.
    field.SetFittedText(QString::fromUtf8(notJudged));
    field.setToolTip(QString::fromStdString(NotJudgedSentence(usage)));
  } else {
    return false;
  }
  field.SetBkColor(NeutralColour());
  return true;
}

// Copies the pages' cells into plain layers, so that judging and drawing work on the same data.
// The columns are read by number, so a change in the list's column order has to be followed here.
std::vector<JudgedSection> SectionsOfPages(const std::vector<ILayerPage*>& pages) {
  const int unit = UnitThickness();
  std::vector<JudgedSection> sections;
  for (ILayerPage* page : pages) {
    JudgedSection section;
    section.name = page->GetLayerName();
    for (int r = 0; r < page->GetLayerCount(); ++r) {
      DiagramLayer l;
      l.name = page->GetCell(r, 2).toStdString();
      // From the page's unit to millimetres: with 100 units per metre, a cell of 24 gives 240.
      l.thicknessMm = Number(page->GetCell(r, 3)) * 1000.0 / unit;
      l.lambda = Number(page->GetCell(r, 4));
      l.mue = Number(page->GetCell(r, 5));
      const int mue2 = DiffusionSettings::toInteger(page->GetCell(r, 6).toStdString());
      // An empty or zero second factor takes over the first, so a layer with just one factor has
      // the same value for both.
      l.mue2 = mue2 != 0 ? mue2 : DiffusionSettings::toInteger(page->GetCell(r, 5).toStdString());
      l.sd = Number(page->GetCell(r, 8));
      // A cell without a positive sd is marked as not given, so that 0 is not handed on as a real
      // diffusion resistance.
      l.putSd = l.sd > 0;
      l.kind = static_cast<short>(CResizeDialog::GetDisplayTypeIndex(page->GetCell(r, 9)));
      l.group = page->GetCell(r, 1).toStdString();
      l.density = Number(page->GetCell(r, 7));
      section.layers.push_back(l);
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

// Fills the control with one section. The order matters: the size first, then the values for the
// whole section, then the layers, numbered from 1. hybrid says that the element has more than one
// section.
void PutSection(IDispatch* lamello, const JudgedSection& section, const JudgeInput& input, bool hybrid) {
  _DLamelloClient c(lamello);
  c.put_Size(static_cast<SHORT>(section.layers.size()));
  // The moisture check's surface resistances, not the U-value's.
  c.put_Ri(lamello::CDIN4108::kDewRsi);
  c.put_Ra(lamello::CDIN4108::kDewRse);
  c.put_Direction(DiagramDirection(HeatFlowOf(input.usage)));
  // The size re-initialises the control's layer records, the hybrid marks
  // among them: the mark goes after it.
  c.put_HybridElement(-1, hybrid ? TRUE : FALSE);
  PutClimate(lamello, DiffusionSettings::read(input.diffusionSettings));
  PutRoof(lamello, input.roof);
  for (std::size_t r = 0; r < section.layers.size(); ++r)
    PutDiagramLayer(lamello, static_cast<short>(r + 1), section.layers[r]);
}

// Uses the same direction, climate and roof setting as PutSection, so the sd values returned
// belong to the diagram that is drawn.
std::vector<GlaserLayerUse> SectionGlaserUse(const JudgedSection& section, const JudgeInput& input) {
  return GlaserUse(DiagramDirection(HeatFlowOf(input.usage)), DiffusionSettings::read(input.diffusionSettings),
                   input.roof, section.layers);
}

// The higher state wins, then condensation on the surface, then the larger amount. Of states 2
// with 0.5 and 3 with 0.1 the second is taken, despite its smaller amount. Equal sections keep the
// earlier one; sections with state 0 do not count, and -1 means that none was judged.
int LeastFavourableMoisture(const std::vector<SectionVerdict>& sections) {
  int worst = -1;
  for (int i = 0; i < static_cast<int>(sections.size()); ++i) {
    const SectionVerdict& s = sections[i];
    if (s.moistureState == 0) continue;
    // Until a section has been found, s stands in for the worst, so the list is not indexed with
    // -1.
    const SectionVerdict& w = worst >= 0 ? sections[worst] : s;
    if (worst < 0 || s.moistureState > w.moistureState ||
        (s.moistureState == w.moistureState && s.surface && !w.surface) ||
        (s.moistureState == w.moistureState && s.surface == w.surface && s.condensate > w.condensate))
      worst = i;
  }
  return worst;
}

// The lowest valid corner temperature, the earlier section on a tie, or -1 without a valid corner.
int LeastFavourableCorner(const std::vector<SectionVerdict>& sections) {
  int worst = -1;
  for (int i = 0; i < static_cast<int>(sections.size()); ++i)
    if (sections[i].corner.valid &&
        (worst < 0 || sections[i].corner.temperature < sections[worst].corner.temperature))
      worst = i;
  return worst;
}

// Judges each section in a control of its own that is never shown, so the visible drawing is not
// disturbed. If the control cannot be created, the verdicts come back empty. The dispatch pointer
// is borrowed from host and is good only while host lives.
ElementVerdicts JudgeSections(const std::vector<JudgedSection>& sections, const JudgeInput& input, bool withCorner) {
  ElementVerdicts verdicts;
  hmqt::ControlHost host;
  host.resize(760, 460);
  if (FAILED(host.Create(kLamelloClsid)) || !host.dispatch()) return verdicts;
  IDispatch* lamello = host.dispatch();
  _DLamelloClient c(lamello);
  for (const JudgedSection& section : sections) {
    SectionVerdict v;
    // A main section stored without a name (older catalogues, the free
    // entry) is called as its tab is, so every verdict can name it.
    v.name = SectionCalled(section.name, &section == &sections.front());
    // A section without layers still gets its entry with default values, so the indexes in
    // verdicts match those in sections.
    if (!section.layers.empty()) {
      PutSection(lamello, section, input, sections.size() >= 2);
      // The Glaser check, worked out as the control works it out: state,
      // text, amounts and planes of one rule. The corner is the control's.
      c.put_DrawGlaser(TRUE);
      GlaserResult glaser = JudgeGlaser(DiagramDirection(HeatFlowOf(input.usage)),
                                        DiffusionSettings::read(input.diffusionSettings), input.roof, section.layers);
      v.moistureState = glaser.state;
      v.condensate = glaser.condensate;
      v.evaporated = glaser.evaporated;
      v.moistureText = std::move(glaser.text);
      v.surface = glaser.surface;
      v.surfaceT = glaser.surfaceT;
      v.dewPointT = glaser.dewPointT;
      v.layers = std::move(glaser.layers);
      if (withCorner) v.corner = ReadCorner(lamello);
    }
    verdicts.sections.push_back(std::move(v));
  }
  verdicts.moisture = LeastFavourableMoisture(verdicts.sections);
  verdicts.corner = LeastFavourableCorner(verdicts.sections);
  return verdicts;
}

// Adds the section's name to a figure, but not to an empty text, not when the verdicts are not
// Named, and not for an index outside the list such as the -1 for no section.
QString NamedText(const QString& text, const ElementVerdicts& verdicts, int section) {
  if (text.isEmpty() || !verdicts.Named() || section < 0 || section >= static_cast<int>(verdicts.sections.size()))
    return text;
  // A section stored without a name (older catalogues' main section) adds
  // no dangling dash.
  const std::string& name = verdicts.sections[section].name;
  return name.empty() ? text : text + QString::fromUtf8(" – ") + QString::fromStdString(name);
}

namespace {

std::string Quoted(const std::string& name) { return "„" + name + "“"; }

}  // namespace

// Sections without a valid corner are left out, so the list can be shorter than the element has
// sections.
std::string CornerSections(const ElementVerdicts& verdicts) {
  if (!verdicts.Named()) return {};
  std::string text = "Die Ecke ist für jeden Bereich geprüft; es gilt der ungünstigste:";
  for (int i = 0; i < static_cast<int>(verdicts.sections.size()); ++i) {
    const SectionVerdict& s = verdicts.sections[i];
    if (!s.corner.valid) continue;
    text += "\n" + Quoted(s.name) + ": θsi = " + lamello::FormatFixed(s.corner.temperature, 2) + " °C, fRsi = " +
            lamello::CornerConditions::ShownText(lamello::CornerConditions::Factor(s.corner.temperature)) +
            (i == verdicts.corner ? " (ungünstigster Bereich)" : "");
  }
  return text;
}

std::string GlaserConditionsText() {
  using lamello::CDIN4108;
  return std::string("Glaser-Verfahren nach ") + CDIN4108::kMethod + ", Wärmeübergangswiderstände der Tauperiode Rsi = " +
         lamello::FormatFixed(CDIN4108::kDewRsi, 2) + " m²K/W, Rse = " + lamello::FormatFixed(CDIN4108::kDewRse, 2) +
         " m²K/W (der U-Wert rechnet mit den Werten des Bauteils).";
}

// Adds up the amounts as they are printed, so that the total agrees with the lines above it:
// 0.1234 and 0.2344 print as 0.123 and 0.234 and give 0.357, where the exact sum would print as
// 0.358. Without condensate in any layer entry the section's own amount is used.
double PrintedCondensate(const SectionVerdict& section) {
  double sum = 0;
  bool planes = false;
  for (const GlaserLayerUse& layer : section.layers) {
    if (!(layer.condensate > 0)) continue;
    planes = true;
    sum += QString::asprintf("%.3f", layer.condensate).replace(',', '.').toDouble();
  }
  return planes ? sum : section.condensate;
}

// Condensation on the surface has priority over an amount, which is then not shown at all.
QString MoistureFieldText(const SectionVerdict& section) {
  return section.surface ? QString::fromUtf8("Tauwasser an der Oberfläche") : MoistureText(PrintedCondensate(section));
}

std::string MoistureSections(const ElementVerdicts& verdicts) {
  if (!verdicts.Named()) return {};
  std::string text = "Der Tauwasserausfall ist für jeden Bereich berechnet; es gilt der ungünstigste:";
  for (int i = 0; i < static_cast<int>(verdicts.sections.size()); ++i) {
    const SectionVerdict& s = verdicts.sections[i];
    if (s.moistureState == 0) continue;
    const std::string figures =
        s.surface ? "Tauwasser auf der raumseitigen Oberfläche (θsi = " + lamello::FormatFixed(s.surfaceT, 2) +
                        " °C, Taupunkttemperatur " + lamello::FormatFixed(s.dewPointT, 2) + " °C)"
                  : "Tauwasser " + MoistureText(PrintedCondensate(s)).toStdString() + ", Verdunstung " +
                        MoistureText(s.evaporated).toStdString();
    text += "\n" + Quoted(s.name) + ": " + figures + (i == verdicts.moisture ? " (ungünstigster Bereich)" : "");
  }
  return text;
}

// Only the main section gets the substitute name; a sublayer without a name stays unnamed.
std::string SectionCalled(const std::string& name, bool main) {
  return name.empty() && main ? guikit::LoadString(61490).toStdString() : name;
}

// State 0 means no verdict and empties both field and tooltip. note is appended to the tooltip,
// after the figures of the sections if the verdicts name any.
void ShowMoistureVerdict(CBlinkStatic& field, short state, double condensate, const ElementVerdicts& verdicts,
                         const std::string& note) {
  QStringList tip;
  if (state != 0) {
    if (const std::string sections = MoistureSections(verdicts); !sections.empty())
      tip << QString::fromStdString(sections);
    if (!note.empty()) tip << QString::fromStdString(note);
  }
  field.setToolTip(tip.join("\n\n"));
  // The least favourable section's figure where the field shows it, its
  // amount as its planes are printed.
  const SectionVerdict* worst = verdicts.Moisture();
  // The exact comparison is meant to find out whether the caller passed on the worst section's own
  // figures. If state or amount differs, the plain amount is shown and not that section's text.
  const bool worstShown = worst && worst->moistureState == state && worst->condensate == condensate;
  field.SetFittedText(state == 0 ? QString()
                                 : NamedText(worstShown ? MoistureFieldText(*worst) : MoistureText(condensate), verdicts,
                                             verdicts.moisture));
  // The field's present colour goes in because MoistureColour returns it unchanged for a state it
  // does not know.
  field.SetBkColor(MoistureColour(state, field.GetBkColor()));
}

// An invalid corner clears text and tooltip and sets the neutral colour, so that no earlier
// verdict stays visible.
void ShowCornerVerdict(CBlinkStatic& field, const CornerResult& corner, const ElementVerdicts& verdicts) {
  // Named only where the figure is the least favourable section's (not the
  // drawn section's, shown where the sections could not be judged).
  const bool named = corner.valid && verdicts.Corner() && verdicts.Corner()->corner.temperature == corner.temperature;
  field.SetFittedText(named ? NamedText(CornerText(corner), verdicts, verdicts.corner) : CornerText(corner));
  // The conditions the figure holds under, and every section's figures.
  QString tip = corner.valid ? QString::fromStdString("Randbedingungen nach " +
                                                      lamello::CornerConditions::TextWithCriterion())
                             : QString();
  if (named && verdicts.Named()) tip += "\n\n" + QString::fromStdString(CornerSections(verdicts));
  field.setToolTip(tip);
  field.SetBkColor(CornerColour(corner));
}

// Without a valid corner or named sections this is just the plain sentence; otherwise the worst
// section is named in front and the figures of all judged sections follow.
std::string CornerDetails(const CornerResult& corner, const ElementVerdicts& verdicts) {
  const std::string sentence = CornerSentence(corner);
  if (!corner.valid || !verdicts.Named() || !verdicts.Corner()) return sentence;
  return "Ungünstigster Bereich: " + Quoted(verdicts.Corner()->name) + ".\n" + sentence + "\n\n" +
         CornerSections(verdicts);
}

// Both texts are read and written again before they are compared, so a different spelling of the
// same values does not count as a different climate.
bool SameClimate(const std::string& a, const std::string& b) {
  return DiffusionSettings::read(a).formatAll() == DiffusionSettings::read(b).formatAll();
}

// One line for each period. Inside 20 and 50, outside -10 and 80 over 1440 hours give "Tauperiode
// innen 20 °C/50 %, außen -10 °C/80 %, 1440 h".
std::string ClimateText(const std::string& diffusionSettings) {
  const DiffusionSettings c = DiffusionSettings::read(diffusionSettings);
  auto number = [](double v) { return QString::number(v, 'g', 6).toStdString(); };
  auto period = [&](const char* name, double ti, double phii, double te, double phie, int hours) {
    return std::string(name) + " innen " + number(ti) + " °C/" + number(phii) + " %, außen " + number(te) + " °C/" +
           number(phie) + " %, " + std::to_string(hours) + " h";
  };
  return period("Tauperiode", c.insideTemperatureWinter, c.insideRelativeHumidityWinter, c.outsideTemperatureWinter,
                c.outsideRelativeHumidityWinter, c.durationWinter) +
         "\n" +
         period("Verdunstung", c.insideTemperatureSummer, c.insideRelativeHumiditySummer,
                c.outsideTemperatureSummer, c.outsideRelativeHumiditySummer, c.durationSummer);
}

std::string AssumedClimateText(const std::string& diffusionSettings) {
  return "Angenommenes Klima, nicht beim Bauteil gespeichert:\n" + ClimateText(diffusionSettings);
}

CornerResult ReadCorner(IDispatch* lamello) {
  CornerResult corner;
  if (!lamello) return corner;
  _DLamelloClient c(lamello);
  // The start value lies below the limit of -100, so a call that writes nothing leaves the corner
  // invalid. State and text are read only for a valid one.
  double t = -999;
  c.get_CornerTemperatureValue(&t);
  if (t > -100) {
    corner.valid = true;
    corner.temperature = t;
    c.get_State(&corner.state);
    BSTR text = nullptr;
    c.get_AnalyseText(&text);
    corner.text = com::BstrToUtf8(text);
    SysFreeString(text);
  }
  return corner;
}

QString CornerText(const CornerResult& corner) {
  if (!corner.valid) return {};
  const std::string f = lamello::CornerConditions::ShownText(lamello::CornerConditions::Factor(corner.temperature));
  // θsi with the report's two decimals: one place would show a failing
  // corner just below f 0.70 at the limit's 12.5 °C.
  return QString::fromStdString("fRsi " + f + " (" +
                                lamello::FormatFixed(corner.temperature, 2) + " °C)");
}

std::string CornerSentence(const CornerResult& corner) {
  using lamello::CornerConditions;
  const std::string conditions = "Randbedingungen nach " + CornerConditions::TextWithCriterion() + ".";
  if (!corner.valid) return "Für dieses Bauteil liegt keine Bewertung der Ecke vor. " + conditions;
  const std::string f = CornerConditions::ShownText(CornerConditions::Factor(corner.temperature));
  return corner.text + "\n\nNiedrigste Oberflächentemperatur in der Ecke θsi = " +
         lamello::FormatFixed(corner.temperature, 2) + " °C, Temperaturfaktor fRsi = (θsi − θe) / (θi − θe) = " + f +
         ".\n" + conditions;
}

// Only state 1 counts as met; any other state of a valid corner is shown as failed.
QColor CornerColour(const CornerResult& corner) {
  if (!corner.valid) return NeutralColour();
  return corner.state == 1 ? GoodColour() : BadColour();
}

QColor MoistureColour(int state, const QColor& previous) {
  switch (state) {
    case 0: return NeutralColour();
    case 1: return GoodColour();
    case 2: return WarningColour();
    case 3: return BadColour();
    default: return previous;
  }
}

// Each try starts from the wanted name and not from the last caption: if "Holz" and "Holz (1)" are
// taken, the result is "Holz (2)". A name that is free comes back unchanged.
QString FreeCaption(const CXTabCtrl& tabs, const QString& name) {
  // The pages' own names: a layer page shows its thickness in its tab.
  const std::vector<ILayerPage*> pages = PagesOf(tabs);
  auto taken = [&](const QString& caption) {
    for (ILayerPage* page : pages)
      if (QString::fromStdString(page->GetLayerName()) == caption) return true;
    return false;
  };
  QString caption = name;
  for (int counter = 1; taken(caption); ++counter) caption = QString("%1 (%2)").arg(name).arg(counter);
  return caption;
}

// Views 1 to 3 are the lamello drawings; the 3D view is drawn without a U-value as well.
bool DiagramNeedsUValue(int viewType) { return viewType >= 1 && viewType <= 3; }

// A missing U-value comes first and stops views 1 to 3. A usage without a moisture verdict stops
// only views 2 and 3: view 1 is still drawn, and PutDrawFlags then leaves out its steam diffusion.
// An empty result means that the view may be drawn.
std::string DiagramWithheld(int viewType, const std::string& noU, const merulin::Usage* usage) {
  if (!noU.empty() && DiagramNeedsUValue(viewType)) return noU;
  if (viewType == 2 || viewType == 3) return NotJudgedSentence(usage);
  return {};
}

// Asks DiagramWithheld as DrawPages does, so that a view replaced by its explanation does not
// count as a picture.
bool PictureMayGoOut(const ElementHost& host, const PageDrawing& drawing) {
  return drawing.viewType >= 1 && drawing.viewType <= 4 && (host.Lamello() || host.Stereon()) &&
         DiagramWithheld(drawing.viewType, drawing.noU, drawing.usage).empty();
}

// Draws the selected page in the lamello control, or all pages in the stereon control. True is
// returned only when a section was drawn and state and condensate were read from the control; in
// all other cases, the 3D view included, both are 0.
bool DrawPages(ElementHost& host, const CXTabCtrl& tabs, const PageDrawing& drawing,
               const CSortStringArray& textures, short& state, double& condensate) {
  state = 0;
  condensate = 0;
  const int unit = UnitThickness();
  const std::vector<ILayerPage*> pages = PagesOf(tabs);
  if (IDispatch* lamello = host.Lamello()) {
    const int selected = tabs.GetCurSel();
    ILayerPage* page = selected >= 0 && selected < static_cast<int>(pages.size()) ? pages[selected] : nullptr;
    _DLamelloClient c(lamello);
    if (const std::string withheld = DiagramWithheld(drawing.viewType, drawing.noU, drawing.usage);
        !withheld.empty()) {
      // A diagram the element gives no figures for (no U-value; both sides
      // heated) is not drawn: the view shows why there is none.
      c.put_Size(0);
      host.SetPlaceholderText(QString::fromStdString(withheld));
      host.ShowPlaceholder(true);
      return false;
    }
    host.ShowPlaceholder(false);
    const std::vector<JudgedSection> sections = SectionsOfPages(page ? std::vector<ILayerPage*>{page}
                                                                      : std::vector<ILayerPage*>{});
    const int rows = sections.empty() ? 0 : static_cast<int>(sections[0].layers.size());
    if (rows < 1) {
      // Size 0 takes the previous page's layers out of the drawing; no selected page ends up here
      // too.
      c.put_Size(0);
      return false;
    }
    const JudgeInput input{drawing.rsi, drawing.rse, drawing.usage, drawing.diffusionSettings,
                           RoofAgainstOutsideAir(drawing.usage, drawing.kind)};
    PutSection(lamello, sections[0], input, pages.size() >= 2);
    // The page's sd column shows what the check used, as the Glaser
    // diagram draws it.
    const std::vector<GlaserLayerUse> used = SectionGlaserUse(sections[0], input);
    // If the Glaser calculation failed, used is empty and the sd cells stay as they are. page
    // cannot be null here, since there is at least one row.
    for (std::size_t r = 0; r < used.size(); ++r) page->ShowUsedSd(static_cast<int>(r), used[r].sd);
    // The Glaser check's verdict, read in the Glaser drawing: in the
    // temperature profile State gives the corner's.
    c.put_DrawGlaser(TRUE);
    c.get_DewInWall(&condensate);
    c.get_State(&state);
    // Set last, because reading the verdict has just switched the control to the Glaser drawing
    // whatever view was asked for.
    PutDrawFlags(lamello, drawing.viewType, drawing.usage);
    return true;
  }
  if (IDispatch* stereon = host.Stereon()) {
    _DStereonClient c(stereon);
    com::Variant success;
    c.ClearComponents(success);
    c.put_LeftsideFlat(drawing.insideFlat ? TRUE : FALSE);
    // All sections are added before any layer, since each layer refers to its section by the index
    // given here.
    for (std::size_t i = 0; i < pages.size(); ++i)
      c.AddComponent(com::Variant(static_cast<LONG>(i)), com::Variant(pages[i]->GetLayerPart()), success);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      ILayerPage* page = pages[i];
      for (int j = 0; j < page->GetLayerCount(); ++j) {
        const long texture =
            TextureId(textures, page->GetCell(j, 10).toStdString(), CResizeDialog::GetDisplayTypeIndex(page->GetCell(j, 9)));
        const QString mark = page->GetCell(j, 11);
        // GetCell writes a false mark as "0" and a missing one as empty text; both mean that this
        // is not the main layer.
        const bool main = !mark.isEmpty() && mark != "0";
        // The layer's index comes first, then its section's. The thickness goes over in metres:
        // 240 in a unit of 1000 is 0.24.
        c.AddLayer(com::Variant(static_cast<LONG>(j)), com::Variant(static_cast<LONG>(i)),
                   Float(static_cast<float>(Number(page->GetCell(j, 3)) / unit)),
                   com::Variant(static_cast<LONG>(texture)), com::Variant(static_cast<LONG>(main ? 1 : 0)),
                   success);
      }
    }
    host.Invalidate();
  }
  return false;
}

}  // namespace merulin
