/*
 * Shows and edits the material layers of one part of a wall: a name, a share and a table whose
 * rows come from a building model, the catalogue or another page. The table holds the working
 * data, and rows are read back from it for calculating, copying and storing. Create has to run
 * before the rows can be used, because it makes the list control and fills it. Edits arrive
 * through an event sink and go to the host by Tell, while CalcUValue writes results back into the
 * rows. Storing converts all rows first and then writes the target, and records taken at opening
 * keep untouched catalogue values as they were.
 */
#include "layers/CWallstructureLayerDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "guikit/CPatternEdit.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CMathUtility.h"
#include "corelet/CSortStringArray.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "physics/CCalc6946.h"
#include "layers/CCopyElementLayerDlg.h"
#include "layers/CPercentageAssistantDlg.h"
#include "layers/DialogSupport.h"
#include "layers/MaterialTexts.h"
#include "presetto.h"
#include "quadrel.h"
#include "tabulo.h"
#include "guikit/CRegAccess.h"
#include "guikit/CStateImageButton.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/Strings.h"

using guikit::CDropMenuButton;
using guikit::CPageDialog;
using guikit::CPatternEdit;
using guikit::CRegAccess;
using guikit::CStateImageButton;
using guikit::CXTabCtrl;
using guikit::LoadString;

namespace merulin {

// The one environment shared by all pages, made on the first call. It is returned by reference, so
// whoever sets a provider in it sets it for every later caller.
LayerPageEnvironment& LayerEnvironment() {
  static LayerPageEnvironment environment;
  return environment;
}

}  // namespace merulin

namespace {

using merulin::Log;

// Turns a failed call into a ModelError, so that the helpers below need no error returns. Success
// codes pass even when the call handed back no object, which is why callers still test pointers
// they need.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw merulin::ModelError(hr);
}

// An omitted optional argument as COM Automation expresses it: an error variant with
// DISP_E_PARAMNOTFOUND. AddRow and InsertRow get it where the page has no value to give.
com::Variant Missing() {
  com::Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A cell's value as a double. An empty cell counts as 0, and any other value goes through the
// conversion, whose failure (a text that is no number, say) is thrown as a ModelError.
double Real(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return 0.0;
  com::Variant real;
  Check(VariantChangeType(&real, &value, 0, VT_R8));
  return real.dblVal;
}

// Like Real, but for whole numbers: an empty value is 0, and a value that does not fit a 32-bit
// integer fails the conversion and throws.
LONG Whole(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return 0;
  com::Variant whole;
  Check(VariantChangeType(&whole, &value, 0, VT_I4));
  return whole.lVal;
}

// Both an empty and a null variant give an empty string here, while Real, Whole and Flag take the
// shortcut for an empty one only.
std::string Text(const VARIANT& value) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  com::Variant text;
  Check(VariantChangeType(&text, &value, 0, VT_BSTR));
  return text.str();
}

// Compared with VARIANT_FALSE and not with VARIANT_TRUE, since the latter is -1 and a plain 1 must
// count as set too.
bool Flag(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return false;
  com::Variant flag;
  Check(VariantChangeType(&flag, &value, 0, VT_BOOL));
  return flag.boolVal != VARIANT_FALSE;
}

// Two cell values are the same when they have the same text.
bool SameValue(const VARIANT& a, const VARIANT& b) {
  // A value that cannot be turned into text counts as different, so a caller that skips equal
  // values goes on with the edit instead of dropping it.
  try {
    // An empty cell and a cell holding "" would both give an empty text, so they are told apart
    // before the texts are compared.
    if ((a.vt == VT_EMPTY) != (b.vt == VT_EMPTY)) return false;
    // Comparing texts makes the variant type irrelevant: a LONG 5 already in the cell equals a
    // double 5 coming from the editor.
    return Text(a) == Text(b);
  } catch (const merulin::ModelError&) {
    return false;
  }
}

// Doubles in their shortest form that reads back to the same value, in
// the C locale.
std::string Number(double value) {
  // The shortest round-trip form of a double takes at most 24 characters, so 64 cannot overflow.
  // to_chars writes no terminating zero, hence the string is built from its end pointer.
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// The leading number of a text, 0 without one (as atof, in the C locale).
double LeadingNumber(const std::string& text) {
  // from_chars takes neither leading blanks nor a plus sign, so both are skipped by hand first.
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  if (begin < end && *begin == '+') ++begin;
  double value = 0.0;
  // Reading stops at the first character that does not fit: "12.5 cm" gives 12.5 and "0,5" gives
  // 0, as only the point is a decimal sign here. On failure or overflow from_chars leaves value
  // alone, so the result stays 0.
  std::from_chars(begin, end, value);
  return value;
}

// Replaces the characters that have a meaning in HTML. It works on one input character at a time,
// so the "&" of an entity just written is not escaped again.
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Parts between ";" trimmed of blanks; a trailing empty part dropped.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> parts;
  const auto trim = [](const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(ws) - b + 1);
  };
  std::size_t start = 0;
  // Empty parts between two separators are kept, because the position of a field says what it is:
  // "a;;b" gives three parts, the middle one empty.
  for (std::size_t pos; (pos = text.find(';', start)) != std::string::npos; start = pos + 1)
    parts.push_back(trim(text.substr(start, pos - start)));
  // The text behind the last separator counts only when something is left after trimming, so
  // "a;b;" and "a;b" both give two parts and a line break at the end does no harm.
  const std::string rest = trim(text.substr(start));
  if (!rest.empty()) parts.push_back(rest);
  return parts;
}

// Packs texts into a zero-based, one-dimensional array of variants, the form in which a column
// takes its combo list. The returned variant holds the array; if it cannot be created, an empty
// variant is returned.
com::Variant TextArray(const std::vector<std::string>& texts) {
  SAFEARRAYBOUND bound{static_cast<ULONG>(texts.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  com::Variant result;
  if (array == nullptr) return result;
  for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
    com::Variant text(texts[static_cast<std::size_t>(i)]);
    // SafeArrayPutElement stores a copy of the variant, so the local text may go at the end of
    // each pass.
    SafeArrayPutElement(array, &i, &text);
  }
  result.vt = VT_ARRAY | VT_VARIANT;
  result.parray = array;
  return result;
}

// The row interface of a list row. Null throws as well, so callers can hand over what RowAt found
// without testing it first.
com::ComPtr<ITabuRow> AsRow(IDispatch* row) {
  com::ComPtr<ITabuRow> r;
  if (!row || com::ComPtr<IDispatch>(row).As(r) != S_OK) throw merulin::ModelError(E_FAIL);
  return r;
}

// Reads one cell and throws when the list refuses. The value keeps the type the list gives it;
// Real, Whole, Text and Flag do the converting.
com::Variant Get(ITabuRow* row, long column) {
  com::Variant v;
  Check(row->get_Value(column, &v));
  return v;
}

// Writes one cell directly. It does not tell the host, so a method that changes several cells can
// call Tell once at its end.
void Put(ITabuRow* row, long column, const com::Variant& value) { Check(row->put_Value(column, value)); }

// The catalogue's material list, or an exception.
com::ComPtr<IZelWallMaterialCollection> Materials() {
  const auto& provide = merulin::LayerEnvironment().configManager;
  // The provider hands over a counted reference, which Attach adopts without adding another.
  // Without a provider root stays null and the next test throws.
  com::ComPtr<IZelConfigManager> root;
  if (provide) root.Attach(provide());
  if (!root) throw merulin::ModelError(E_POINTER);
  com::ComPtr<IZelWallMaterialCollection> materials;
  Check(root->get_WallMaterials(&materials));
  // A call can succeed and still deliver no object, so the pointer is tested apart from the result
  // code.
  if (!materials) throw merulin::ModelError(E_POINTER);
  return materials;
}

// The catalogue material of that name, or null.
com::ComPtr<IZelWallMaterial> FindMaterial(IZelWallMaterialCollection* materials, const std::string& name) {
  // The index only tells whether the name exists; a negative one means it does not. The material
  // is then fetched by name, so an unknown name ends as a null pointer and not as an error.
  com::Variant index;
  Check(materials->FindWithName(com::Bstr(name), &index));
  com::ComPtr<IZelWallMaterial> material;
  if (Whole(index) > -1) Check(materials->GetWithName(com::Bstr(name), &material));
  return material;
}

// Reads a text property given by its getter, as in BstrOf(layer, &IZelWallLayer::get_Name). The
// getter passes ownership of the BSTR to the caller, and Attach sees to its release after the copy
// is made.
template <class Object>
std::string BstrOf(Object* object, HRESULT (Object::*get)(BSTR*)) {
  BSTR value = nullptr;
  Check((object->*get)(&value));
  com::Bstr owned;
  owned.Attach(value);
  return owned.str();
}

// The same for a property that comes as a variant. Its type is left as it is, which lets
// RecordSource keep a value and write it back unconverted.
template <class Object>
com::Variant VariantOf(Object* object, HRESULT (Object::*get)(VARIANT*)) {
  com::Variant value;
  Check((object->*get)(&value));
  return value;
}

// What AddColumns needs to make one column. The entries of kColumns must stand in the order of the
// page's column constants, since the entry's index is used as the column number. The minimum and
// maximum count only where range is set.
struct ColumnSpec {
  int title;  // string id; 0: the thickness title
  long width;
  DataType dataType;
  long columnType;
  int decimals;  // -1: none
  bool range;
  double minimum, maximum;
  long minListWidth;  // 0: none
};

// Gruppe, Material and Schraffur are wider than the list's units of the
// original layout, so that the usual group and hatch names are not cut.
const ColumnSpec kColumns[CWallstructureLayerDlg::kColumnCount] = {
    {61485, 30, DataType_I4, ColumnType_Readonly, -1, false, 0, 0, 0},
    {61479, 130, DataType_StrictOption, ColumnType_Required, -1, false, 0, 0, 250},
    {61452, 220, DataType_Option, ColumnType_Required, -1, false, 0, 0, 600},
    // Thickness and λ take a sign while typed: a value not above 0 reaches
    // the page, which refuses it with a message and keeps the cell's value
    // (a minimum of 0 in the editor would drop the digits after a typed
    // minus and leave "-0").
    {0, 75, DataType_R8, ColumnType_Required, -1, true, -10000.0, 10000.0, 0},
    {61453, 95, DataType_R8, ColumnType_Required, 3, true, -1000.0, 1000.0, 0},
    // µ1, µ2 and ρ show whole numbers but take a sign and decimals while
    // typed, for the same reason: "-1" or "0,5" reaches the page's one
    // material value check, which refuses it with a message, instead of
    // losing the minus or the comma and keeping "1" or "5" without a word.
    {61454, 40, DataType_R8, ColumnType_Required, 0, true, -1000000.0, 1000000.0, 0},
    {61455, 40, DataType_R8, 0, 0, true, -1000000.0, 1000000.0, 0},
    {61456, 95, DataType_R8, ColumnType_Required, 0, true, -100000.0, 100000.0, 0},
    // Sd with three decimals: the list keeps a value at the decimals it
    // shows, and its default two would turn 0.225 m into 0.23 m.
    {61457, 95, DataType_R8, ColumnType_Required, 3, true, 0.0, 100000.0, 0},
    {61481, 110, DataType_StrictOption, ColumnType_Required, -1, false, 0, 0, 0},
    {61530, -75, DataType_StrictOption, 0, -1, false, 0, 0, 250},
    {61532, 50, DataType_Bool, 0, -1, false, 0, 0, 0},
    {61486, -75, DataType_R8, ColumnType_Readonly, 3, false, 0, 0, 0},
};

// The section of the menu file from which both the context menu and the double-click command are
// taken.
const char* const kSection = "WALLSTRUCTURELAYER";

}  // namespace

// The values of one row as storing writes them.
struct CWallstructureLayerDlg::RowValues {
  std::string id;  // the row's id: a catalogue layer's name, a model layer's global id, "" for a new row
  std::string group, material, texture;
  double thickness = 0.0;  // in the page's unit
  double lambda = 0.0, mue1 = 0.0, mue2 = 0.0, density = 0.0, sd = 0.0;
  // The index of the hatch. The cell shows its text, and ReadRow translates that back by
  // GetDisplayTypeIndex.
  int displayType = 0;
  // Only model layers store this flag; WriteCatalogueLayers does not write it.
  bool main = false;
  // Whether the row shows the values other showed (the id and main flag aside).
  bool SameShown(const RowValues& other) const {
    // Exact comparison of doubles is right here: both sides were read from list cells by ReadRow,
    // so a cell nobody touched yields the identical number.
    return group == other.group && material == other.material && texture == other.texture &&
           thickness == other.thickness && lambda == other.lambda && mue1 == other.mue1 && mue2 == other.mue2 &&
           density == other.density && sd == other.sd && displayType == other.displayType;
  }
};

namespace {

using CatalogueNumber = std::pair<HRESULT (IZelWallLayer::*)(VARIANT*), HRESULT (IZelWallLayer::*)(VARIANT)>;
using CatalogueText = std::pair<HRESULT (IZelWallLayer::*)(BSTR*), HRESULT (IZelWallLayer::*)(BSTR)>;
using AcousticNumber = std::pair<HRESULT (IZelAcousticProps::*)(VARIANT*), HRESULT (IZelAcousticProps::*)(VARIANT)>;

// Every value a catalogue layer holds, through its interface.
const CatalogueNumber kLayerNumbers[] = {
    {&IZelWallLayer::get_Thickness, &IZelWallLayer::put_Thickness},
    {&IZelWallLayer::get_Lambda, &IZelWallLayer::put_Lambda},
    {&IZelWallLayer::get_Mue, &IZelWallLayer::put_Mue},
    {&IZelWallLayer::get_Mue2, &IZelWallLayer::put_Mue2},
    {&IZelWallLayer::get_DisplayType, &IZelWallLayer::put_DisplayType},
    {&IZelWallLayer::get_Ro, &IZelWallLayer::put_Ro},
    {&IZelWallLayer::get_SpecificHeatCapacity, &IZelWallLayer::put_SpecificHeatCapacity},
    {&IZelWallLayer::get_Sd, &IZelWallLayer::put_Sd}};
// WriteCatalogueLayers looks up the stored Sd by this index, so it has to change along with any
// reordering of kLayerNumbers.
constexpr std::size_t kSdValue = 7;  // the Sd's place in kLayerNumbers
// As with the numbers, each entry pairs a getter with its setter. RecordSource walks the getters
// and WriteCatalogueLayers the setters, index by index, so a record's values are only meaningful
// in table order.
const CatalogueText kLayerTexts[] = {{&IZelWallLayer::get_Material, &IZelWallLayer::put_Material},
                                     {&IZelWallLayer::get_Type, &IZelWallLayer::put_Type},
                                     {&IZelWallLayer::get_Texture, &IZelWallLayer::put_Texture}};
// The acoustic values sit in an object of their own that a layer may lack, so they are kept apart
// from the other numbers.
const AcousticNumber kAcousticNumbers[] = {
    {&IZelAcousticProps::get_A125Hz, &IZelAcousticProps::put_A125Hz},
    {&IZelAcousticProps::get_A250Hz, &IZelAcousticProps::put_A250Hz},
    {&IZelAcousticProps::get_A500Hz, &IZelAcousticProps::put_A500Hz},
    {&IZelAcousticProps::get_A1000Hz, &IZelAcousticProps::put_A1000Hz},
    {&IZelAcousticProps::get_A2000Hz, &IZelAcousticProps::put_A2000Hz},
    {&IZelAcousticProps::get_A4000Hz, &IZelAcousticProps::put_A4000Hz},
    {&IZelAcousticProps::get_AW, &IZelAcousticProps::put_AW}};

}  // namespace

// A copy of one catalogue layer as it was when the page opened, including values the page has no
// column for, such as the specific heat capacity. The name is the key by which RecordOf finds it
// from a row's id.
struct CWallstructureLayerDlg::LayerRecord {
  std::string name;
  std::vector<com::Variant> numbers;   // as kLayerNumbers
  std::vector<std::string> texts;      // as kLayerTexts
  std::vector<com::Variant> acoustic;  // as kAcousticNumbers; empty: the layer has no acoustic record
  // Storing compares the current row with this one to see which values the user changed.
  RowValues shown;                     // the row the page showed first
};

// Hands the list's events to the page.
class CWallstructureLayerDlg::Sink : public _DTabuloEventsSink {
 public:
  explicit Sink(CWallstructureLayerDlg* page) : page_(page) {}
  HRESULT ItemEditBegin(LONG row, LONG column, VARIANT value, BOOL* result) override {
    if (page_) page_->OnItemEditBeginListmaterials(row, column, value, result);
    return S_OK;
  }
  HRESULT ItemEditEnd(LONG row, LONG column, VARIANT value, BOOL* result) override {
    if (page_) page_->OnItemEditEndListmaterials(row, column, value, result);
    return S_OK;
  }
  HRESULT ItemDblClick(LONG row, LONG column, BOOL* result) override {
    if (page_) page_->OnItemDblClick(row, column, result);
    return S_OK;
  }
  HRESULT ItemRightClick(LONG row, LONG column, LONG x, LONG y, BOOL* result) override {
    if (page_) page_->OnItemRightClick(row, column, x, y, result);
    return S_OK;
  }
  // Deleting, moving and copying a row all come down to the same thing for the page: the layers
  // changed and the host has to know.
  HRESULT EntryDeleteEnd(LONG row, BOOL* result) override { return Changed(row, result); }
  HRESULT EntryDownEnd(LONG row, BOOL* result) override { return Changed(row, result); }
  HRESULT EntryUpEnd(LONG row, BOOL* result) override { return Changed(row, result); }
  HRESULT EntryCopyEnd(LONG row, BOOL* result) override { return Changed(row, result); }
  // Set to null by the page's destructor. The sink is counted separately and can outlive the page,
  // so each handler tests it before use.
  CWallstructureLayerDlg* page_;

 private:
  HRESULT Changed(LONG row, BOOL* result) {
    if (page_) page_->OnEntryChanged(row, result);
    return S_OK;
  }
};

// A page without a source, which starts with no rows. As with the other constructors only the
// widgets are built here; the list control comes with Create.
CWallstructureLayerDlg::CWallstructureLayerDlg(CLayerPageHost* host, bool mainLayer, const QString& name,
                                               bool editable)
    : CPageDialog(966), host_(host), mainLayer_(mainLayer), name_(name), editable_(editable) {
  Construct();
}

// A page for an existing collection of layers. The source is only kept here and read in Create.
// The share is a fraction, so 0.25 means 25 %.
CWallstructureLayerDlg::CWallstructureLayerDlg(CLayerPageHost* host, bool mainLayer, IUnknown* source, double share,
                                               const QString& name, bool editable)
    : CPageDialog(966), host_(host), mainLayer_(mainLayer), name_(name), editable_(editable), share_(share),
      source_(source) {
  Construct();
}

// A page that repeats another one. Name, share and thickness unit are taken at once, but the rows
// only in Create, so the mirrored page must still exist then. A null mirror gives an empty page.
CWallstructureLayerDlg::CWallstructureLayerDlg(CLayerPageHost* host, CWallstructureLayerDlg* mirror, bool editable)
    : CPageDialog(966), host_(host), mainLayer_(mirror ? mirror->mainLayer_ : false),
      name_(mirror ? mirror->name_ : QString()), editable_(editable), share_(mirror ? mirror->share_ : 0.0),
      mirror_(mirror) {
  // The cells are copied as bare numbers, so this page must read thicknesses in the same unit.
  // Create leaves the unit alone when there is a mirror.
  if (mirror) unit_ = mirror->unit_;
  Construct();
}

// The order matters: the column profile is stored while the control still exists, then the sink is
// cut off, and only then is the control destroyed, so that an event sent during its end cannot
// reach a page half taken down.
CWallstructureLayerDlg::~CWallstructureLayerDlg() {
  StoreProfileOnce();
  if (sink_) sink_->page_ = nullptr;
  list_->Destroy();
}

// Builds the widgets, their layout and the signal connections. It does not touch the list control
// or the layer source, so the page can be constructed before either is needed.
void CWallstructureLayerDlg::Construct() {
  options_ = std::make_unique<zel::CSortStringArray>();
  // Makes the dialog an ordinary child widget, so that it can sit inside a tab instead of opening
  // as a window.
  setWindowFlags(Qt::Widget);
  auto* nameLabel = new QLabel("Bezeichnung:", this);
  nameField_ = new CPatternEdit(this);
  // Object names are control numbers as text, because Field finds an input by its number through
  // findChild.
  nameField_->setObjectName("258");
  shareLabel_ = new QLabel("Anteil:", this);
  shareLabel_->setObjectName("1012");
  shareField_ = new CPatternEdit(this);
  shareField_->setObjectName("419");
  shareField_->setMaximumWidth(70);
  percent_ = new CStateImageButton("%", this);
  percent_->setObjectName("1377");
  percent_->setFixedWidth(32);
  uLabel_ = new QLabel("U-Wert:", this);
  uLabel_->setObjectName("1009");
  uField_ = new CPatternEdit(this);
  uField_->setObjectName("314");
  uField_->setReadOnly(true);
  uField_->setMaximumWidth(70);
  uUnit_ = new QLabel("W/m²K", this);
  uUnit_->setObjectName("1010");
  auto* rLabel = new QLabel("R-Wert:", this);
  rLabel->setObjectName("1015");
  rField_ = new CPatternEdit(this);
  rField_->setObjectName("315");
  rField_->setReadOnly(true);
  rField_->setMaximumWidth(70);
  auto* rUnit = new QLabel("m²K/W", this);
  rUnit->setObjectName("1016");
  insert_ = new CDropMenuButton("Einfügen", this);
  insert_->setObjectName("1278");
  list_ = new hmqt::ControlHost(this);
  list_->setObjectName("304");
  list_->setMinimumSize(300, 120);
  auto* outside = new QLabel("außen", this);
  outside->setObjectName("1014");
  // The outside face: a hatched bar beside the label.
  QPixmap bar(40, 10);
  bar.fill(Qt::white);
  {
    // The painter has a block of its own, so that it has finished with the pixmap before the label
    // takes it.
    QPainter p(&bar);
    p.setPen(Qt::darkGray);
    // Each stroke runs 10 pixels to the right and 10 up. Starting at -10 fills the left corner
    // too: the stroke from x = -5 enters the picture halfway up.
    for (int x = -10; x < 40; x += 5) p.drawLine(x, 10, x + 10, 0);
    p.drawRect(0, 0, 39, 9);
  }
  auto* picture = new QLabel(this);
  picture->setObjectName("1028");
  picture->setPixmap(bar);

  // The name and share above the rows, the outside face and the results
  // below them: a row of all of them would leave the name no room in the
  // main page's layer tab.
  auto* top = new QHBoxLayout;
  top->addWidget(nameLabel);
  // The stretch factor gives the name all the width the other widgets leave.
  top->addWidget(nameField_, 1);
  top->addSpacing(8);
  top->addWidget(shareLabel_);
  top->addWidget(shareField_);
  top->addWidget(percent_);
  top->addSpacing(8);
  top->addWidget(insert_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(outside);
  bottom->addWidget(picture);
  bottom->addStretch(1);
  bottom->addWidget(uLabel_);
  bottom->addWidget(uField_);
  bottom->addWidget(uUnit_);
  bottom->addSpacing(8);
  bottom->addWidget(rLabel);
  bottom->addWidget(rField_);
  bottom->addWidget(rUnit);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);

  nameField_->setText(name_);
  shareField_->SetType(4, 2);
  shareField_->SetDoubleRange(0.0, 100.0);
  // The page keeps the share as a fraction and the field shows percent: 0.25 appears as 25.
  shareField_->SetDouble(share_ * 100.0);
  // textEdited fires for typing only, not for text set by the code. Methods that fill these fields
  // therefore do not set off the handlers, and must call them or Tell themselves where that is
  // wanted.
  connect(nameField_, &QLineEdit::textEdited, this, [this] { OnChangeName(); });
  connect(shareField_, &QLineEdit::textEdited, this, [this] { OnChangeLayerPart(); });
  connect(percent_, &QPushButton::clicked, this, [this] { OnPercentButton(); });
  connect(insert_, &QPushButton::clicked, this, [this] { OnInsertButton(); });
}

// Does the one-time setup that needs the environment and the list control. It may be called before
// the page is shown: OnInitDialog calls it again, and the second call returns at once.
void CWallstructureLayerDlg::Create() {
  if (initDone_) return;
  initDone_ = true;
  merulin::LayerPageEnvironment& env = merulin::LayerEnvironment();
  const std::string folder = env.programFolder ? env.programFolder() : std::string();
  // The commands of the menu file get ids between these two bounds, and OnMenuCommand accepts no
  // id outside them.
  menuOk_ = menu_.CreatePopupMenu(folder + "system/config/buildingelementsmenu.cfg", kFirstCommand, kLastCommand);
  // The rest of the page does not depend on the menu: it works without one.
  if (!menuOk_) Log(3, "CWallstructureLayerDlg::OnInitDialog - menu file not readable, no context menu");
  // A mirror page already has its unit from the mirrored page, and reading the profile here could
  // give it another one than its copied numbers are in.
  if (!mirror_) {
    const CRegAccess profile("Halvemark", QCoreApplication::applicationName().toStdString());
    unit_ = merulin::ThicknessUnit(profile.GetProfileInt("WallstructureUnitsDlg", "UnitThickness", 1000));
  }
  uField_->SetType(4, 2);
  uField_->SetDoubleRange(0.0, 6.0);
  rField_->SetType(4, 3);
  shareField_->SetDouble(share_ * 100.0);
  nameField_->setText(name_);
  percent_->SetTooltipText(61484);
  percent_->SetFlat(false);
  if (list_->Create("TABULO.TabuloCtrl.1") != S_OK) {
    Log(3, "CWallstructureLayerDlg::OnInitDialog - list control not available");
    // Without the control the layers of a source or mirror cannot be shown, and storing an empty
    // list would wipe them. Only a page that had nothing to show stays storable.
    storable_ = !source_ && !mirror_;
    return;
  }
  sink_ = new Sink(this);
  list_->Advise(static_cast<IDispatch*>(sink_.get()), DIID__DTabuloEvents);
  // The columns come first, because the fills below look them up by number. The hidden names are
  // read before FillTypeList, which leaves it to GroupOptions to apply them to the groups.
  AddColumns();
  ReadHiddenNames();
  FillTypeList();
  FillTextureList();
  if (source_)
    FillLayerList(source_.get());
  else if (mirror_)
    CopyFromMirror(mirror_);
  // The share of the main layer is not typed in, so its field is locked and the percent assistant
  // hidden.
  if (mainLayer_) {
    shareField_->setReadOnly(true);
    percent_->setVisible(false);
  }
  _DTabuloClient list(List());
  // A page that is not editable locks the list and the fields alike. The context menu and the
  // double click check editable_ on their own.
  if (!editable_) {
    list.put_ReadOnly(TRUE);
    list.put_EditRow(FALSE);
    shareField_->setReadOnly(true);
    nameField_->setReadOnly(true);
    percent_->setEnabled(false);
    insert_->setEnabled(false);
  }
  // Called after the rows are filled: the share decides which fields are visible, and OnChangeName
  // adds up the thicknesses for the tab caption.
  SetLayerPart(share_);
  OnChangeName();
  list.RestoreProfile(com::Bstr(kProfileSection));
  com::ComPtr<IZelWallLayerCollection> catalogue;
  // Done last, so that the recorded rows hold exactly what the list shows after filling. Only a
  // catalogue source that was read completely is recorded; a model source has no such records.
  if (source_ && storable_ && source_.As(catalogue) == S_OK) RecordSource(catalogue.get());
}

// Takes a copy of each catalogue layer together with its row as first shown. Storing uses it to
// leave unchanged values alone. recorded_ becomes true only when all layers were read and match
// their rows one to one.
void CWallstructureLayerDlg::RecordSource(IZelWallLayerCollection* layers) {
  records_.clear();
  recorded_ = false;
  try {
    com::Variant count;
    Check(layers->get_Count(&count));
    const LONG n = Whole(count);
    // Row i is paired with layer i below, which only makes sense when there are as many rows as
    // layers.
    if (n != GetLayerCount()) return;
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallLayer> layer;
      Check(layers->GetAt(com::Variant(i), &layer));
      if (!layer) throw merulin::ModelError(E_POINTER);
      LayerRecord record;
      record.name = BstrOf(layer.get(), &IZelWallLayer::get_Name);
      for (const CatalogueNumber& value : kLayerNumbers) record.numbers.push_back(VariantOf(layer.get(), value.first));
      for (const CatalogueText& value : kLayerTexts) record.texts.push_back(BstrOf(layer.get(), value.first));
      com::ComPtr<IZelAcousticProps> acoustic;
      // A layer without acoustic values is normal, so a failed getter is no error here. The list
      // in the record then stays empty, and storing skips it.
      if (SUCCEEDED(layer->get_AcousticProps(&acoustic)) && acoustic)
        for (const AcousticNumber& value : kAcousticNumbers)
          record.acoustic.push_back(VariantOf(acoustic.get(), value.first));
      // Read through the cells and not from the layer, since the cells may hold rounded or derived
      // values, and a later comparison has to be with those.
      ReadRow(static_cast<int>(i), record.shown);
      // The row's id must be the name of the layer in the same place, or the pairing does not hold
      // and the page does not count as recorded.
      if (record.shown.id != record.name) return;
      records_.push_back(std::move(record));
    }
    recorded_ = true;
    // The texts as displayed serve to detect an edit of the fields. The share is kept beside its
    // text in full precision, so that an untouched share can be written back without the field's
    // rounding.
    shownName_ = nameField_->text();
    shownShare_ = shareField_->text();
    recordedShare_ = share_;
  } catch (const merulin::ModelError&) {
    records_.clear();
    Log(3, "CWallstructureLayerDlg::RecordSource - a layer cannot be read; its unshown values are not kept");
  }
}

// The record belonging to a row's id, or null. An empty id marks a new row and never matches.
// Where two records share a name, the first one is given.
const CWallstructureLayerDlg::LayerRecord* CWallstructureLayerDlg::RecordOf(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const LayerRecord& record : records_)
    if (record.name == id) return &record;
  return nullptr;
}

// Compares position by position, so a moved row counts as a change just like an added or deleted
// one. The main flag is not part of the comparison.
bool CWallstructureLayerDlg::RowsUnchanged(const std::vector<RowValues>& rows) const {
  if (!recorded_ || rows.size() != records_.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id != records_[i].name || !rows[i].SameShown(records_[i].shown)) return false;
  return true;
}

// Tells whether storing would change nothing. Anything that cannot be confirmed, such as a page
// without records or an unreadable row, counts as changed. The rows are read into a local list, so
// rows already set aside by Prepare are not used up.
bool CWallstructureLayerDlg::IsUnchanged() {
  if (!recorded_ || nameField_->text() != shownName_ || shareField_->text() != shownShare_) return false;
  std::vector<RowValues> rows;
  return PrepareRows(rows) && RowsUnchanged(rows);
}

void CWallstructureLayerDlg::OnInitDialog() {
  CPageDialog::OnInitDialog();
  Create();
}

void CWallstructureLayerDlg::showEvent(QShowEvent* event) {
  CPageDialog::showEvent(event);
  // Switching tabs recalculates the host with the page now shown.
  if (host_) host_->OnLayersChanged(true);
}

// Makes the columns from kColumns in order. A column that cannot be fetched after adding is
// skipped for the finer settings, and the loop goes on with the next.
void CWallstructureLayerDlg::AddColumns() {
  _DTabuloClient list(List());
  for (int c = 0; c < kColumnCount; ++c) {
    const ColumnSpec& spec = kColumns[c];
    const QString title = spec.title != 0 ? LoadString(spec.title) : QString::fromStdString(unit_.ColumnTitle());
    const long width = merulin::ColumnWidth(this, title, spec.width);
    com::ComPtr<IDispatch> added;
    list.AddColumn(com::Bstr(title.toStdString()), width, spec.dataType, static_cast<ColumnType>(spec.columnType),
                   added.GetAddressOf());
    com::ComPtr<ITabuColumn> column;
    if (!added || added.As(column) != S_OK) continue;
    // The decimals of the thickness depend on the unit chosen, so they come from the unit and not
    // from the table.
    const int decimals = c == kThickness ? unit_.Decimals() : spec.decimals;
    if (decimals >= 0) column->put_DecimalPlace(decimals);
    if (spec.range) {
      // The limits are handed over in the type of the column's data: whole numbers for an integer
      // column, doubles otherwise.
      if (spec.dataType == DataType_I4) {
        column->put_MinValue(com::Variant(static_cast<LONG>(spec.minimum)));
        column->put_MaxValue(com::Variant(static_cast<LONG>(spec.maximum)));
      } else {
        column->put_MinValue(com::Variant(spec.minimum));
        column->put_MaxValue(com::Variant(spec.maximum));
      }
    }
    if (spec.minListWidth > 0) column->put_MinListWidth(spec.minListWidth);
  }
}

// Null while there is no list control. The methods below test for that before they wrap it in a
// client.
IDispatch* CWallstructureLayerDlg::List() const { return list_->dispatch(); }

CPatternEdit* CWallstructureLayerDlg::Field(int id) const { return findChild<CPatternEdit*>(QString::number(id)); }

// Returns a counted reference that the caller must release; the page's methods adopt it with
// Attach. It is null when there is no list or no such row.
IDispatch* CWallstructureLayerDlg::RowAt(long row) const {
  IDispatch* found = nullptr;
  if (List()) _DTabuloClient(List()).GetRow(row, &found);
  return found;
}

// The single way to report a change of the layers. A page without a host simply stays silent.
void CWallstructureLayerDlg::Tell() {
  if (host_) host_->OnLayersChanged(true);
}

// Reads the materials the user has hidden. The old names are replaced only when the profile
// delivers a list, so a failed read keeps what was known.
void CWallstructureLayerDlg::ReadHiddenNames() {
  const CRegAccess profile("Halvemark", QCoreApplication::applicationName().toStdString());
  std::vector<std::string> hidden;
  if (profile.GetProfileStringArray("ConfigManager", "MaterialList", hidden)) hidden_ = std::move(hidden);
}

// The flag keeps the column profile from being written twice by this method, and without a control
// there is nothing to write.
void CWallstructureLayerDlg::StoreProfileOnce() {
  if (profileStored_ || !list_->hasControl()) return;
  profileStored_ = true;
  _DTabuloClient(List()).StoreProfile(com::Bstr(kProfileSection));
}

// ---- filling

bool CWallstructureLayerDlg::FillLayerList(IUnknown* source, const std::vector<long>* only) {
  if (!List()) return TRUE;
  // The chosen indexes are searched by bisection, so the list passed in must be sorted in
  // ascending order. A null pointer means that all layers are taken.
  const auto skipped = [only](LONG i) {
    return only && !std::binary_search(only->begin(), only->end(), static_cast<long>(i));
  };
  _DTabuloClient list(List());
  // The old rows go first, and storable_ starts afresh: whether the page may be stored depends
  // only on how this fill ends.
  list.DeleteAll();
  storable_ = true;
  com::ComPtr<IUnknown> from(source);
  com::ComPtr<IZelMaterialLayerCollection> model;
  com::ComPtr<IZelWallLayerCollection> catalogue;
  try {
    // The source is asked for the model interface first and for the catalogue interface second.
    // The two branches differ in units and in what serves as row id.
    if (from && from.As(model) == S_OK) {
      com::Variant count;
      Check(model->get_Count(&count));
      const LONG n = Whole(count);
      for (LONG i = 0; i < n; ++i) {
        if (skipped(i)) continue;
        com::ComPtr<IZelMaterialLayer> layer;
        Check(model->GetAt(com::Variant(i), &layer));
        com::ComPtr<IZelMaterial> material;
        Check(layer->get_Material(&material));
        if (!layer || !material) throw merulin::ModelError(E_POINTER);
        com::ComPtr<IDispatch> added;
        list.AddRow(Missing(), Missing(), added.GetAddressOf());
        com::ComPtr<ITabuRow> row = AsRow(added.get());
        // The model layer's global id becomes the row's id. Catalogue rows carry the layer's name
        // in the same place.
        Check(row->put_RowId(com::Bstr(BstrOf(layer.get(), &IZelMaterialLayer::get_GlobalId))));
        const int displayType = Whole(VariantOf(material.get(), &IZelMaterial::get_DisplayType));
        std::string type = BstrOf(material.get(), &IZelMaterial::get_Type);
        // A material without a type still needs a group in the required column, so the text of its
        // hatch stands in.
        if (type.empty()) type = GetDisplayTypeText(displayType).toStdString();
        const double thickness = Real(VariantOf(layer.get(), &IZelMaterialLayer::get_Thickness));
        const double mue1 = Real(VariantOf(material.get(), &IZelMaterial::get_LowerMoistureResistenceValue));
        Put(row.get(), kGroup, com::Variant(type));
        Put(row.get(), kMaterial, com::Variant(BstrOf(material.get(), &IZelMaterial::get_Name)));
        // The model keeps thicknesses in metres, the catalogue in centimetres; each branch
        // converts to the page's unit.
        Put(row.get(), kThickness, com::Variant(unit_.FromMetres(thickness)));
        Put(row.get(), kLambda, VariantOf(material.get(), &IZelMaterial::get_ThermalConductivityCoefficient));
        // The columns for µ and ρ show whole numbers, so the values are rounded before they go
        // into the cells.
        Put(row.get(), kMue1, com::Variant(static_cast<LONG>(merulin::RoundedWhole(mue1))));
        Put(row.get(), kMue2,
            com::Variant(static_cast<LONG>(merulin::RoundedWhole(
                Real(VariantOf(material.get(), &IZelMaterial::get_UpperMoistureResistenceValue))))));
        Put(row.get(), kDensity,
            com::Variant(static_cast<LONG>(
                merulin::RoundedWhole(Real(VariantOf(material.get(), &IZelMaterial::get_MassDensity))))));
        // Works on the unrounded µ1 and the thickness in metres, not on the cell values written
        // just above.
        Put(row.get(), kSd,
            com::Variant(merulin::ShownSd(Real(VariantOf(material.get(), &IZelMaterial::get_Sd)), mue1, thickness)));
        Put(row.get(), kHatch, com::Variant(GetDisplayTypeText(displayType).toStdString()));
        Put(row.get(), kTexture, com::Variant(BstrOf(material.get(), &IZelMaterial::get_Texture)));
        com::Variant main(Flag(VariantOf(layer.get(), &IZelMaterialLayer::get_Main)));
        Put(row.get(), kMain, main);
      }
    } else if (from && from.As(catalogue) == S_OK) {
      com::Variant count;
      Check(catalogue->get_Count(&count));
      const LONG n = Whole(count);
      for (LONG i = 0; i < n; ++i) {
        if (skipped(i)) continue;
        com::ComPtr<IZelWallLayer> layer;
        Check(catalogue->GetAt(com::Variant(i), &layer));
        if (!layer) throw merulin::ModelError(E_POINTER);
        com::ComPtr<IDispatch> added;
        list.AddRow(Missing(), Missing(), added.GetAddressOf());
        com::ComPtr<ITabuRow> row = AsRow(added.get());
        Check(row->put_RowId(com::Bstr(BstrOf(layer.get(), &IZelWallLayer::get_Name))));
        double mue = Real(VariantOf(layer.get(), &IZelWallLayer::get_Mue));
        double mue2 = Real(VariantOf(layer.get(), &IZelWallLayer::get_Mue2));
        double ro = Real(VariantOf(layer.get(), &IZelWallLayer::get_Ro));
        double lambda = Real(VariantOf(layer.get(), &IZelWallLayer::get_Lambda));
        double sd = Real(VariantOf(layer.get(), &IZelWallLayer::get_Sd));
        int displayType = Whole(VariantOf(layer.get(), &IZelWallLayer::get_DisplayType));
        std::string type = BstrOf(layer.get(), &IZelWallLayer::get_Type);
        if (type.empty()) type = GetDisplayTypeText(displayType).toStdString();
        const std::string name = BstrOf(layer.get(), &IZelWallLayer::get_Material);
        // Exact zeros are meant: a layer with no λ, µ or ρ at all gives only a material name, and
        // the values are looked up. A single value other than 0 makes the layer's own values
        // count.
        if (mue2 == 0.0 && mue == 0.0 && ro == 0.0 && lambda == 0.0) {
          // The layer stands for the catalogue material of its name.
          try {
            // A failing lookup is caught right here, so the row is still shown with the layer's
            // own values and the fill goes on. The outer handler would end it and bar the page
            // from storing.
            com::ComPtr<IZelWallMaterial> material = FindMaterial(Materials().get(), name);
            if (material) {
              lambda = Real(VariantOf(material.get(), &IZelWallMaterial::get_Lambda));
              mue = Real(VariantOf(material.get(), &IZelWallMaterial::get_Mue));
              mue2 = Real(VariantOf(material.get(), &IZelWallMaterial::get_Mue2));
              ro = Real(VariantOf(material.get(), &IZelWallMaterial::get_Ro));
              sd = Real(VariantOf(material.get(), &IZelWallMaterial::get_Sd));
              // Only the physical values and the hatch come from the material. Group, texture and
              // thickness remain those of the layer.
              displayType = Whole(VariantOf(material.get(), &IZelWallMaterial::get_DisplayType));
            }
          } catch (const merulin::ModelError&) {
            Log(3, "CWallStructureDlg::AddRow - material in materiallist not found");
          }
        }
        const double thickness = Real(VariantOf(layer.get(), &IZelWallLayer::get_Thickness));
        Put(row.get(), kGroup, com::Variant(type));
        Put(row.get(), kMaterial, com::Variant(name));
        Put(row.get(), kThickness, com::Variant(unit_.FromCentimetres(thickness)));
        Put(row.get(), kLambda, com::Variant(lambda));
        Put(row.get(), kMue1, com::Variant(static_cast<LONG>(merulin::RoundedWhole(mue))));
        Put(row.get(), kMue2, com::Variant(static_cast<LONG>(merulin::RoundedWhole(mue2))));
        Put(row.get(), kDensity, com::Variant(static_cast<LONG>(merulin::RoundedWhole(ro))));
        // An Sd of 0 means it is to be derived as µ · d. The thickness is still in centimetres
        // here, hence the factor 0.01: 20 cm with µ 5 gives 20 · 5 · 0.01 = 1 m.
        Put(row.get(), kSd, com::Variant(sd == 0.0 ? thickness * mue * 0.01 : sd));
        Put(row.get(), kHatch, com::Variant(GetDisplayTypeText(displayType).toStdString()));
        Put(row.get(), kTexture, com::Variant(BstrOf(layer.get(), &IZelWallLayer::get_Texture)));
      }
    } else {
      Log(4, "CWallstructureLayerDlg::FillLayerList - unknown interface");
    }
  } catch (const merulin::ModelError&) {
    // Only part of the source's layers are shown: storing this page would
    // lose the others, so it refuses to store.
    storable_ = false;
    Log(3, "CWallstructureLayerDlg::FillLayerList - unexpected error, the page is not stored");
  }
  LONG rows = 0;
  list.get_RowCount(&rows);
  BOOL selected = FALSE;
  if (rows > 0) list.SetSelectedRow(0, &selected);
  return TRUE;
}

// Appends the mirrored page's rows to this list, which Create has just made and is therefore
// empty. The return value is TRUE even after an error; what tells is storable_, which then keeps
// the incomplete copy from being stored.
bool CWallstructureLayerDlg::CopyFromMirror(CWallstructureLayerDlg* mirror) {
  if (!List() || !mirror || !mirror->List()) return TRUE;
  _DTabuloClient list(List()), other(mirror->List());
  try {
    LONG rows = 0, columns = 0;
    other.get_RowCount(&rows);
    other.get_ColumnCount(&columns);
    for (LONG r = 0; r < rows; ++r) {
      com::ComPtr<IDispatch> from;
      from.Attach(mirror->RowAt(r));
      com::ComPtr<ITabuRow> source = AsRow(from.get());
      com::ComPtr<IDispatch> added;
      list.AddRow(Missing(), Missing(), added.GetAddressOf());
      com::ComPtr<ITabuRow> row = AsRow(added.get());
      BSTR id = nullptr;
      Check(source->get_RowId(&id));
      com::Bstr owned;
      owned.Attach(id);
      // The ids go along with the cells, so a copied row still names the layer it stands for.
      Check(row->put_RowId(owned.get()));
      // Cells are copied as they are, including the thickness. That works because the constructor
      // took over the mirrored page's unit.
      for (LONG c = 0; c < columns; ++c) Put(row.get(), c, Get(source.get(), c));
    }
  } catch (const merulin::ModelError&) {
    storable_ = false;
    Log(3, "CWallstructureLayerDlg::CopyFromMirror - unexpected error, the page is not stored");
  }
  // Every appended row scrolled the list to itself while the page was still
  // small: like the other fills, the copy opens at its first row.
  LONG rows = 0;
  list.get_RowCount(&rows);
  BOOL selected = FALSE;
  if (rows > 0) list.SetSelectedRow(0, &selected);
  return TRUE;
}

// Fills the combo lists of the group and hatch columns. It runs again after the material dialog,
// because groups may have been added or hidden there.
bool CWallstructureLayerDlg::FillTypeList() {
  if (!List()) return TRUE;
  try {
    com::ComPtr<IZelWallMaterialCollection> materials = Materials();
    com::Variant count;
    Check(materials->get_Count(&count));
    const LONG n = Whole(count);
    std::vector<std::string> types;
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallMaterial> material;
      Check(materials->GetAt(com::Variant(i), &material));
      // One entry per material, so a group appears here as often as it has materials. The
      // collected types go to GroupOptions together with the hidden names.
      if (material) types.push_back(BstrOf(material.get(), &IZelWallMaterial::get_Type));
    }
    _DTabuloClient list(List());
    com::ComPtr<IDispatch> column;
    list.GetColumn(kGroup, column.GetAddressOf());
    com::ComPtr<ITabuColumn> groups;
    if (!column || column.As(groups) != S_OK) throw merulin::ModelError(E_FAIL);
    Check(groups->put_ComboList(TextArray(merulin::GroupOptions(types, hidden_))));
    std::vector<std::string> hatches;
    // The options are the texts of the display types 0 to 13. ReadRow later turns the chosen text
    // back into its number.
    for (int i = 0; i < 14; ++i) hatches.push_back(GetDisplayTypeText(i).toStdString());
    com::ComPtr<IDispatch> column9;
    list.GetColumn(kHatch, column9.GetAddressOf());
    com::ComPtr<ITabuColumn> hatch;
    if (!column9 || column9.As(hatch) != S_OK) throw merulin::ModelError(E_FAIL);
    Check(hatch->put_ComboList(TextArray(hatches)));
  } catch (const merulin::ModelError&) {
    Log(3, "CWallStructureDlg::FillTypeList - get groups from materiallist");
  }
  return TRUE;
}

bool CWallstructureLayerDlg::FillTextureList() {
  if (!List()) return TRUE;
  try {
    const auto& provide = merulin::LayerEnvironment().textures;
    const zel::CSortStringArray* textures = provide ? provide() : nullptr;
    if (!textures) throw merulin::ModelError(E_POINTER);
    // The empty first option lets the user take a texture away again.
    std::vector<std::string> texts{""};
    // The first 14 entries of the provided list are not offered as textures. With 14 entries or
    // fewer only the empty option is left.
    for (long k = 14; k < textures->GetSize(); ++k) texts.push_back(textures->GetTextAt(k));
    com::ComPtr<IDispatch> column;
    _DTabuloClient(List()).GetColumn(kTexture, column.GetAddressOf());
    com::ComPtr<ITabuColumn> texture;
    if (!column || column.As(texture) != S_OK) throw merulin::ModelError(E_FAIL);
    Check(texture->put_ComboList(TextArray(texts)));
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::FillTextureList - unexpected error");
  }
  return TRUE;
}

// ---- editing

void CWallstructureLayerDlg::OnItemEditBeginListmaterials(long row, long column, const VARIANT&, BOOL*) {
  // The material options depend on the group in the same row, so they are built anew each time
  // such a cell is opened. The other columns keep the lists they were given at the start.
  if (column != kMaterial) return;
  // Going through the whole catalogue can take a moment. ModelErrors are caught below, so the call
  // that restores the cursor is reached after such a failure too.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    com::ComPtr<IDispatch> at;
    at.Attach(RowAt(row));
    const std::string group = Text(Get(AsRow(at.get()).get(), kGroup));
    // Cleared before filling, since OnItemEditEndListmaterials later looks up the chosen text in
    // exactly these options.
    options_->RemoveAll();
    com::ComPtr<IZelWallMaterialCollection> materials = Materials();
    com::Variant count;
    Check(materials->get_Count(&count));
    const LONG n = Whole(count);
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallMaterial> material;
      Check(materials->GetAt(com::Variant(i), &material));
      // Only materials whose type equals the row's group are offered. A row with an empty group
      // sees just the materials without a type.
      if (!material || BstrOf(material.get(), &IZelWallMaterial::get_Type) != group) continue;
      const std::string name = BstrOf(material.get(), &IZelWallMaterial::get_Name);
      // The list holds bare names; older lists hold a numbered material's
      // row text ("Number Name"): both hide it.
      const std::string rowText =
          merulin::MaterialText(BstrOf(material.get(), &IZelWallMaterial::get_Number), name);
      if (std::find(hidden_.begin(), hidden_.end(), name) != hidden_.end() ||
          std::find(hidden_.begin(), hidden_.end(), rowText) != hidden_.end())
        continue;
      const QString text = QString::asprintf("%s [%.3f W/mK, %.0f kg/m³]", name.c_str(),
                                             Real(VariantOf(material.get(), &IZelWallMaterial::get_Lambda)),
                                             Real(VariantOf(material.get(), &IZelWallMaterial::get_Ro)));
      // The visible text carries the values and the key the bare name. A material "Beton" with λ
      // 2.1 and ρ 2400 is shown as "Beton [2.100 W/mK, 2400 kg/m³]" and found again under the key
      // "Beton".
      options_->AddTextKey(text.toStdString(), name);
    }
    options_->Sort(true, true);
    std::vector<std::string> texts;
    for (long i = 0; i < options_->GetSize(); ++i) texts.push_back(options_->GetTextAt(i));
    com::ComPtr<IDispatch> added;
    _DTabuloClient(List()).GetColumn(kMaterial, added.GetAddressOf());
    com::ComPtr<ITabuColumn> materialColumn;
    if (!added || added.As(materialColumn) != S_OK) throw merulin::ModelError(E_FAIL);
    Check(materialColumn->put_ComboList(TextArray(texts)));
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::OnItemEditBeginListmaterials - unexpected error");
  }
  QApplication::restoreOverrideCursor();
}

// Copies a catalogue material's group, values and hatch into a row. The name and the thickness are
// left alone, so the caller writes the name itself, and also tells the host. An object that is no
// catalogue material throws before any cell is changed.
void CWallstructureLayerDlg::SetMaterialValues(IDispatch* at, IDispatch* found, bool clearTexture) {
  com::ComPtr<ITabuRow> row = AsRow(at);
  com::ComPtr<IZelWallMaterial> material;
  Check(com::ComPtr<IDispatch>(found).As(material));
  Put(row.get(), kGroup, com::Variant(BstrOf(material.get(), &IZelWallMaterial::get_Type)));
  Put(row.get(), kLambda, VariantOf(material.get(), &IZelWallMaterial::get_Lambda));
  Put(row.get(), kMue1, VariantOf(material.get(), &IZelWallMaterial::get_Mue));
  Put(row.get(), kMue2, VariantOf(material.get(), &IZelWallMaterial::get_Mue2));
  Put(row.get(), kDensity, VariantOf(material.get(), &IZelWallMaterial::get_Ro));
  Put(row.get(), kSd, VariantOf(material.get(), &IZelWallMaterial::get_Sd));
  // An existing row loses the texture of its former material. AddMaterial passes false for a row
  // it has just appended.
  if (clearTexture) Put(row.get(), kTexture, com::Variant(""));
  Put(row.get(), kHatch,
      com::Variant(
          GetDisplayTypeText(Whole(VariantOf(material.get(), &IZelWallMaterial::get_DisplayType))).toStdString()));
}

// Decides what becomes of a value typed or chosen in the list. Setting *result to TRUE marks that
// the page has dealt with the cell itself, either by writing it or by keeping the old value. The
// material, the main flag and the Sd have paths of their own; the other columns are checked and
// then written.
void CWallstructureLayerDlg::OnItemEditEndListmaterials(long row, long column, const VARIANT& value, BOOL* result) {
  com::ComPtr<IDispatch> at;
  at.Attach(RowAt(row));
  if (!at) return;
  com::ComPtr<ITabuRow> cells;
  try {
    cells = AsRow(at.get());
  } catch (const merulin::ModelError&) {
    return;
  }
  if (column == kMaterial) {
    const com::Variant current = Get(cells.get(), kMaterial);
    // Leaving the cell without a change must not reset values the user typed over those of the
    // material.
    if (SameValue(value, current)) return;
    try {
      std::string name = Text(value);
      // A choice from the list is the option's text: its key is the plain
      // catalogue name. A typed text stays as typed.
      if (options_->Find(name, true) >= 0) name = options_->GetKeyOf(name);
      // The chosen option differs from the cell's text even when it is the same material: "Beton
      // [2.100 W/mK, 2400 kg/m³]" against "Beton". Only after the key is looked up does the
      // comparison show that nothing changed.
      if (name == Text(current)) {
        // The same material again: the cell keeps its plain name.
        if (result) *result = TRUE;
        return;
      }
      // A name the catalogue does not know gives null. The row then keeps its values and only
      // takes the new name, which allows materials typed freely.
      com::ComPtr<IZelWallMaterial> material = FindMaterial(Materials().get(), name);
      if (material) SetMaterialValues(at.get(), material.get(), true);
      Put(cells.get(), kMaterial, com::Variant(name));
      if (result) *result = TRUE;
    } catch (const merulin::ModelError&) {
      Log(3, "CWallStructureDlg::OnItemEditEndListmaterials - material in materiallist not found");
    }
    Tell();
    return;
  }
  try {
    if (column == kMain) {
      // One row at most is the main layer: setting the flag clears it in the other rows. The
      // edited cell is left to the list, so *result stays as it came.
      if (Flag(value)) {
        LONG rows = 0;
        _DTabuloClient(List()).get_RowCount(&rows);
        for (LONG r = 0; r < rows; ++r) {
          if (r == row) continue;
          com::ComPtr<IDispatch> other;
          other.Attach(RowAt(r));
          Put(AsRow(other.get()).get(), kMain, com::Variant(false));
        }
      }
      // The other pages belong to the same element, so the host is asked as well, with this page
      // named as the one the edit came from.
      if (host_) host_->ClearMainLayers(this);
      Tell();
      return;
    }
    // No layer has a thickness of 0 or below nor a material value the
    // material master data would refuse: the cell keeps its value.
    std::string refused;
    // Written as a negated comparison so that a NaN is refused too, which a test for "at most 0"
    // would let through.
    if (column == kThickness && !(Real(value) > 0)) refused = merulin::RefusedThicknessText();
    // Pairs each checked column with its rule. The loop picks out the one being edited, and a
    // column not listed here passes without a check.
    const std::pair<int, merulin::MaterialValue> checked[] = {{kLambda, merulin::MaterialValue::Lambda},
                                                              {kMue1, merulin::MaterialValue::Mue1},
                                                              {kMue2, merulin::MaterialValue::Mue2},
                                                              {kDensity, merulin::MaterialValue::Density}};
    for (const auto& [checkedColumn, which] : checked)
      if (column == checkedColumn) {
        // A cleared cell is judged as 0, so whether it may be empty is up to the rule for 0.
        const std::string rule = merulin::MaterialValueRule(which, value.vt == VT_EMPTY ? 0.0 : Real(value));
        if (!rule.empty()) refused = merulin::RefusedValueText(rule);
      }
    // After the message the cell keeps its old value. The host is not told, because nothing has
    // changed.
    if (!refused.empty()) {
      WarningBox(QString::fromStdString(refused));
      if (result) *result = TRUE;
      return;
    }
    if (column == kSd) {
      // A typed sd is the layer's µ (sd / d for both values), so the Glaser
      // check, which takes µ · d, uses it; the cell then shows that sd.
      const double sd = value.vt == VT_EMPTY ? 0.0 : Real(value);
      const double d = unit_.ToMetres(Real(Get(cells.get(), kThickness)));
      // The old µ values are read before they are overwritten, so that it can be seen afterwards
      // whether a recalculation is needed.
      const double mue1 = Real(Get(cells.get(), kMue1));
      const double mue2 = Real(Get(cells.get(), kMue2));
      if (result) *result = TRUE;
      // Judged before anything is written: a refused Sd leaves both µ values and the old Sd in
      // place.
      if (const std::string rule = merulin::TypedSdRule(sd, d); !rule.empty()) {
        WarningBox(QString::fromStdString(merulin::RefusedValueText(rule)));
        return;
      }
      // µ is a whole number, so the Sd shown is recomputed from it and may differ from what was
      // typed: with d = 0.24 m and µ = 4 the cell shows 0.96 m.
      const long mue = merulin::MueOfTypedSd(sd, d);
      Put(cells.get(), kMue1, com::Variant(static_cast<LONG>(mue)));
      Put(cells.get(), kMue2, com::Variant(static_cast<LONG>(mue)));
      Put(cells.get(), kSd, com::Variant(static_cast<double>(mue) * d));
      // The host is told only when a µ value really changed. An Sd that leads back to the same µ
      // leaves the layer as it was.
      if (mue1 != static_cast<double>(mue) || mue2 != static_cast<double>(mue)) Tell();
      return;
    }
    // Compared before writing, because afterwards the cell would hold the new value and always
    // look unchanged.
    const bool changed = !SameValue(value, Get(cells.get(), column));
    if (changed) Put(cells.get(), column, com::Variant(value));
    // The Sd follows from µ1 and the thickness, both read back from cells, so the edited one must
    // have been written already. With µ1 = 5 and 0.2 m it becomes 1 m. Without a positive µ1 the
    // Sd present is kept.
    if (column == kThickness || column == kMue1) {
      const double d = unit_.ToMetres(Real(Get(cells.get(), kThickness)));
      const double mue = Real(Get(cells.get(), kMue1));
      if (mue > 0) Put(cells.get(), kSd, com::Variant(mue * d));
    }
    // Told last, so that a host that reads the page at once finds the new Sd as well.
    if (changed) Tell();
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::OnItemEditEndListmaterials - unexpected error");
  }
}

// The list has already carried out the deletion, move or copy by the time this is called, so only
// the host needs to hear of it.
void CWallstructureLayerDlg::OnEntryChanged(long, BOOL*) { Tell(); }

// Takes over the typed name and rebuilds the tab caption from the name and the total thickness.
// CalcUValue calls it as well, so the total in the caption follows changes of the rows and not
// only of the name.
void CWallstructureLayerDlg::OnChangeName() {
  name_ = nameField_->text();
  try {
    double total = 0.0;
    LONG rows = 0;
    if (List()) _DTabuloClient(List()).get_RowCount(&rows);
    for (LONG r = 0; r < rows; ++r) {
      com::ComPtr<IDispatch> at;
      at.Attach(RowAt(r));
      // Added up in the page's own unit, which Caption belongs to. An empty cell counts as 0, and
      // an unreadable row leaves the old caption standing.
      total += Real(Get(AsRow(at.get()).get(), kThickness));
    }
    const QString caption = QString::fromStdString(unit_.Caption(name_.toStdString(), total));
    // The page may sit several widgets deep inside its tab control, so the parents are climbed
    // until the first one is met. Without any the caption is simply not shown.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (auto* tabs = dynamic_cast<CXTabCtrl*>(w)) {
        tabs->SetTabText(this, caption);
        break;
      }
    if (editable_ && List()) {
      _DTabuloClient list(List());
      list.put_ButtonBar(FALSE);
      list.put_ButtonBar(TRUE);
    }
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::OnChangeName - unexpected error");
  }
}

void CWallstructureLayerDlg::OnChangeLayerPart() {
  // The field's percent is brought to a fraction before comparing: 30 becomes 0.3. share_ itself
  // is not changed here; GetLayerPart takes over the field's value when it is asked for.
  if (!physics::CCalc6946::isEqual(shareField_->GetDouble() * 0.01, share_)) Tell();
}

// Sets the share in the page and the field together and adjusts which fields are visible. It does
// not tell the host; OnPercentButton does that after calling it.
void CWallstructureLayerDlg::SetLayerPart(double share) {
  share_ = share;
  shareField_->SetDouble(share * 100.0);
  // A main layer that makes up the whole wall needs neither a share nor a U-value of its own, so
  // those fields are hidden and the R-value stays. Rounding first keeps a small arithmetic error
  // in the share from deciding this.
  const bool whole = mainLayer_ && zel::CMathUtility::RoundValue(static_cast<float>(share * 100.0)) == 100.0f;
  for (QWidget* w : std::initializer_list<QWidget*>{uLabel_, uUnit_, uField_, shareField_, shareLabel_})
    w->setVisible(!whole);
}

// Reads the field and also updates share_, so 12.5 in the field gives 0.125 in both places.
// Storing calls this first to have the current share.
double CWallstructureLayerDlg::GetLayerPart() {
  share_ = shareField_->GetDouble() * 0.01;
  return share_;
}

// Clears the flag in all rows of this page without calling Tell; informing the host is left to the
// caller.
void CWallstructureLayerDlg::ClearMainLayer() {
  if (!List()) return;
  LONG rows = 0;
  _DTabuloClient(List()).get_RowCount(&rows);
  for (LONG r = 0; r < rows; ++r) {
    com::ComPtr<IDispatch> at;
    at.Attach(RowAt(r));
    if (at) AsRow(at.get())->put_Value(kMain, com::Variant(false));
  }
}

// Puts a catalogue material into the list. With replaceRow_ set, as during a double click, that
// row takes the material; otherwise a new row is added at the end.
bool CWallstructureLayerDlg::AddMaterial(const QString& name) {
  if (!List()) return TRUE;
  _DTabuloClient list(List());
  // The row number is checked against the current count. A number beyond the rows falls through to
  // appending.
  if (replaceRow_ >= 0 && replaceRow_ < GetLayerCount()) {
    // The row the material was chosen for keeps its place and thickness
    // and takes the material's group, name and values.
    com::ComPtr<IDispatch> at;
    at.Attach(RowAt(replaceRow_));
    try {
      com::ComPtr<IZelWallMaterial> material = FindMaterial(Materials().get(), name.toStdString());
      if (material && at) {
        // The name is written after the values, because SetMaterialValues leaves it alone.
        SetMaterialValues(at.get(), material.get(), true);
        com::ComPtr<ITabuRow> row = AsRow(at.get());
        Put(row.get(), kMaterial, com::Variant(name.toStdString()));
        // A material without an Sd of its own has µ1 × d, as typing µ1 gives.
        const double mue = Real(Get(row.get(), kMue1));
        const double d = unit_.ToMetres(Real(Get(row.get(), kThickness)));
        // Example: µ1 = 10 and a thickness of 0.1 m give an Sd of 1 m. A material with an Sd of
        // its own keeps that one.
        if (Real(Get(row.get(), kSd)) == 0 && mue > 0) Put(row.get(), kSd, com::Variant(mue * d));
      }
    } catch (const merulin::ModelError&) {
      Log(3, "CWallStructureDlg::AddMaterial - material in materiallist not found");
    }
    Tell();
    BOOL selected = FALSE;
    list.SetSelectedRow(replaceRow_, &selected);
    return TRUE;
  }
  com::ComPtr<IDispatch> added;
  list.AddRow(Missing(), Missing(), added.GetAddressOf());
  try {
    com::ComPtr<IZelWallMaterial> material = FindMaterial(Materials().get(), name.toStdString());
    if (material && added) {
      // The new row has no former material, so there is no old texture to clear. Its thickness is
      // not set here either, as a catalogue material has none to give.
      SetMaterialValues(added.get(), material.get(), false);
      Put(AsRow(added.get()).get(), kMaterial, com::Variant(name.toStdString()));
    }
  } catch (const merulin::ModelError&) {
    Log(3, "CWallStructureDlg::AddMaterial - material in materiallist not found");
  }
  Tell();
  LONG rows = 0;
  list.get_RowCount(&rows);
  BOOL selected = FALSE;
  // The new row is the last one; selecting it shows the user where to type the thickness.
  list.SetSelectedRow(rows - 1, &selected);
  return TRUE;
}

// Lets the assistant dialog work out name and share. Nothing is taken over unless the dialog was
// accepted.
void CWallstructureLayerDlg::OnPercentButton() {
  CPercentageAssistantDlg dlg(name_, this);
  if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
  nameField_->setText(dlg.GetLayerName());
  // The share is compared with a tolerance, so accepting the dialog without changing it does not
  // set off a recalculation.
  if (!physics::CCalc6946::isEqual(dlg.m_dShare, share_)) {
    SetLayerPart(dlg.m_dShare);
    Tell();
  }
  // Setting the field's text by code does not fire textEdited, so the caption has to be refreshed
  // by hand.
  OnChangeName();
}

// ---- storing

bool CWallstructureLayerDlg::ReadRow(int r, RowValues& v) {
  // Reads one row into plain values for storing, copying and checking. An unreadable cell or a
  // missing row throws, so callers that need all rows can stop at the first failure.
  com::ComPtr<IDispatch> at;
  at.Attach(RowAt(r));
  com::ComPtr<ITabuRow> row = AsRow(at.get());
  BSTR id = nullptr;
  Check(row->get_RowId(&id));
  com::Bstr ownedId;
  ownedId.Attach(id);
  v.id = ownedId.str();
  v.group = Text(Get(row.get(), kGroup));
  v.material = Text(Get(row.get(), kMaterial));
  // Still in the page's unit. Each user of the values converts it: to metres for the model and the
  // clipboard, to centimetres for the catalogue.
  v.thickness = Real(Get(row.get(), kThickness));
  v.lambda = Real(Get(row.get(), kLambda));
  v.mue1 = Real(Get(row.get(), kMue1));
  v.mue2 = Real(Get(row.get(), kMue2));
  v.density = Real(Get(row.get(), kDensity));
  v.sd = Real(Get(row.get(), kSd));
  // The cell holds the hatch as text, and the stored value is its number.
  v.displayType = GetDisplayTypeIndex(QString::fromStdString(Text(Get(row.get(), kHatch))));
  v.texture = Text(Get(row.get(), kTexture));
  v.main = Flag(Get(row.get(), kMain));
  return true;
}

// Reads all rows or none: after a failure the list is empty and the result false. A page without
// rows is no failure and gives true with an empty list, which stores as "no layers".
bool CWallstructureLayerDlg::PrepareRows(std::vector<RowValues>& rows) {
  rows.clear();
  // Set to false when a fill broke off partway. Storing such a page would delete the layers it
  // never showed.
  if (!storable_) {
    Log(3, "CWallstructureLayerDlg::Prepare - the page holds only part of its layers and is not stored");
    return false;
  }
  try {
    const int n = GetLayerCount();
    rows.resize(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) ReadRow(r, rows[static_cast<std::size_t>(r)]);
    return true;
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::Prepare - a row cannot be read, the page is not stored");
    rows.clear();
    return false;
  }
}

// Reads the rows ahead of storing and sets them aside, so a caller can find out that a page is
// unreadable before it changes any target. Edits made after this call are not in the rows set
// aside.
bool CWallstructureLayerDlg::Prepare() {
  prepared_ = PrepareRows(preparedRows_);
  return prepared_;
}

// Gives the rows to store: those set aside by Prepare if there are any, otherwise freshly read
// ones.
bool CWallstructureLayerDlg::TakeRows(std::vector<RowValues>& rows) {
  const bool wasPrepared = prepared_;
  // Prepared rows serve for one store only. Without the reset a later store would go on with an
  // old state or with the emptied list.
  prepared_ = false;
  if (!wasPrepared) return PrepareRows(rows);
  rows.swap(preparedRows_);
  preparedRows_.clear();
  return true;
}

// Replaces all layers of a model by new ones made from the rows. The collection is only used for
// listing; creating and deleting go through the owner, which is a layer set or a sublayer
// depending on isSet. Any failure throws to the caller.
void CWallstructureLayerDlg::WriteModelLayers(IUnknown* collection, IUnknown* owner,
                                              const std::vector<RowValues>& rows, bool isSet) {
  com::ComPtr<IZelMaterialLayerCollection> layers;
  Check(com::ComPtr<IUnknown>(collection).As(layers));
  com::ComPtr<IZelMaterialLayerSet> set;
  com::ComPtr<IZelMaterialSublayer> sublayer;
  if (isSet)
    Check(com::ComPtr<IUnknown>(owner).As(set));
  else
    Check(com::ComPtr<IUnknown>(owner).As(sublayer));
  com::Variant count;
  Check(layers->get_Count(&count));
  // Deleting from the end leaves the indexes of the layers still to come as they were, so the
  // count read once stays usable.
  for (LONG i = Whole(count) - 1; i >= 0; --i) {
    com::ComPtr<IZelMaterialLayer> layer;
    Check(layers->GetAt(com::Variant(i), &layer));
    com::Variant deleted;
    Check(isSet ? set->DeleteMaterialLayer(layer.get(), &deleted) : sublayer->DeleteMaterialLayer(layer.get(), &deleted));
  }
  for (const RowValues& v : rows) {
    com::ComPtr<IZelMaterialLayer> layer;
    // A new layer comes with its own material object, which is fetched next and filled from the
    // row.
    Check(isSet ? set->NewMaterialLayer(com::Bstr(v.group), &layer)
                : sublayer->NewMaterialLayer(com::Bstr(v.group), &layer));
    com::ComPtr<IZelMaterial> material;
    if (layer) Check(layer->get_Material(&material));
    if (!layer || !material) throw merulin::ModelError(E_POINTER);
    Check(material->put_Type(com::Bstr(v.group)));
    Check(material->put_Name(com::Bstr(v.material)));
    // The model expects metres, whatever unit the page shows.
    Check(layer->put_Thickness(com::Variant(unit_.ToMetres(v.thickness))));
    Check(material->put_ThermalConductivityCoefficient(com::Variant(v.lambda)));
    Check(material->put_LowerMoistureResistenceValue(com::Variant(v.mue1)));
    Check(material->put_UpperMoistureResistenceValue(com::Variant(v.mue2)));
    Check(material->put_MassDensity(com::Variant(v.density)));
    Check(material->put_Sd(com::Variant(v.sd)));
    Check(material->put_DisplayType(com::Variant(static_cast<LONG>(v.displayType))));
    Check(material->put_Texture(com::Bstr(v.texture)));
    Check(layer->put_Main(com::Variant(v.main)));
  }
}

// Writes the rows into a catalogue collection in one of two ways. If the collection still matches
// the rows, the layers are changed in place; otherwise it is emptied and rebuilt from records and
// rows.
void CWallstructureLayerDlg::WriteCatalogueLayers(IUnknown* collection, const std::vector<RowValues>& rows) {
  com::ComPtr<IZelWallLayerCollection> layers;
  Check(com::ComPtr<IUnknown>(collection).As(layers));
  // Writes the row's values into the layer: with shown (the row as the page
  // showed it first) only those the row changed, so that a value the page
  // rounds or derives for showing (a thickness in another unit, an Sd made
  // of µ, a layer standing for its material's values) stays as stored.
  const auto write = [this](IZelWallLayer* layer, const RowValues& v, const LayerRecord* record) {
    // Without a record there is nothing to compare with, so every value is written.
    const RowValues* shown = record ? &record->shown : nullptr;
    // An Sd the file leaves to µ · d (0) stays so while the row shows µ · d
    // (a typed thickness shows the new µ · d).
    const double derivedSd = v.mue1 * unit_.ToMetres(v.thickness);
    // Example: the file holds Sd 0 and µ is 5. Raising the thickness from 0.2 m to 0.3 m changes
    // the cell from 1 to 1.5, which equals µ · d, so the 0 is kept and the Sd goes on following
    // the layer. The tolerance absorbs rounding in the conversions.
    const bool sdDerived = record && Real(record->numbers[kSdValue]) == 0.0 && std::abs(v.sd - derivedSd) <= 1e-9 * (1.0 + derivedSd);
    if (!shown || v.group != shown->group) Check(layer->put_Type(com::Bstr(v.group)));
    if (!shown || v.material != shown->material) Check(layer->put_Material(com::Bstr(v.material)));
    // The catalogue keeps centimetres. A thickness the user did not touch is not written, so
    // converting it there and back cannot alter it.
    if (!shown || v.thickness != shown->thickness)
      Check(layer->put_Thickness(com::Variant(unit_.ToCentimetres(v.thickness))));
    if (!shown || v.lambda != shown->lambda) Check(layer->put_Lambda(com::Variant(v.lambda)));
    if (!shown || v.mue1 != shown->mue1) Check(layer->put_Mue(com::Variant(v.mue1)));
    if (!shown || v.mue2 != shown->mue2) Check(layer->put_Mue2(com::Variant(v.mue2)));
    if (!shown || v.density != shown->density) Check(layer->put_Ro(com::Variant(v.density)));
    // Written when it differs from the Sd first shown, unless it is merely the derived value from
    // above.
    if (!shown || (v.sd != shown->sd && !sdDerived)) Check(layer->put_Sd(com::Variant(v.sd)));
    if (!shown || v.displayType != shown->displayType)
      Check(layer->put_DisplayType(com::Variant(static_cast<LONG>(v.displayType))));
    if (!shown || v.texture != shown->texture) Check(layer->put_Texture(com::Bstr(v.texture)));
  };
  // The collection still holds the recorded layers in the rows' order: each
  // layer takes only what its row changed, and the rest of the file's
  // entry stays as it is.
  com::Variant count;
  Check(layers->get_Count(&count));
  // The number of layers must match first, so that rows[i] below is a valid access for each i.
  bool inPlace = static_cast<std::size_t>(Whole(count)) == rows.size();
  std::vector<com::ComPtr<IZelWallLayer>> present;
  for (LONG i = 0; inPlace && i < Whole(count); ++i) {
    com::ComPtr<IZelWallLayer> layer;
    Check(layers->GetAt(com::Variant(i), &layer));
    if (!layer) throw merulin::ModelError(E_POINTER);
    const RowValues& v = rows[static_cast<std::size_t>(i)];
    // The row needs a record and the layer in its place must bear its name. The first mismatch
    // ends the loop, and since this pass only reads, the rebuild below still starts from an
    // untouched collection.
    inPlace = RecordOf(v.id) != nullptr && BstrOf(layer.get(), &IZelWallLayer::get_Name) == v.id;
    present.push_back(std::move(layer));
  }
  if (inPlace) {
    for (std::size_t i = 0; i < rows.size(); ++i) write(present[i].get(), rows[i], RecordOf(rows[i].id));
    return;
  }
  // Otherwise the layers are made anew in row order: a row of a recorded
  // layer as that layer with every value it held (its name, the specific
  // heat capacity, the acoustic values) and the values the row changed; a
  // new row under a free name "LAYER_<n>" with the row's values.
  present.clear();
  // The records hold copies of the values and not the layer objects, so emptying the collection
  // loses nothing that is needed below.
  Check(layers->RemoveAll());
  // Names of recorded layers are reserved before any new name is given out. Otherwise a new row
  // near the top could take a name that a recorded layer further down still needs.
  std::set<std::string> taken;
  for (const RowValues& v : rows)
    if (RecordOf(v.id)) taken.insert(v.id);
  std::set<std::string> used;
  int next = 0;
  for (const RowValues& v : rows) {
    const LayerRecord* record = RecordOf(v.id);
    std::string name;
    // Only the first row with an id gets the recorded name. A second one, such as a row copied in
    // the list, takes a free name but is still filled from the same record.
    if (record && used.insert(v.id).second) {
      name = v.id;
    } else {
      // Counts up until a free name is found: with "LAYER_0" reserved, the first new row becomes
      // "LAYER_1". The counter goes on across the rows, so names already tried are not tried
      // again.
      do name = "LAYER_" + std::to_string(next++);
      while (taken.count(name) > 0);
      taken.insert(name);
    }
    com::ComPtr<IZelWallLayer> layer;
    Check(layers->NewItem(com::Bstr(name), &layer));
    if (!layer) throw merulin::ModelError(E_POINTER);
    if (record) {
      // The recorded values go in first and the row's changes on top of them. The other way round,
      // the old values would undo the edits.
      for (std::size_t k = 0; k < record->numbers.size(); ++k)
        Check((layer.get()->*kLayerNumbers[k].second)(record->numbers[k]));
      for (std::size_t k = 0; k < record->texts.size(); ++k)
        Check((layer.get()->*kLayerTexts[k].second)(com::Bstr(record->texts[k])));
      com::ComPtr<IZelAcousticProps> acoustic;
      // The acoustic values are written only if the layer had some and the new layer offers an
      // object to take them.
      if (!record->acoustic.empty() && SUCCEEDED(layer->get_AcousticProps(&acoustic)) && acoustic)
        for (std::size_t k = 0; k < record->acoustic.size(); ++k)
          Check((acoustic.get()->*kAcousticNumbers[k].second)(record->acoustic[k]));
    }
    // With a record this writes just the changed values, and for a new row all of them.
    write(layer.get(), v, record);
  }
}

// Stores name and layers in a model's layer set or a catalogue's wall structure. An unknown target
// or unreadable rows give FALSE with the target untouched. An error while writing is thrown as a
// ModelError, and the target may then be partly written.
bool CWallstructureLayerDlg::StoreMainLayer(IUnknown* target) {
  name_ = nameField_->text();
  com::ComPtr<IUnknown> to(target);
  com::ComPtr<IZelMaterialLayerSet> set;
  com::ComPtr<IZelWallStructure> structure;
  const bool isSet = to && to.As(set) == S_OK;
  if (!isSet && !(to && to.As(structure) == S_OK)) {
    Log(4, "CWallstructureLayerDlg::StoreMainLayer - unknown interface");
    return FALSE;
  }
  // Every row is read and converted before the target is changed.
  std::vector<RowValues> rows;
  if (!TakeRows(rows)) return FALSE;
  if (isSet) {
    Check(set->put_LayerName(com::Bstr(name_.toStdString())));
    com::ComPtr<IZelMaterialLayerCollection> layers;
    Check(set->get_MaterialLayers(&layers));
    WriteModelLayers(layers.get(), set.get(), rows, true);
  } else {
    // The name shown for a structure without one ("Hauptschicht") is not
    // written unless it was edited.
    if (!recorded_ || name_ != shownName_) Check(structure->put_LayerName(com::Bstr(name_.toStdString())));
    com::ComPtr<IZelWallLayerCollection> layers;
    Check(structure->get_WallLayers(&layers));
    WriteCatalogueLayers(layers.get(), rows);
  }
  // The column profile is written on each store, independent of the one-time write in
  // StoreProfileOnce.
  if (List()) _DTabuloClient(List()).StoreProfile(com::Bstr(kProfileSection));
  return TRUE;
}

// The counterpart of StoreMainLayer for a sublayer, which gets a share and no name. The results
// and exceptions are the same.
bool CWallstructureLayerDlg::StoreLayer(IUnknown* target) {
  // Brings share_ up to date with the field, since typing a share does not change share_ by
  // itself.
  GetLayerPart();
  com::ComPtr<IUnknown> to(target);
  com::ComPtr<IZelMaterialSublayer> model;
  com::ComPtr<IZelWallSublayer> catalogue;
  const bool isModel = to && to.As(model) == S_OK;
  if (!isModel && !(to && to.As(catalogue) == S_OK)) {
    Log(4, "CWallstructureLayerDlg::StoreLayer - unknown interface");
    return FALSE;
  }
  std::vector<RowValues> rows;
  if (!TakeRows(rows)) return FALSE;
  if (isModel) {
    com::ComPtr<IZelMaterialLayerCollection> layers;
    Check(model->get_MaterialLayers(&layers));
    WriteModelLayers(layers.get(), model.get(), rows, false);
    // The model takes the share as a fraction, as share_ holds it.
    Check(model->put_SublayerPart(com::Variant(share_)));
  } else {
    com::ComPtr<IZelWallLayerCollection> layers;
    Check(catalogue->get_WallLayers(&layers));
    WriteCatalogueLayers(layers.get(), rows);
    // A share not edited keeps the value stored, not the one the field rounds.
    const bool shareKept = recorded_ && shareField_->text() == shownShare_;
    Check(catalogue->put_SublayerPart(com::Variant(shareKept ? recordedShare_ : share_)));
  }
  return TRUE;
}

// Replaces this page's rows by those of another page. Both pages have to show thicknesses in the
// same unit, because the cells are copied as plain numbers. The host is not told here.
bool CWallstructureLayerDlg::CopyLayers(CWallstructureLayerDlg* other) {
  if (!List() || !other || !other->List()) return FALSE;
  _DTabuloClient list(List()), from(other->List());
  list.DeleteAll();
  // Set again because the rows that may have been incomplete are gone and a full set follows.
  storable_ = true;
  const bool withRecords = !other->records_.empty();
  try {
    LONG rows = 0, columns = 0;
    from.get_RowCount(&rows);
    from.get_ColumnCount(&columns);
    for (LONG r = 0; r < rows; ++r) {
      com::ComPtr<IDispatch> source;
      source.Attach(other->RowAt(r));
      com::ComPtr<ITabuRow> cells = AsRow(source.get());
      com::ComPtr<IDispatch> added;
      list.AddRow(Missing(), Missing(), added.GetAddressOf());
      com::ComPtr<ITabuRow> row = AsRow(added.get());
      for (LONG c = 0; c < columns; ++c) Put(row.get(), c, Get(cells.get(), c));
      // Rows of catalogue layers keep their layer's id, so that their
      // copies keep every value the page does not show.
      if (withRecords) {
        BSTR id = nullptr;
        Check(cells->get_RowId(&id));
        com::Bstr owned;
        owned.Attach(id);
        Check(row->put_RowId(owned.get()));
      }
    }
    // The records go along so that RecordOf finds the copied ids. recorded_ stays false
    // nevertheless: these rows are not what this page's own target held, so IsUnchanged must
    // answer no and the name must be written.
    records_ = withRecords ? other->records_ : std::vector<LayerRecord>();
    recorded_ = false;
    BOOL selected = FALSE;
    if (rows > 0) list.SetSelectedRow(0, &selected);
    return TRUE;
  } catch (const merulin::ModelError&) {
    Log(4, "CWallstructureLayerDlg::CopyLayers - unknown interface");
    return FALSE;
  }
}

// Gives 0 without a list control, so loops over the rows simply do not run.
int CWallstructureLayerDlg::GetLayerCount() {
  if (!List()) return 0;
  LONG rows = 0;
  _DTabuloClient(List()).get_RowCount(&rows);
  return rows;
}

// Shows the Sd that a calculation really used in a row. It does not call Tell, so it can follow a
// recalculation without asking for another. A row number out of range is ignored.
void CWallstructureLayerDlg::ShowUsedSd(int row, double sd) {
  if (!List() || row < 0 || row >= GetLayerCount()) return;
  try {
    com::ComPtr<IDispatch> at;
    at.Attach(RowAt(row));
    com::ComPtr<ITabuRow> cells = AsRow(at.get());
    // Without a positive µ there is no µ · d to show, so the cell keeps what it has.
    if (!(Real(Get(cells.get(), kMue1)) > 0 || Real(Get(cells.get(), kMue2)) > 0)) return;
    // The list keeps a value at the three decimals it shows.
    const com::Variant shown(zel::CMathUtility::RoundDouble(sd, 3));
    // Both sides are compared as rounded: an Sd of 0.22549 becomes 0.225 and is not written again
    // when the cell already shows 0.225.
    if (!SameValue(shown, Get(cells.get(), kSd))) Put(cells.get(), kSd, shown);
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::ShowUsedSd - unexpected error");
  }
}

// Gives a row's values for a calculation, the thickness in metres. The outputs are set to 0, 0 and
// -1 first, so they are defined when FALSE is returned for a missing list or a wrong row number.
bool CWallstructureLayerDlg::GetLayerValue(int row, double& thickness, double& lambda, int& displayType) {
  thickness = 0.0;
  lambda = 0.0;
  displayType = -1;
  if (!List()) return FALSE;
  if (row < 0 || row >= GetLayerCount()) {
    Log(3, "CWallstructureLayerDlg::GetLayerValue - index " + std::to_string(row) + " out of range");
    return FALSE;
  }
  try {
    com::ComPtr<IDispatch> at;
    at.Attach(RowAt(row));
    com::ComPtr<ITabuRow> cells = AsRow(at.get());
    thickness = unit_.ToMetres(Real(Get(cells.get(), kThickness)));
    lambda = Real(Get(cells.get(), kLambda));
    displayType = GetDisplayTypeIndex(QString::fromStdString(Text(Get(cells.get(), kHatch))));
    return TRUE;
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::GetLayerValue - unexpected error");
    return FALSE;
  }
}

// ---- commands

void CWallstructureLayerDlg::OnItemRightClick(long row, long, long x, long y, BOOL* result) {
  if (!editable_) return;
  // Remembered for the command handlers, which take no arguments. It is valid only while the menu
  // command runs and is set back to -1 afterwards, whether or not one was chosen.
  clickedRow_ = static_cast<int>(row);
  if (!menuOk_) return;
  // The click position is relative to the control's own widget. The host widget serves if there is
  // none.
  QWidget* over = list_->controlWidget() ? list_->controlWidget() : list_;
  const int id = menu_.TrackSectionPopup(kSection, over->mapToGlobal(QPoint(x, y)), this);
  if (result) *result = TRUE;
  if (id != 0)
    OnMenuCommand(id);
  else
    clickedRow_ = -1;
}

// Runs the default command of the context menu for the row, if the menu names one.
void CWallstructureLayerDlg::OnItemDblClick(long row, long, BOOL* result) {
  if (!editable_ || !menuOk_) return;
  clickedRow_ = static_cast<int>(row);
  const int id = menu_.GetDefaultCommand(kSection);
  if (id > -1) {
    // A material chosen for the double-clicked row replaces that row's.
    replaceRow_ = static_cast<int>(row);
    OnMenuCommand(id);
    replaceRow_ = -1;
    if (result) *result = TRUE;
  }
}

// The menu file decides which commands exist and names a method for each. The name is looked up in
// the table below and the matching handler called. A name that is not in the table does nothing.
void CWallstructureLayerDlg::OnMenuCommand(int commandId) {
  struct Command {
    const char* method;
    void (CWallstructureLayerDlg::*handler)();
  };
  // An entry without a handler is recognised but has no action on this page.
  static const Command kCommands[] = {
      {"OnInsertRow", &CWallstructureLayerDlg::OnInsertRow},
      {"OnInsertElement", nullptr},
      {"OnInsertMaterial", &CWallstructureLayerDlg::OnInsertMaterial},
      {"OnCopyList", &CWallstructureLayerDlg::OnCopyList},
      {"OnCopyLayers", &CWallstructureLayerDlg::OnCopyLayers},
      {"OnCopyLayer", &CWallstructureLayerDlg::OnCopyLayer},
      {"OnInsertLayer", &CWallstructureLayerDlg::OnInsertLayer},
      {"OnExportExcel", &CWallstructureLayerDlg::OnExportExcel},
      {"OnCopyClipboard", &CWallstructureLayerDlg::OnCopyClipboard},
      {"OnCopyClipboardAll", &CWallstructureLayerDlg::OnCopyClipboardAll},
  };
  if (commandId >= kFirstCommand && commandId <= kLastCommand && menuOk_) {
    const QString method = QString::fromStdString(menu_.GetMethodName(commandId));
    for (const Command& c : kCommands)
      if (method.compare(QLatin1String(c.method), Qt::CaseInsensitive) == 0) {
        if (c.handler) (this->*c.handler)();
        break;
      }
  }
  // The command is over, so a later one that was not started from a row must not act on this row.
  clickedRow_ = -1;
}

void CWallstructureLayerDlg::OnInsertButton() {
  // Results other than the two handled ids, a closed menu among them, do nothing.
  const int id = insert_->ShowMenu(1121);
  if (id == 32773)
    OnInsertMaterial();
  else if (id == 32775)
    OnCopyLayers();
}

// Adds an empty row below the clicked one: for row 2 it goes to position 3. Without a clicked row
// nothing happens.
void CWallstructureLayerDlg::OnInsertRow() {
  if (clickedRow_ < 0 || !List()) return;
  com::ComPtr<IDispatch> added;
  if (_DTabuloClient(List()).InsertRow(clickedRow_ + 1, Missing(), added.GetAddressOf()) != S_OK || !added) {
    Log(3, "CWallstructureLayerDlg::OnInsertRow - unexpected error");
    return;
  }
  Tell();
}

void CWallstructureLayerDlg::OnInsertMaterial() {
  const auto& open = merulin::LayerEnvironment().materialList;
  if (!open) {
    Log(3, "CWallstructureLayerDlg::OnInsertMaterial - material master data not available");
    return;
  }
  // Only when the dialog reports success are the hidden names and then the groups read again, in
  // this order, because FillTypeList works with the hidden names.
  if (!open(*this)) return;
  ReadHiddenNames();
  FillTypeList();
}

// Takes layers over from another element or a catalogue file, chosen in a dialog or by the
// environment's replacement for it. The building may be null when there is no host or no
// configuration; it is passed on as it is.
void CWallstructureLayerDlg::OnCopyLayers() {
  com::ComPtr<IZelBuilding> building;
  if (host_) {
    com::ComPtr<IZelBuildingCfg> cfg;
    // The host hands over a counted reference, which Attach adopts.
    cfg.Attach(host_->GetBuildingCfg());
    if (cfg) cfg->get_Building(&building);
  }
  // Only the rows the user chose are copied, over existing rows only after
  // the question.
  const auto take = [this](IUnknown* layers, std::vector<long> rows) {
    if (!layers) return;
    // An empty list has nothing to lose, so the question is skipped there.
    if (GetLayerCount() > 0 &&
        MessageBox(LoadString(61487), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
      return;
    // FillLayerList searches the chosen rows by bisection and needs them in ascending order: a
    // choice of 4, 1 becomes 1, 4.
    std::sort(rows.begin(), rows.end());
    // No chosen rows means all layers, which FillLayerList knows as a null pointer. An empty list
    // would skip every layer.
    FillLayerList(layers, rows.empty() ? nullptr : &rows);
    Tell();
  };
  com::ComPtr<IUnknown> layers;
  // If set, this takes the place of the dialog. It returns the layers as a counted reference and
  // fills in the chosen rows.
  if (const auto& replaced = merulin::LayerEnvironment().chooseLayers) {
    std::vector<long> rows;
    layers.Attach(replaced(building.get(), this, rows));
    take(layers.get(), rows);
    return;
  }
  // The rows are taken while the dialog still lives: the layers of a
  // catalogue file chosen there belong to the dialog's own project, which
  // empties them when it goes.
  CCopyElementLayerDlg dlg(building.get(), this);
  if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
  layers.Attach(dlg.GetMaterialLayers());
  take(layers.get(), dlg.GetChosenRows());
}

// One row as a line of eleven fields, in the order OnInsertLayer expects when pasting. The number
// column is left out, and the main flag becomes "1" or "0". An unreadable row throws, which
// OnCopyLayer catches.
std::string CWallstructureLayerDlg::LayerClipboardLine(int r) {
  RowValues v;
  ReadRow(r, v);
  // The thickness is given in metres, so a line can be pasted into a page that shows another unit.
  const std::string fields[11] = {v.group,
                                  v.material,
                                  Number(unit_.ToMetres(v.thickness)),
                                  Number(v.lambda),
                                  Number(v.mue1),
                                  Number(v.mue2),
                                  Number(v.density),
                                  Number(v.sd),
                                  GetDisplayTypeText(v.displayType).toStdString(),
                                  v.texture,
                                  v.main ? "1" : "0"};
  std::string line;
  // A separator stands before each field but the first. For d = 0.24 m, λ 2.1, µ 80 and 130 and ρ
  // 2300 the middle of the line reads "0.24;2.1;80;130;2300;19.2".
  for (int i = 0; i < 11; ++i) line += (i ? ";" : "") + fields[i];
  return line + "\n";
}

// The whole list as an HTML table with a title row and one row per layer. An unreadable row
// throws, so no partial table is returned.
std::string CWallstructureLayerDlg::ListTable() {
  // The thickness goes in metres, under a title that says so.
  std::string html = "<html><body>\n<table>\n<tr>\n";
  // Stops before the column of the calculated resistance, which is a result and no input. The
  // values of each row below are listed for the same columns in the same order.
  for (int c = 0; c < kR; ++c) {
    // The thickness has no title in the table of columns, as it normally depends on the unit. Here
    // the unit is fixed to metres, and so is its title.
    const QString title = c == kThickness ? QString::fromStdString(merulin::ThicknessUnit(1).ColumnTitle())
                                          : LoadString(kColumns[c].title);
    html += "<th>" + Html(title.toStdString()) + "</th>";
  }
  html += "</tr>\n";
  const int rows = GetLayerCount();
  for (int r = 0; r < rows; ++r) {
    com::ComPtr<IDispatch> at;
    at.Attach(RowAt(r));
    com::ComPtr<ITabuRow> cells = AsRow(at.get());
    RowValues v;
    ReadRow(r, v);
    // The row number comes from its cell, where CalcUValue writes it. The hatch is given as its
    // number, unlike in the line of a single layer, which has its text.
    const std::string values[kR] = {std::to_string(Whole(Get(cells.get(), kNr))),
                                    v.group,
                                    v.material,
                                    Number(unit_.ToMetres(v.thickness)),
                                    Number(v.lambda),
                                    Number(v.mue1),
                                    Number(v.mue2),
                                    Number(v.density),
                                    Number(v.sd),
                                    std::to_string(v.displayType),
                                    v.texture,
                                    v.main ? "1" : "0"};
    html += "<tr>\n";
    for (const std::string& value : values) html += "<td>" + Html(value) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table>\n</body></html>\n";
}

void CWallstructureLayerDlg::PutClipboardText(const std::string& text) {
  // Without a clipboard the text is dropped silently.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

void CWallstructureLayerDlg::OnCopyList() {
  try {
    // The text is complete before the clipboard is touched, so a failure leaves its former content
    // in place.
    PutClipboardText(ListTable());
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::OnCopyList - unexpected error");
  }
}

void CWallstructureLayerDlg::OnCopyLayer() {
  // Needs a row under the menu click; there is no fallback to the selected row.
  if (clickedRow_ < 0) return;
  try {
    PutClipboardText(LayerClipboardLine(clickedRow_));
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::OnCopyLayer - unexpected error");
  }
}

// Pastes a line made by LayerClipboardLine as a new row. All checks come before the insertion, so
// a refused line leaves the list as it was. The row gets no id, so it counts as new when stored.
void CWallstructureLayerDlg::OnInsertLayer() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || !List()) return;
  const std::vector<std::string> parts = SplitFields(clipboard->text().toStdString());
  // Exactly eleven fields are accepted. The line break at the end of a copied line is trimmed away
  // by SplitFields and does not count.
  if (parts.size() != 11) {
    WarningBox(LoadString(61488));
    return;
  }
  // A pasted layer is refused like a typed value: a thickness not above 0,
  // and a λ, µ or ρ the one material value check refuses (a line copied
  // from a row that held ρ 0 too).
  {
    // The fields 3 to 6 are λ, µ1, µ2 and ρ, as LayerClipboardLine writes them. A field without a
    // number is judged as 0.
    const std::string rule = merulin::MaterialValuesRule(LeadingNumber(parts[3]), LeadingNumber(parts[4]),
                                                         LeadingNumber(parts[5]), LeadingNumber(parts[6]));
    if (!(LeadingNumber(parts[2]) > 0) || !rule.empty()) {
      // If both the thickness and another value are refused, the message speaks of the thickness.
      WarningBox(QString::fromStdString(!(LeadingNumber(parts[2]) > 0) ? merulin::RefusedThicknessText()
                                                                     : merulin::RefusedValueText(rule)));
      return;
    }
  }
  try {
    com::ComPtr<IDispatch> added;
    // The row goes below the clicked one, or to the top if none was clicked.
    Check(_DTabuloClient(List()).InsertRow(clickedRow_ < 0 ? 0 : clickedRow_ + 1, Missing(), added.GetAddressOf()));
    com::ComPtr<ITabuRow> row = AsRow(added.get());
    Put(row.get(), kGroup, com::Variant(parts[0]));
    Put(row.get(), kMaterial, com::Variant(parts[1]));
    // The line holds metres; the cell needs the page's unit.
    Put(row.get(), kThickness, com::Variant(unit_.FromMetres(LeadingNumber(parts[2]))));
    // The line has no number column, so each field stands one place before its column: λ in column
    // 4 comes from parts[3] and Sd in column 8 from parts[7].
    for (int c = kLambda; c <= kSd; ++c) Put(row.get(), c, com::Variant(LeadingNumber(parts[c - 1])));
    Put(row.get(), kHatch, com::Variant(parts[8]));
    Put(row.get(), kTexture, com::Variant(parts[9]));
    Put(row.get(), kMain, com::Variant(static_cast<LONG>(LeadingNumber(parts[10]))));
    Tell();
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::OnInsertLayer - unexpected error");
  }
}

// The list asks where the file goes and tells a failure itself, with the
// file and the reason; the page's own message is for a failure it said
// nothing about, and a cancelled save dialog is no failure.
void CWallstructureLayerDlg::OnExportExcel() {
  if (!List()) return;
  bool spoken = false;
  // The handlers in force are copied before they are replaced, since the wrappers below have to
  // pass each call on to them and not to themselves.
  const hmqt::Runners inForce = hmqt::CurrentRunners();
  hmqt::Runners watched;
  // The list's file dialog, questions and messages run through these wrappers. Each notes that the
  // user has seen something and then does what the handler in force would have done.
  watched.chooseFile = [&](QWidget* parent, const hmqt::FileChoice& choice) {
    spoken = true;
    return inForce.chooseFile(parent, choice);
  };
  watched.question = [&](QWidget* parent, const std::string& caption, const std::string& text,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    spoken = true;
    return inForce.question(parent, caption, text, buttons, defaultButton);
  };
  watched.message = [&](QWidget* parent, const std::string& caption, const std::string& text, QMessageBox::Icon icon) {
    spoken = true;
    inForce.message(parent, caption, text, icon);
  };
  BOOL done = FALSE;
  {
    // The wrappers hold only within this block. The page's own message below therefore goes
    // through the normal handlers again.
    const hmqt::ScopedRunners scoped(watched);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    _DTabuloClient(List()).ExportExcel(TRUE, FALSE, com::Bstr(name_.toStdString()), com::Bstr(""), &done);
    QApplication::restoreOverrideCursor();
  }
  // Speaks up only when the export failed and nothing at all was shown before.
  if (!done && !spoken) MessageBox(LoadString(61489));
}

void CWallstructureLayerDlg::OnCopyClipboard() {
  if (!List()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  BOOL done = FALSE;
  _DTabuloClient(List()).CopyToClipboard(TRUE, &done);
  QApplication::restoreOverrideCursor();
}

void CWallstructureLayerDlg::OnCopyClipboardAll() {
  if (!List()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  BOOL done = FALSE;
  _DTabuloClient(List()).CopyToClipboard(FALSE, &done);
  QApplication::restoreOverrideCursor();
}

// Adds this page's layers to a U-value check that may span several sections; the caller says which
// section this page is. Thicknesses go in as metres. A row whose values cannot be read is left
// out.
void CWallstructureLayerDlg::CheckLayers(merulin::UValueCheck& check, int section) {
  const int rows = GetLayerCount();
  for (int r = 0; r < rows; ++r) {
    double d = 0, lambda = 0;
    int type = 0;
    if (!GetLayerValue(r, d, lambda, type)) continue;
    std::string material;
    // The name only serves to describe the layer. If it cannot be read it stays empty, and the
    // layer is still checked.
    try {
      com::ComPtr<IDispatch> at;
      at.Attach(RowAt(r));
      material = Text(Get(AsRow(at.get()).get(), kMaterial));
    } catch (const merulin::ModelError&) {
    }
    check.AddLayer(section, name_.toStdString(), r, material, d, lambda);
  }
}

// The same for the material values λ, µ1, µ2 and ρ. An unreadable row is logged and skipped, so
// the others are still checked.
void CWallstructureLayerDlg::CheckValues(merulin::LayerValuesCheck& check, int section) {
  const int rows = GetLayerCount();
  for (int r = 0; r < rows; ++r) {
    RowValues v;
    try {
      ReadRow(r, v);
    } catch (const merulin::ModelError&) {
      Log(3, "CWallstructureLayerDlg::CheckValues - row " + std::to_string(r) + " not readable");
      continue;
    }
    check.AddLayer(section, name_.toStdString(), r, v.material, v.lambda, v.mue1, v.mue2, v.density);
  }
}

// Recalculates the page on its own: row numbers, each row's resistance and the U- and R-value
// below the list. The surface resistances rsi and rse are given by the caller. It writes the cells
// directly and does not call Tell, so a recalculation does not ask for the next one.
void CWallstructureLayerDlg::CalcUValue(double rsi, double rse) {
  if (!List()) return;
  // The page is one section of its own: without layers it has no U- or
  // R-value either.
  merulin::UValueCheck check(merulin::UValueCheck::Scope::Element);
  // The section counts with the full share of 1.0, whatever share the page has in the wall,
  // because the fields show the value of this layer sequence alone.
  check.AddSection(0, name_.toStdString(), 1.0);
  CheckLayers(check, 0);
  try {
    // Without a host the heat flow is taken as upward.
    physics::CCalc6946 calc(host_ ? host_->GetHeatFlow() : physics::CCalc6946::HeatFlow::Upward, rsi, rse, 0);
    physics::CCalc6946Item* section = calc.addItem(1.0);
    const int rows = GetLayerCount();
    for (int r = 0; r < rows; ++r) {
      com::ComPtr<IDispatch> at;
      at.Attach(RowAt(r));
      com::ComPtr<ITabuRow> cells = AsRow(at.get());
      // Numbered anew each time, as rows may have been inserted, moved or deleted since the last
      // run.
      Put(cells.get(), kNr, com::Variant(static_cast<LONG>(r + 1)));
      const double d = unit_.ToMetres(Real(Get(cells.get(), kThickness)));
      const double lambda = Real(Get(cells.get(), kLambda));
      const int type = GetDisplayTypeIndex(QString::fromStdString(Text(Get(cells.get(), kHatch))));
      // A row without a usable thickness is coloured orange, one without a usable λ yellow. Both
      // show a resistance of 0 and are not added to the section. The thickness is tested first, so
      // a row lacking both is orange.
      if (!(d > 0)) {
        Check(cells->put_BkColor(-1, Color_ORANGE));
        Put(cells.get(), kR, com::Variant(0.0));
      } else if (!(lambda > 0)) {
        Check(cells->put_BkColor(-1, Color_YELLOW));
        Put(cells.get(), kR, com::Variant(0.0));
      } else {
        // Takes away the colour an earlier run may have left, now that the row has usable values.
        Check(cells->put_BkColor(-1, NoColor));
        section->addLayer(d, lambda, type);
        Put(cells.get(), kR, com::Variant(calc.calcLayerResistance(d, lambda, type)));
      }
    }
    // Results are shown only if the check finds the whole section computable, so a sum lacking the
    // coloured rows does not appear as a result.
    if (check.Computable()) {
      uField_->SetDouble(calc.calcUValue(0.0));
      rField_->SetDouble(section->calcUValue());
    } else {
      // The fields' own check would refuse the dash: set as it is.
      uField_->setText(QString::fromUtf8(merulin::kNoUValue));
      rField_->setText(QString::fromUtf8(merulin::kNoUValue));
    }
    // The reason the check gives appears as a tooltip on both fields. It is set on each run, so an
    // old reason does not stay behind.
    const QString reason = QString::fromStdString(check.Reason());
    uField_->setToolTip(reason);
    rField_->setToolTip(reason);
  } catch (const merulin::ModelError&) {
    Log(3, "CWallstructureLayerDlg::CalcUValue - unexpected error");
  }
  // The thicknesses may have changed, so the total in the tab caption is refreshed as well.
  OnChangeName();
}
