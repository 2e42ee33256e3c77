// The layer page on the real list control, over the shipped German
// catalogue and a model layer set: columns by unit, filling, editing,
// storing, the menu commands, the clipboard forms and the U-value marks.
#include <QClipboard>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "CBuilding.h"
#include "guikit/CPatternEdit.h"
#include "CProject.h"
#include "DialogTestSupport.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "corelet/CSortStringArray.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "layers/CCopyElementLayerDlg.h"
#include "layers/CMaterialListDlg.h"
#include "layers/LayerValues.h"
#include "layers/CWallstructureLayerDlg.h"
#include "presetto.h"
#include "quadrel.h"
#include "tabulo.h"
#include "guikit/CRegAccess.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"

using guikit::CRegAccess;
using guikit::CXTabCtrl;
using guikit::CZelPopupMenu;

namespace {

using Page = CWallstructureLayerDlg;

// A host with its pages in a tab control.
struct Host : QWidget, CLayerPageHost {
  Host() {
    tabs = new CXTabCtrl(this);
    tabs->setGeometry(0, 0, 1120, 420);
    resize(1120, 420);
  }
  // The order matters: the page joins the tab control, gets the size of the tab's inner area, and
  // only then builds its list in Create. Before Create a page has no rows. The returned pointer is
  // the one passed in, so tests can construct the page in the call.
  Page* Add(Page* page) {
    tabs->AddTab(page, QString::fromStdString(page->GetLayerName()));
    page->resize(tabs->width() - 2 * tabs->GetPageOffset().x(), tabs->height() - tabs->GetPageOffset().y() - 4);
    page->Create();
    return page;
  }
  Page* PageAt(int i) const { return static_cast<Page*>(tabs->GetTabWnd(i)); }
  // Tests keep the count from before an action and compare it afterwards, to see that the host was
  // told exactly once or not at all.
  void OnLayersChanged(bool) override { ++changed; }
  physics::CCalc6946::HeatFlow GetHeatFlow() override { return physics::CCalc6946::HeatFlow::Horizontal; }
  IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
  void UpdateView() override {}
  // A page knows only its own rows, so the rule of one main layer across all pages goes through
  // the host: the page that got the flag passes itself and is left out here.
  void ClearMainLayers(Page* page) override {
    for (int i = 0; i < tabs->GetItemCount(); ++i)
      if (PageAt(i) != page) PageAt(i)->ClearMainLayer();
  }
  CXTabCtrl* tabs;
  int changed = 0;
};

// Gives an empty pointer when the list returns no row. Cell checks for that, while SetCell and the
// direct uses in the tests need a row that exists.
com::ComPtr<ITabuRow> Row(Page& page, long r) {
  com::ComPtr<IDispatch> at;
  _DTabuloClient(page.List()).GetRow(r, at.GetAddressOf());
  com::ComPtr<ITabuRow> row;
  if (at) at.As(row);
  return row;
}

com::Variant Cell(Page& page, long r, long c) {
  com::Variant v;
  if (auto row = Row(page, r)) row->get_Value(c, &v);
  return v;
}

double Real(Page& page, long r, long c) {
  com::Variant v = Cell(page, r, c), real;
  // -999 marks a cell that cannot be read as a number; the tests expect no such value in a cell,
  // so the marker fails their comparisons.
  if (VariantChangeType(&real, &v, 0, VT_R8) != S_OK) return -999;
  return real.dblVal;
}

std::string Text(Page& page, long r, long c) {
  com::Variant v = Cell(page, r, c), text;
  // "?" marks a cell that cannot be turned into text. A boolean cell comes out as "0" for false
  // and "-1" for true, which is why the main flag is compared with "0".
  if (VariantChangeType(&text, &v, 0, VT_BSTR) != S_OK) return "?";
  return text.str();
}

// Writes straight into the list's row and not through the page's edit handler. Checks, derived
// values and the host's notification belong to that handler, so tests that need them call
// OnItemEditEndListmaterials or type into the cell.
void SetCell(Page& page, long r, long c, const com::Variant& value) { Row(page, r)->put_Value(c, value); }

com::ComPtr<ITabuColumn> ColumnOf(Page& page, long c) {
  com::ComPtr<IDispatch> at;
  _DTabuloClient(page.List()).GetColumn(c, at.GetAddressOf());
  com::ComPtr<ITabuColumn> column;
  if (at) at.As(column);
  return column;
}

std::vector<std::string> ComboTexts(Page& page, long c) {
  com::Variant list;
  ColumnOf(page, c)->get_ComboList(&list);
  std::vector<std::string> texts;
  // A column without options holds no array and gives an empty list. The bounds are read from the
  // array itself, and hi starts at -1 so that nothing is read when they cannot be fetched.
  if (!(list.vt & VT_ARRAY)) return texts;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(list.parray, 1, &lo);
  SafeArrayGetUBound(list.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    com::Variant element;
    SafeArrayGetElement(list.parray, &i, &element);
    texts.push_back(element.str());
  }
  return texts;
}

// Appends a row of the given values (thickness in the page's unit).
void AddRow(Page& page, const char* group, const char* material, double thickness, double lambda, LONG mue1,
            double sd, const char* hatch) {
  // VT_ERROR with DISP_E_PARAMNOTFOUND is how COM automation passes an optional argument that was
  // left out. Without a position the row is added at the end, so its index is the row count less
  // one.
  com::Variant missing;
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  com::ComPtr<IDispatch> added;
  _DTabuloClient(page.List()).AddRow(missing, missing, added.GetAddressOf());
  const long r = page.GetLayerCount() - 1;
  SetCell(page, r, Page::kGroup, com::Variant(group));
  SetCell(page, r, Page::kMaterial, com::Variant(material));
  SetCell(page, r, Page::kThickness, com::Variant(thickness));
  SetCell(page, r, Page::kLambda, com::Variant(lambda));
  SetCell(page, r, Page::kMue1, com::Variant(mue1));
  // µ2 and the density are the same for all rows added here; they come back as the 20 and 1600 in
  // the clipboard line and in the HTML table checked below.
  SetCell(page, r, Page::kMue2, com::Variant(static_cast<LONG>(20)));
  SetCell(page, r, Page::kDensity, com::Variant(static_cast<LONG>(1600)));
  SetCell(page, r, Page::kSd, com::Variant(sd));
  SetCell(page, r, Page::kHatch, com::Variant(hatch));
}

// Each test gets the shipped catalogue, a temporary program folder with the shipped menu, and the
// millimetre unit. A model project is created only when a test asks for a layer set. The
// environment's callbacks capture this, so pages must be gone before TearDown; tests keep them in
// a local Host.
class LayerPage : public layerstest::WithListControl {
 protected:
  void SetUp() override {
    WithListControl::SetUp();
    ASSERT_NO_FATAL_FAILURE(layerstest::OpenCatalogue(root, testsupport::SourceDir() + "/data/system/config/D"));
    folder = testsupport::MakeTestDir("layerpage") + "/";
    WriteMenu(shippedMenu());
    // Fourteen keys, "default0" to "default13", all with the same text; the filling test expects
    // them to collapse into one empty option.
    for (int i = 0; i < 14; ++i) textures.AddTextKey("default" + std::to_string(i), "d");
    merulin::LayerPageEnvironment& env = merulin::LayerEnvironment();
    env.programFolder = [this] { return folder; };
    env.configManager = [this]() -> IZelConfigManager* {
      // The receiver owns the reference added here; root keeps its own.
      root->AddRef();
      return root.get();
    };
    env.textures = [this] { return &textures; };
    // The unit is set before a test makes its pages. Pages in another unit are had by calling
    // SetUnit again before the next page is added.
    SetUnit(1000);
    profile.WriteProfileString("ConfigManager", "MaterialList", nullptr);
  }
  void TearDown() override {
    // The callbacks go first, then the catalogue, and COM is shut down last, because releasing
    // root after CoUninitialize would call into a closed library.
    merulin::LayerEnvironment() = {};
    root.reset();
    WithListControl::TearDown();
  }
  static std::string shippedMenu() {
    std::string text;
    QFile file(QString::fromStdString(testsupport::SourceDir() + "/data/system/config/buildingelementsmenu.cfg"));
    if (file.open(QIODevice::ReadOnly)) text = file.readAll().toStdString();
    return text;
  }
  // To be called before the page is added, so that the page finds the menu meant for it.
  void WriteMenu(const std::string& text) {
    QDir().mkpath(QString::fromStdString(folder + "system/config"));
    ASSERT_TRUE(testsupport::WriteFile(folder + "system/config/buildingelementsmenu.cfg", text));
  }
  // The number says how many units make a metre: 1000 is millimetres, 100 centimetres, 10
  // decimetres and 1 metres. A thickness in metres times this number is what the page shows.
  void SetUnit(int unit) { profile.WriteProfileInt("WallstructureUnitsDlg", "UnitThickness", unit); }
  com::ComPtr<IZelWallStructure> Structure(const char* name) {
    com::ComPtr<IZelWallStructureCollection> structures;
    EXPECT_EQ(root->get_WallStructures(&structures), S_OK);
    com::ComPtr<IZelWallStructure> structure;
    EXPECT_EQ(structures->GetWithName(com::Bstr(name), &structure), S_OK);
    return structure;
  }
  com::ComPtr<IZelWallLayerCollection> LayersOf(IZelWallStructure* structure) {
    com::ComPtr<IZelWallLayerCollection> layers;
    EXPECT_EQ(structure->get_WallLayers(&layers), S_OK);
    return layers;
  }
  // A model layer set of a new wall.
  com::ComPtr<IZelMaterialLayerSet> LayerSet() {
    // The project, building and configuration are created on the first call and kept for the test.
    // Later calls only add a wall, AW1, AW2 and so on, so that names do not clash in the one
    // configuration.
    if (!project) {
      EXPECT_EQ(quadrel::CProject::CreateInstance(&project), S_OK);
      EXPECT_EQ(project->NewBuilding(com::Bstr("B"), &building), S_OK);
      EXPECT_EQ(building->get_BuildingCfg(&cfg), S_OK);
    }
    com::ComPtr<IZelWallCfg> wall;
    EXPECT_EQ(cfg->NewWallCfg(com::Bstr("AW" + std::to_string(++walls)), &wall), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    EXPECT_EQ(wall->get_MaterialLayerSet(&set), S_OK);
    return set;
  }
  static void AddModelLayer(IZelMaterialLayerSet* set, const char* type, double thickness, double mue1, double sd,
                            int displayType) {
    com::ComPtr<IZelMaterialLayer> layer;
    // The type also names the layer and its material: type "B" gives the layer "B" with the
    // material "M B". Thickness goes in as metres, the model's unit.
    ASSERT_EQ(set->NewMaterialLayer(com::Bstr(type), &layer), S_OK);
    com::ComPtr<IZelMaterial> material;
    ASSERT_EQ(layer->get_Material(&material), S_OK);
    material->put_Type(com::Bstr(type));
    material->put_Name(com::Bstr(std::string("M ") + type));
    layer->put_Thickness(com::Variant(thickness));
    material->put_ThermalConductivityCoefficient(com::Variant(0.5));
    material->put_LowerMoistureResistenceValue(com::Variant(mue1));
    material->put_Sd(com::Variant(sd));
    material->put_DisplayType(com::Variant(static_cast<LONG>(displayType)));
  }
  static LONG CountOf(IZelMaterialLayerCollection* layers) {
    com::Variant count;
    layers->get_Count(&count);
    return count.lVal;
  }

  com::ComPtr<IZelConfigManager> root;
  std::string folder;
  zel::CSortStringArray textures;
  CRegAccess profile{"Halvemark", "MerulinLayersTest"};
  com::ComPtr<IZelProject> project;
  com::ComPtr<IZelBuilding> building;
  com::ComPtr<IZelBuildingCfg> cfg;
  int walls = 0;
};

TEST_F(LayerPage, ThicknessColumnFollowsTheUnit) {
  struct Case {
    int unit;
    const char* title;
    long decimals;
    double shown;  // the first layer of the shipped structure (1.25 cm)
  };
  // One layer of 1.25 cm in three units: 1.25 / 100 = 0.0125 m, and 0.0125 × 1000 = 12.5 mm.
  // Metres need four decimals, since two would show 0.01.
  const Case cases[] = {{100, "Dicke [cm]", 2, 1.25}, {1, "Dicke [m]", 4, 0.0125}, {1000, "Dicke [mm]", 2, 12.5}};
  for (const Case& c : cases) {
    SetUnit(c.unit);
    Host host;
    auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
    Page* page = host.Add(new Page(&host, true, LayersOf(structure.get()).get(), 0.88, "Hauptaufbau", true));
    BSTR title = nullptr;
    ColumnOf(*page, Page::kThickness)->get_HeaderText(&title);
    com::Bstr owned;
    // The getter hands out a string the caller has to free; Attach gives it to the wrapper, which
    // frees it at the end of the pass.
    owned.Attach(title);
    EXPECT_EQ(owned.str(), c.title);
    LONG decimals = -1;
    ColumnOf(*page, Page::kThickness)->get_DecimalPlace(&decimals);
    EXPECT_EQ(decimals, c.decimals);
    EXPECT_NEAR(Real(*page, 0, Page::kThickness), c.shown, 1e-9) << c.unit;
  }
}

TEST_F(LayerPage, FillsFromModelAndCatalogueAndMirrors) {
  auto set = LayerSet();
  AddModelLayer(set.get(), "Beton", 0.175, 4.6, 0.5, 4);
  // Both fallbacks meet in this layer: with no type the group comes from display type 5, and with
  // no Sd of its own it is calculated from µ1 and the thickness.
  AddModelLayer(set.get(), "", 0.2, 20, 0, 5);
  AddModelLayer(set.get(), "Putz", 0.01, 0.4, 0, 1);
  com::ComPtr<IZelMaterialLayerCollection> layers;
  ASSERT_EQ(set->get_MaterialLayers(&layers), S_OK);
  Host host;
  Page* main = host.Add(new Page(&host, true, layers.get(), 1.0, "Haupt", true));
  ASSERT_EQ(main->GetLayerCount(), 3);
  EXPECT_DOUBLE_EQ(Real(*main, 0, Page::kThickness), 175);
  EXPECT_EQ(Real(*main, 0, Page::kMue1), 5);      // 4.6 rounded
  EXPECT_DOUBLE_EQ(Real(*main, 0, Page::kSd), 0.5);  // its own Sd
  EXPECT_EQ(Text(*main, 1, Page::kGroup), "Holz");  // no type: the display type's text
  EXPECT_DOUBLE_EQ(Real(*main, 1, Page::kSd), 4.0); // µ1 20 × 0.2 m
  EXPECT_EQ(Real(*main, 2, Page::kMue1), 0);         // 0.4 rounded
  // A mirror: the same rows, cells and row ids.
  Page* mirror = host.Add(new Page(&host, main, true));
  ASSERT_EQ(mirror->GetLayerCount(), 3);
  for (long r = 0; r < 3; ++r) {
    BSTR a = nullptr, b = nullptr;
    Row(*main, r)->get_RowId(&a);
    Row(*mirror, r)->get_RowId(&b);
    com::Bstr ownedA, ownedB;
    ownedA.Attach(a);
    ownedB.Attach(b);
    EXPECT_FALSE(ownedA.str().empty());
    EXPECT_EQ(ownedA.str(), ownedB.str());
    for (long c = 0; c < Page::kColumnCount; ++c) EXPECT_EQ(Text(*main, r, c), Text(*mirror, r, c)) << r << "/" << c;
  }
  // The catalogue's 17.5 cm at the unit 1000 and 100 both as the model's 0.175 m.
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  com::ComPtr<IZelWallLayer> layer;
  ASSERT_EQ(LayersOf(structure.get())->GetAt(com::Variant(static_cast<LONG>(0)), &layer), S_OK);
  // The catalogue stores centimetres and the model metres: 17.5 cm is 0.175 m, and at the unit
  // 1000 the page shows 175, the same as for the concrete layer above.
  layer->put_Thickness(com::Variant(17.5));
  Page* catalogue = host.Add(new Page(&host, false, LayersOf(structure.get()).get(), 0.12, "Rippe", true));
  EXPECT_DOUBLE_EQ(Real(*catalogue, 0, Page::kThickness), 175);
  // Groups: each once, sorted ignoring case; textures: 14 defaults give one empty option.
  const std::vector<std::string> groups = ComboTexts(*main, Page::kGroup);
  ASSERT_FALSE(groups.empty());
  // A set drops duplicates, so equal sizes mean that no group is listed twice.
  EXPECT_EQ(std::set<std::string>(groups.begin(), groups.end()).size(), groups.size());
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Gipsbauplatten"), groups.end());
  EXPECT_EQ(ComboTexts(*main, Page::kHatch).size(), 14u);
  EXPECT_EQ(ComboTexts(*main, Page::kTexture), std::vector<std::string>{""});
  // The main page: no share field, no "%".
  EXPECT_TRUE(main->Field(419)->isReadOnly());
  // The host is not shown in this test, so isVisible would be false for all its widgets;
  // isVisibleTo tells whether the widget would appear once the page does.
  EXPECT_FALSE(main->findChild<QWidget*>("1377")->isVisibleTo(main));
  EXPECT_TRUE(catalogue->findChild<QWidget*>("1377")->isVisibleTo(catalogue));
}

TEST_F(LayerPage, EditingTakesMaterialsKeepsOneMainLayerAndSd) {
  Host host;
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  Page* first = host.Add(new Page(&host, true, LayersOf(structure.get()).get(), 0.88, "Hauptaufbau", true));
  Page* second = host.Add(new Page(&host, false, "Rippe", true));
  AddRow(*second, "Holz", "Fichte", 160, 0.13, 40, 0, "Holz");
  AddRow(*second, "Putz", "Kalkputz", 12.5, 0.7, 15, 0, "Putz");
  // A material chosen from the options: the plain name and the catalogue's values.
  const double thickness = Real(*first, 0, Page::kThickness);
  // A texture is put in first so that its removal can be seen once another material is taken.
  SetCell(*first, 0, Page::kTexture, com::Variant("Holz1"));
  // The material options are read after this call because the page prepares them for the row when
  // editing starts.
  first->OnItemEditBeginListmaterials(0, Page::kMaterial, com::Variant(), nullptr);
  const std::vector<std::string> options = ComboTexts(*first, Page::kMaterial);
  ASSERT_GE(options.size(), 2u);
  const std::string current = Text(*first, 0, Page::kMaterial);
  std::string choice;
  // The options have the form of a name followed by " [" and more text. The loop keeps the last
  // one whose name is not the current material's, so the edit below is a real change and the host
  // has to be told.
  for (const std::string& o : options)
    if (o.rfind(current + " [", 0) != 0) choice = o;
  ASSERT_FALSE(choice.empty());
  // Only the part before " [" is the material's name; that is what the cell must show and what the
  // catalogue is asked for.
  const std::string name = choice.substr(0, choice.find(" ["));
  int told = host.changed;
  BOOL result = FALSE;
  first->OnItemEditEndListmaterials(0, Page::kMaterial, com::Variant(choice), &result);
  EXPECT_TRUE(result);
  EXPECT_EQ(Text(*first, 0, Page::kMaterial), name);
  EXPECT_EQ(Text(*first, 0, Page::kTexture), "");
  EXPECT_DOUBLE_EQ(Real(*first, 0, Page::kThickness), thickness);
  EXPECT_EQ(host.changed, told + 1);
  com::ComPtr<IZelWallMaterialCollection> materials;
  root->get_WallMaterials(&materials);
  com::ComPtr<IZelWallMaterial> material;
  ASSERT_EQ(materials->GetWithName(com::Bstr(name), &material), S_OK);
  com::Variant lambda;
  material->get_Lambda(&lambda);
  EXPECT_DOUBLE_EQ(Real(*first, 0, Page::kLambda), lambda.dblVal);
  // The same material again: nothing for the host.
  told = host.changed;
  first->OnItemEditEndListmaterials(0, Page::kMaterial, com::Variant(choice), &result);
  EXPECT_EQ(host.changed, told);
  // A typed text no option equals stays as typed.
  first->OnItemEditEndListmaterials(0, Page::kMaterial, com::Variant("Gips"), &result);
  EXPECT_EQ(Text(*first, 0, Page::kMaterial), "Gips");

  // The main flag of page 2 clears every other row on every page.
  SetCell(*first, 1, Page::kMain, com::Variant(true));
  SetCell(*second, 0, Page::kMain, com::Variant(true));
  SetCell(*second, 1, Page::kMain, com::Variant(true));
  second->OnItemEditEndListmaterials(1, Page::kMain, com::Variant(true), &result);
  for (long r = 0; r < first->GetLayerCount(); ++r) EXPECT_EQ(Text(*first, r, Page::kMain), "0") << r;
  EXPECT_EQ(Text(*second, 0, Page::kMain), "0");
  // A true flag reads as "-1" in text form, so the check is only that it is not "0".
  EXPECT_NE(Text(*second, 1, Page::kMain), "0");

  // 300 mm with µ1 5: Sd 1.5; µ1 0 is refused (told), µ1 and Sd stay.
  SetCell(*second, 0, Page::kMue1, com::Variant(static_cast<LONG>(5)));
  // The handler gets the new value as an argument and has to calculate with it: 300 mm is 0.3 m,
  // and 0.3 × 5 gives an Sd of 1.5.
  second->OnItemEditEndListmaterials(0, Page::kThickness, com::Variant(300.0), &result);
  EXPECT_DOUBLE_EQ(Real(*second, 0, Page::kSd), 1.5);
  {
    // This counter hides the outer told and counts messages, not calls of the host; the runner
    // replaced here is put back at the end of the block.
    int told = 0;
    hmqt::Runners refusing;
    refusing.message = [&](QWidget*, const std::string&, const std::string&, QMessageBox::Icon) { ++told; };
    hmqt::ScopedRunners scopedRefusing(refusing);
    second->OnItemEditEndListmaterials(0, Page::kMue1, com::Variant(static_cast<LONG>(0)), &result);
    EXPECT_EQ(told, 1);
  }
  EXPECT_DOUBLE_EQ(Real(*second, 0, Page::kMue1), 5);
  EXPECT_DOUBLE_EQ(Real(*second, 0, Page::kSd), 1.5);

  // Shares: the main page hides its share and U-value at (rounded) 100 %.
  struct Share {
    double share;
    bool shown;
  };
  // 0.998 is 99.8 %, which rounds to 100 and hides the fields just as 1.0 does. The second page is
  // no main page and shows its fields whatever its share is.
  for (const Share& s : {Share{0.998, false}, Share{1.0, false}, Share{0.8, true}}) {
    first->SetLayerPart(s.share);
    EXPECT_EQ(first->Field(314)->isVisibleTo(first), s.shown) << s.share;
    EXPECT_EQ(first->Field(419)->isVisibleTo(first), s.shown) << s.share;
    second->SetLayerPart(s.share);
    EXPECT_TRUE(second->Field(314)->isVisibleTo(second));
  }
  // The caption: name and total thickness (300 + 12.5 mm).
  second->OnChangeName();
  EXPECT_EQ(host.tabs->GetTabText(1), "Rippe (312.50 mm)");
  SetCell(*second, 0, Page::kThickness, com::Variant(160.0));
  // The cell was written directly, so the caption has to be refreshed by hand: 160 + 12.5 = 172.50
  // mm.
  second->OnChangeName();
  EXPECT_TRUE(host.tabs->GetTabText(1).endsWith("(172.50 mm)"));
}

TEST_F(LayerPage, StoresIntoModelAndCatalogue) {
  Host host;
  Page* main = host.Add(new Page(&host, true, "Haupt", true));
  Page* sub = host.Add(new Page(&host, false, nullptr, 0.125, "Rippe", true));
  AddRow(*main, "Dämmstoffe", "Mineralwolle", 160, 0.04, 1, 0, "Dämmstoffe");
  AddRow(*main, "Holzwerkstoffe", "OSB", 15, 0.13, 200, 0, "Holzwerkstoffe");
  // This hatch text is in no list; storing such a row must still work and gives display type 0.
  AddRow(*main, "Putz", "Kalkputz", 10, 0.7, 15, 0, "kein Schraffurtext");
  AddRow(*sub, "Holz", "Fichte", 160, 0.13, 40, 0, "Holz");
  // Into a layer set of five layers: three, in row order, named by group, in metres.
  auto set = LayerSet();
  // Five old layers against three rows: the store has to take away the surplus as well as
  // overwrite, and no "Alt" may be left.
  for (int i = 0; i < 5; ++i) AddModelLayer(set.get(), "Alt", 0.1, 1, 0, 0);
  // Prepare comes before storing and tells whether the page can be stored at all; a page that was
  // read only in part returns false here.
  ASSERT_TRUE(main->Prepare());
  ASSERT_TRUE(main->StoreMainLayer(set.get()));
  com::ComPtr<IZelMaterialLayerCollection> layers;
  ASSERT_EQ(set->get_MaterialLayers(&layers), S_OK);
  ASSERT_EQ(CountOf(layers.get()), 3);
  const char* groups[] = {"Dämmstoffe", "Holzwerkstoffe", "Putz"};
  const LONG types[] = {2, 10, 0};
  for (LONG i = 0; i < 3; ++i) {
    com::ComPtr<IZelMaterialLayer> layer;
    ASSERT_EQ(layers->GetAt(com::Variant(i), &layer), S_OK);
    BSTR name = nullptr;
    layer->get_Name(&name);
    com::Bstr owned;
    owned.Attach(name);
    EXPECT_EQ(owned.str(), groups[i]);
    com::ComPtr<IZelMaterial> material;
    layer->get_Material(&material);
    // Inside the loop, main is the layer's flag and hides the page of that name.
    com::Variant type, main;
    material->get_DisplayType(&type);
    // Converted in place to a long, so that the comparison does not depend on the number type the
    // model hands out.
    VariantChangeType(&type, &type, 0, VT_I4);
    EXPECT_EQ(type.lVal, types[i]);
    layer->get_Main(&main);
    EXPECT_EQ(main.boolVal, VARIANT_FALSE);
  }
  com::ComPtr<IZelMaterialLayer> firstLayer;
  layers->GetAt(com::Variant(static_cast<LONG>(0)), &firstLayer);
  com::Variant metres;
  firstLayer->get_Thickness(&metres);
  EXPECT_DOUBLE_EQ(metres.dblVal, 0.16);
  // A sublayer: its share from the field.
  com::ComPtr<IZelMaterialSublayer> sublayer;
  ASSERT_EQ(set->NewMaterialSublayer(com::Bstr(sub->GetLayerName()), &sublayer), S_OK);
  // StoreLayer is the way for sublayers: besides the rows it writes the share, here the 0.125
  // given to the constructor.
  ASSERT_TRUE(sub->StoreLayer(sublayer.get()));
  com::Variant part;
  sublayer->get_SublayerPart(&part);
  EXPECT_DOUBLE_EQ(part.dblVal, 0.125);

  // Into a catalogue structure: "LAYER_0" ... in centimetres.
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  // The same call with a catalogue structure takes the rows over in the catalogue's terms: 160 mm
  // becomes 16.0 cm where the model got 0.16 m, and the names are numbered, not taken from the
  // groups.
  ASSERT_TRUE(main->StoreMainLayer(structure.get()));
  auto walls = LayersOf(structure.get());
  com::Variant count;
  walls->get_Count(&count);
  ASSERT_EQ(count.lVal, 3);
  for (LONG i = 0; i < 3; ++i) {
    com::ComPtr<IZelWallLayer> layer;
    walls->GetAt(com::Variant(i), &layer);
    BSTR name = nullptr;
    layer->get_Name(&name);
    com::Bstr owned;
    owned.Attach(name);
    EXPECT_EQ(owned.str(), "LAYER_" + std::to_string(i));
  }
  com::ComPtr<IZelWallLayer> layer0;
  walls->GetAt(com::Variant(static_cast<LONG>(0)), &layer0);
  com::Variant centimetres;
  layer0->get_Thickness(&centimetres);
  EXPECT_DOUBLE_EQ(centimetres.dblVal, 16.0);
  // A wrong target is refused; an empty page empties its target.
  EXPECT_FALSE(main->StoreLayer(set.get()));
  Page* empty = host.Add(new Page(&host, true, "Leer", true));
  ASSERT_TRUE(empty->StoreMainLayer(set.get()));
  // layers was fetched before this store and still shows the new count, so the collection is a
  // live view of the set and not a copy.
  EXPECT_EQ(CountOf(layers.get()), 0);
  // A page without layers has no U- or R-value: the dash and the reason,
  // never 0.000.
  empty->CalcUValue(0.13, 0.04);
  for (int id : {314, 315}) {
    EXPECT_EQ(empty->Field(id)->text(), QString::fromUtf8("–")) << id;
    EXPECT_EQ(empty->Field(id)->toolTip(), QString::fromUtf8("keine Schichten")) << id;
  }
  // Values of a row for the hosts' calculations; an index past the rows.
  double d = 1, lambda = 1;
  int type = 1;
  ASSERT_TRUE(main->GetLayerValue(1, d, lambda, type));
  EXPECT_DOUBLE_EQ(d, 0.015);
  EXPECT_EQ(type, 10);
  EXPECT_FALSE(main->GetLayerValue(main->GetLayerCount(), d, lambda, type));
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(lambda, 0.0);
  EXPECT_EQ(type, -1);
  // A page never made has no rows.
  Page unmade(&host, false, "x", true);
  EXPECT_EQ(unmade.GetLayerCount(), 0);
}

// A catalogue layer collection whose second layer cannot be read.
class HalfReadable : public layerstest::StandIn<IZelWallLayerCollection> {
 public:
  explicit HalfReadable(IZelWallLayerCollection* real) : real_(real) {}
  HRESULT get_Count(VARIANT* pVal) override { return real_->get_Count(pVal); }
  HRESULT GetAt(VARIANT Index, IZelWallLayer** pVal) override {
    // Only index 1, passed as a long, fails; the count is still the real one, so the page sees
    // that more layers were promised than it could read. All other members answer E_NOTIMPL, since
    // a page needs just the count and GetAt to fill itself.
    if (Index.vt == VT_I4 && Index.lVal == 1) return E_FAIL;
    return real_->GetAt(Index, pVal);
  }
  HRESULT GetWithName(BSTR, IZelWallLayer**) override { return E_NOTIMPL; }
  HRESULT Open(BSTR, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Save(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT NewItem(BSTR, IZelWallLayer**) override { return E_NOTIMPL; }
  HRESULT RemoveAll() override { return E_NOTIMPL; }
  HRESULT FindWithName(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Restore(VARIANT*) override { return E_NOTIMPL; }
  HRESULT Flush(VARIANT*) override { return E_NOTIMPL; }
  HRESULT Import(BSTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  IZelWallLayerCollection* real_;
};

TEST_F(LayerPage, APartlyReadPageRefusesToStore) {
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  auto layers = LayersOf(structure.get());
  com::Variant before;
  ASSERT_EQ(layers->get_Count(&before), S_OK);
  // Declared outside the block because the page inside may hold references to it, and Release does
  // not delete this object. Once the host is gone the count must be back at its first reference.
  HalfReadable source(layers.get());
  {
    Host host;
    Page* page = host.Add(new Page(&host, true, &source, 0.88, "Haupt", true));
    // Filling stops at the layer that cannot be read and does not skip it: the structure has more
    // than three layers, and only the one before the failure is there.
    EXPECT_EQ(page->GetLayerCount(), 1);
    EXPECT_FALSE(page->IsStorable());
    EXPECT_FALSE(page->Prepare());
    // Storing the one row would replace the structure's complete layers with a fragment, so the
    // page has to refuse even if the caller goes on after Prepare said no.
    EXPECT_FALSE(page->StoreMainLayer(structure.get()));
    // Filled again from a readable source, it stores.
    page->FillLayerList(layers.get());
    EXPECT_TRUE(page->IsStorable());
  }
  com::Variant after;
  layers->get_Count(&after);
  EXPECT_EQ(after.lVal, before.lVal);
  EXPECT_EQ(source.refs_, 1u);
}

TEST_F(LayerPage, MenuCommandsClipboardAndMarks) {
  // Items get command ids from 22000 upwards in the order of the file, so 22002 is OnInsertLayer
  // and 22003 is OnCopyList. The first method is written in lower case to show that the name is
  // matched without regard to case.
  WriteMenu(R"(<?xml version="1.0" encoding="UTF-8"?>
<MENUS><POPUP NAME="WALLSTRUCTURELAYER">
<ITEM TYPE="STRING"><STRING>a</STRING><METHOD>oncopylayer</METHOD></ITEM>
<ITEM TYPE="STRING"><STRING>b</STRING><METHOD>OnInsertElement</METHOD></ITEM>
<ITEM TYPE="STRING"><STRING>c</STRING><METHOD>OnInsertLayer</METHOD></ITEM>
<ITEM TYPE="STRING"><STRING>d</STRING><METHOD>OnCopyList</METHOD></ITEM>
</POPUP></MENUS>)");
  std::vector<std::string> messages;
  hmqt::Runners runners;
  runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
    messages.push_back(text);
    // No to each question, so the copy at the end of the test must leave the rows as they are.
    return QMessageBox::No;
  };
  runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  hmqt::ScopedRunners scoped(runners);
  Host host;
  Page* page = host.Add(new Page(&host, true, "Haupt", true));
  ASSERT_TRUE(page->HasContextMenu());
  // Row 0 is complete, row 1 has no thickness and row 2 has no λ; the last two are there for the
  // marks checked further down.
  AddRow(*page, "Putz", "Kalkputz", 15, 0.7, 15, 0.225, "Putz");
  AddRow(*page, "Holz", "Fichte", 0, 0.13, 40, 0, "Holz");
  AddRow(*page, "Holz", "Fichte", 20, 0, 40, 0, "Holz");
  // A known text, so that a command which does nothing can be told from one that wrote to the
  // clipboard.
  QGuiApplication::clipboard()->setText("leer");
  page->SetClickedRow(0);
  page->OnMenuCommand(22001);  // OnInsertElement: nothing
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "leer");
  // Set again before the next command, because a command uses the clicked row and leaves it at -1.
  page->SetClickedRow(0);
  page->OnMenuCommand(22000);  // "oncopylayer"
  EXPECT_EQ(page->ClickedRow(), -1);
  // The line carries the thickness in metres, 15 mm as 0.015, whatever unit the page shows. That
  // is what lets a page with another unit paste it.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Putz;Kalkputz;0.015;0.7;15;20;1600;0.225;Putz;;0\n");
  // Pasted on a page with the unit 10: 0.15.
  SetUnit(10);
  Page* other = host.Add(new Page(&host, false, "Dezimeter", true));
  other->OnMenuCommand(22002);
  ASSERT_EQ(other->GetLayerCount(), 1);
  // 0.015 m × 10 = 0.15 in the unit of the pasting page.
  EXPECT_NEAR(Real(*other, 0, Page::kThickness), 0.15, 1e-12);
  EXPECT_EQ(Text(*other, 0, Page::kMaterial), "Kalkputz");
  // The HTML table: escaped, metres under "Dicke [m]", the hatch as its index;
  // pasting it is refused.
  SetCell(*page, 0, Page::kMaterial, com::Variant("Kalk <&> putz"));
  page->OnMenuCommand(22003);
  const QString table = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(table.contains("<th>Dicke [m]</th>")) << table.toStdString();
  EXPECT_TRUE(table.contains("<td>Kalk &lt;&amp;&gt; putz</td><td>0.015</td>")) << table.toStdString();
  // This is the row without thickness: its λ, µ1, µ2 and density, an Sd of 0, and 5 for the hatch
  // "Holz".
  EXPECT_TRUE(table.contains("<td>0.13</td><td>40</td><td>20</td><td>1600</td><td>0</td><td>5</td>"))
      << table.toStdString();
  other->OnMenuCommand(22002);
  // Exactly one message so far: the copies and the first paste said nothing, and only the pasted
  // table was refused.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Unbekanntes Datenformat in Zwischenablage.");
  EXPECT_EQ(other->GetLayerCount(), 1);
  // Marks of the U-value: no thickness orange, no lambda yellow, both R 0.
  page->CalcUValue(0.13, 0.04);
  ColorType colour{};
  Row(*page, 1)->get_BkColor(3, &colour);
  EXPECT_EQ(static_cast<long>(colour), 105);
  Row(*page, 2)->get_BkColor(3, &colour);
  EXPECT_EQ(static_cast<long>(colour), 145);
  // The resistance is set to 0 for both defects, so a missing λ does not end in a division by
  // zero.
  EXPECT_EQ(Real(*page, 1, Page::kR), 0.0);
  EXPECT_EQ(Real(*page, 2, Page::kR), 0.0);
  // 0.015 / 0.7 = 0.0214..., rounded to 0.021.
  EXPECT_NEAR(Real(*page, 0, Page::kR), 0.021, 1e-12);  // 0.015 / 0.7 at three decimals
  EXPECT_EQ(Real(*page, 2, Page::kNr), 3);
  // Rows without thickness or λ allow no U- or R-value: the page shows a
  // dash and the first defect as the fields' tip.
  for (int id : {314, 315}) {
    EXPECT_EQ(page->Field(id)->text(), QString::fromUtf8("–")) << id;
    // Layers are counted from 1 here, so "Schicht 2" is row 1. Row 2 lacks its λ as well but is
    // not named, since only the first defect goes into the tip.
    EXPECT_EQ(page->Field(id)->toolTip(), QString::fromUtf8("Dicke ≤ 0 in Schicht 2 (Fichte)")) << id;
  }
  // A copy of layers over rows asks 61487; No keeps them.
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  merulin::LayerEnvironment().chooseLayers = [&](IZelBuilding*, QWidget*, std::vector<long>&) -> IUnknown* {
    com::ComPtr<IZelWallLayerCollection> layers = LayersOf(structure.get());
    // Detach gives the reference away with the raw pointer, so the page that asked for the layers
    // has to release it.
    return layers.Detach();
  };
  page->OnCopyLayers();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Sollen die vorhandenen Schichten überschrieben werden ?");
  EXPECT_EQ(page->GetLayerCount(), 3);
  EXPECT_EQ(Text(*page, 0, Page::kMaterial), "Kalk <&> putz");
}

// The page's export: the list asks where the file goes, offering the
// page's name; cancelled, nothing is written and nothing said; a file that
// cannot be written is told once, with "Export nach Excel fehlgeschlagen.",
// the file and the reason.
TEST_F(LayerPage, ExportAsksWhereAndTellsAFailureOnce) {
  hmqt::Profile tabulo("Halvemark\\Tabulo");
  tabulo.SetString("", "ExportFolder", folder + "export");
  QDir().mkpath(QString::fromStdString(folder + "export"));
  // Opening the file after the export is switched off, so the test starts no other program.
  tabulo.SetDword("", "OpenAfterExport", 0);
  ASSERT_TRUE(testsupport::WriteFile(folder + "plain.txt", "x"));
  std::vector<std::string> messages;
  std::vector<hmqt::FileChoice> choices;
  // One answer per export, in order: cancelled, a path that can be written, and a path below
  // plain.txt, which cannot serve as a folder because it is a file.
  std::deque<std::optional<std::string>> answers = {std::nullopt, folder + "Wand.xlsx",
                                                    folder + "plain.txt/Wand.xlsx"};
  hmqt::Runners runners;
  runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
    messages.push_back(text);
    return QMessageBox::Ok;
  };
  runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  runners.chooseFile = [&](QWidget*, const hmqt::FileChoice& choice) -> std::optional<std::string> {
    choices.push_back(choice);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  };
  hmqt::ScopedRunners scoped(runners);
  Host host;
  Page* page = host.Add(new Page(&host, true, "Haupt", true));
  AddRow(*page, "Putz", "Kalkputz", 15, 0.7, 15, 0.225, "Putz");
  page->OnExportExcel();  // cancelled
  EXPECT_EQ(messages, std::vector<std::string>{});
  // The cancelled export must not leave even an empty file in the folder it offered.
  EXPECT_TRUE(QDir(QString::fromStdString(folder + "export")).isEmpty());
  page->OnExportExcel();  // Wand.xlsx
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "Wand.xlsx")));
  page->OnExportExcel();  // below a file
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].folder, folder + "export");
  EXPECT_EQ(choices[0].name, "Haupt.xlsx");
  ASSERT_EQ(messages.size(), 1u);
  // Asking rfind for position 0 tests that the message begins with this sentence; the file and the
  // reason come after it and are checked separately.
  EXPECT_EQ(messages[0].rfind("Export nach Excel fehlgeschlagen.", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("\"" + folder + "plain.txt/Wand.xlsx\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("im Pfad steht eine Datei, wo ein Ordner sein müsste"), std::string::npos) << messages[0];
  // These settings are kept outside the test's folder, so they are taken out again for later
  // tests.
  tabulo.Remove("", "ExportFolder");
  tabulo.Remove("", "OpenAfterExport");
}

using layerstest::GridOf;
using layerstest::TypeInto;

// A thickness of 0 or below, and a λ, µ or ρ the one material value check
// refuses, typed into a row, is refused with a message with the warning
// icon, the cell keeping its value and the host told nothing; a value it
// takes is taken. A pasted layer line goes through the same checks.
TEST_F(LayerPage, AThicknessOrLambdaNotAbove0IsRefusedWhereTyped) {
  std::vector<std::string> messages;
  std::vector<QMessageBox::Icon> icons;
  hmqt::Runners runners;
  runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
    messages.push_back(text);
    icons.push_back(QMessageBox::Question);
    return QMessageBox::Ok;
  };
  runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon icon) {
    messages.push_back(text);
    icons.push_back(icon);
  };
  hmqt::ScopedRunners scoped(runners);
  Host host;
  Page* page = host.Add(new Page(&host, true, "Haupt", true));
  // This test types real keys, so the host has to be on the screen: the cell's editor is looked up
  // by its visibility.
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  AddRow(*page, "Putz", "Kalkputz", 200, 0.7, 15, 0, "Putz");
  struct Case {
    long column;
    const char* typed;
    bool refused;
    double after;  // the cell afterwards
  };
  // Comma and point both count as the decimal sign: "0,035" gives 0.035, and "-0.04" is read as
  // negative and refused. For µ1 the limit lies at 1: 0,5 is refused and 1 is taken.
  const Case cases[] = {
      {Page::kThickness, "0", true, 200},    {Page::kThickness, "-50", true, 200},
      {Page::kThickness, "-0,5", true, 200}, {Page::kThickness, "120", false, 120},
      {Page::kLambda, "0", true, 0.7},       {Page::kLambda, "-0.04", true, 0.7},
      {Page::kLambda, "0,035", false, 0.035},
      {Page::kLambda, "-1", true, 0.7},      {Page::kLambda, "0,04", false, 0.04},
      {Page::kMue1, "0", true, 15},          {Page::kMue1, "0,5", true, 15},
      {Page::kMue1, "-1", true, 15},         {Page::kMue1, "1", false, 1},
      {Page::kMue2, "0,5", true, 20},        {Page::kDensity, "0", true, 1600},
      {Page::kDensity, "-5", true, 1600},    {Page::kDensity, "30", false, 30},
  };
  // The expected text depends on the column only: the rule text for µ1 is asked with 0 and has to
  // match for 0,5 and -1 as well.
  const auto refusal = [](long column) {
    switch (column) {
      case Page::kThickness: return merulin::RefusedThicknessText();
      case Page::kLambda: return merulin::RefusedLambdaText();
      case Page::kMue1: return merulin::RefusedValueText(merulin::MaterialValueRule(merulin::MaterialValue::Mue1, 0));
      case Page::kMue2: return merulin::RefusedValueText(merulin::MaterialValueRule(merulin::MaterialValue::Mue2, 0.5));
      default: return merulin::RefusedValueText(merulin::MaterialValueRule(merulin::MaterialValue::Density, 0));
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + c.typed);
    // All five cells go back to valid values before each case, so that a refused entry has a known
    // value to keep and an accepted one, such as a thickness of 120, does not carry over into the
    // next case.
    SetCell(*page, 0, Page::kThickness, com::Variant(200.0));
    SetCell(*page, 0, Page::kLambda, com::Variant(0.7));
    SetCell(*page, 0, Page::kMue1, com::Variant(15.0));
    SetCell(*page, 0, Page::kMue2, com::Variant(20.0));
    SetCell(*page, 0, Page::kDensity, com::Variant(1600.0));
    messages.clear();
    icons.clear();
    const int told = host.changed;
    TypeInto(*page, 0, c.column, QString::fromUtf8(c.typed));
    EXPECT_DOUBLE_EQ(Real(*page, 0, c.column), c.after);
    if (c.refused) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], refusal(c.column));
      EXPECT_EQ(icons[0], QMessageBox::Warning);
      EXPECT_EQ(host.changed, told);
    } else {
      EXPECT_TRUE(messages.empty());
      // An accepted value tells the host once, not once per cell that changes with it.
      EXPECT_EQ(host.changed, told + 1);
    }
  }
  // "Schicht einfügen": a pasted line goes through the same checks as
  // typed values; a refused line adds no row and is told with the warning
  // icon, a line the checks take is added.
  const auto rule = [](merulin::MaterialValue which, double value) {
    return merulin::RefusedValueText(merulin::MaterialValueRule(which, value));
  };
  // Each refused line differs from a valid one in a single field: thickness, λ, µ1, µ2 or density.
  // Thickness is in metres, so 0.02 is 20 mm. The last line shows a limit of the checks: a µ2 of 0
  // is taken, although 0.5 is refused.
  const struct Pasted {
    const char* line;
    std::string refusal;  // "" for a line that is taken
  } pasted[] = {
      {"Putz;Kalkputz;0;0.7;15;20;1600;0;Putz;;0\n", merulin::RefusedThicknessText()},
      {"Putz;Kalkputz;0.02;0;15;20;1600;0;Putz;;0\n", rule(merulin::MaterialValue::Lambda, 0)},
      {"Putz;Kalkputz;0.02;-1;15;20;1600;0;Putz;;0\n", rule(merulin::MaterialValue::Lambda, -1)},
      {"Putz;Kalkputz;0.02;0.7;0;20;1600;0;Putz;;0\n", rule(merulin::MaterialValue::Mue1, 0)},
      {"Putz;Kalkputz;0.02;0.7;0.5;20;1600;0;Putz;;0\n", rule(merulin::MaterialValue::Mue1, 0.5)},
      {"Putz;Kalkputz;0.02;0.7;15;0.5;1600;0;Putz;;0\n", rule(merulin::MaterialValue::Mue2, 0.5)},
      {"Putz;Kalkputz;0.02;0.7;15;20;0;0;Putz;;0\n", rule(merulin::MaterialValue::Density, 0)},
      {"Putz;Kalkputz;0.02;0.7;15;0;1600;0;Putz;;0\n", ""},
  };
  for (const Pasted& p : pasted) {
    SCOPED_TRACE(p.line);
    // Counted anew for each line, since an accepted line leaves the page one row longer.
    const int rows = page->GetLayerCount();
    messages.clear();
    icons.clear();
    QGuiApplication::clipboard()->setText(p.line);
    page->SetClickedRow(0);
    page->OnInsertLayer();
    if (p.refusal.empty()) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(page->GetLayerCount(), rows + 1);
      continue;
    }
    EXPECT_EQ(page->GetLayerCount(), rows);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], p.refusal);
    EXPECT_EQ(icons[0], QMessageBox::Warning);
  }
}

TEST_F(LayerPage, RightClickAndDoubleClickRunTheShippedMenu) {
  int opened = 0;
  // Counts the calls in place of opening the material dialog, which would wait for a user; true
  // reports that it was handled.
  merulin::LayerEnvironment().materialList = [&](Page&) {
    ++opened;
    return true;
  };
  // The shipped menu's second item inserts a row below the clicked one.
  auto& tracker = CZelPopupMenu::Tracker();
  // The tracker is shared by all popup menus. It is kept here and put back right after the click,
  // before the first ASSERT, so that a failing test cannot leave its own tracker to the tests
  // after it.
  const auto kept = tracker;
  // Picks the second item without showing the menu, by returning the command id the action
  // carries; 0 means nothing was chosen.
  tracker = [](QMenu& menu, const QPoint&) { return menu.actions().size() > 1 ? menu.actions()[1]->data().toInt() : 0; };
  Host host;
  Page* page = host.Add(new Page(&host, true, "Haupt", true));
  AddRow(*page, "Holz", "Fichte", 20, 0.13, 40, 0, "Holz");
  AddRow(*page, "Putz", "Kalkputz", 15, 0.7, 15, 0, "Putz");
  BOOL result = FALSE;
  page->OnItemRightClick(0, 1, 5, 5, &result);
  tracker = kept;
  EXPECT_TRUE(result);
  ASSERT_EQ(page->GetLayerCount(), 3);
  // The new row is empty and sits between the two, so the plaster that was row 1 is now row 2.
  EXPECT_EQ(Text(*page, 1, Page::kMaterial), "");
  EXPECT_EQ(Text(*page, 2, Page::kMaterial), "Kalkputz");
  // The default command, "OnInsertMaterial", opens the master data.
  result = FALSE;
  page->OnItemDblClick(0, 1, &result);
  EXPECT_TRUE(result);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(page->ClickedRow(), -1);
}

TEST_F(LayerPage, WithoutMenuFileThePageStillWorks) {
  // SetUp has written the file, so it is removed before the page is made.
  QFile::remove(QString::fromStdString(folder + "system/config/buildingelementsmenu.cfg"));
  Host host;
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  Page* page = host.Add(new Page(&host, true, LayersOf(structure.get()).get(), 0.88, "Hauptaufbau", false));
  EXPECT_FALSE(page->HasContextMenu());
  EXPECT_GT(page->GetLayerCount(), 0);
  BOOL result = FALSE;
  page->OnItemDblClick(0, 1, &result);
  EXPECT_FALSE(result);
  // Read-only: no edits, "Einfügen" and "%" disabled.
  EXPECT_FALSE(page->findChild<QWidget*>("1278")->isEnabled());
  EXPECT_FALSE(page->findChild<QWidget*>("1377")->isEnabled());
  // Whether a page can be stored depends on whether its layers were read completely, not on
  // whether it can be edited.
  EXPECT_TRUE(page->IsStorable());
}

TEST_F(LayerPage, ScreenshotOfTheShippedStructure) {
  Host host;
  auto structure = Structure("Holzrahmenwand 16 cm, Holzfaser 6 cm");
  Page* main = host.Add(new Page(&host, true, LayersOf(structure.get()).get(), 0.88, "Hauptaufbau", true));
  com::ComPtr<IZelWallSublayerCollection> sublayers;
  ASSERT_EQ(structure->get_WallSublayers(&sublayers), S_OK);
  com::ComPtr<IZelWallSublayer> sublayer;
  ASSERT_EQ(sublayers->GetAt(com::Variant(static_cast<LONG>(0)), &sublayer), S_OK);
  com::ComPtr<IZelWallLayerCollection> subLayers;
  sublayer->get_WallLayers(&subLayers);
  host.Add(new Page(&host, false, subLayers.get(), 0.12, "Holzständer", true));
  host.show();
  main->CalcUValue(0.13, 0.04);
  EXPECT_GT(main->GetLayerCount(), 3);
  EXPECT_FALSE(main->Field(314)->GetText().empty());
  layerstest::Screenshot(host, "layer-page.png");
}

}  // namespace

namespace {

TEST_F(LayerPage, CopyDialogOffersComponentsPartsAndLayers) {
  ASSERT_EQ(testsupport::RegisterOnce(HM_QUADREL_PATH, ""), 0);  // the other file's project
  SetUnit(100);
  auto set = LayerSet();  // wall AW1
  // Without a type, the preview's group comes from display type 2, "Dämmstoffe"; 0.175 m at the
  // unit 100 is shown as 17.5.
  AddModelLayer(set.get(), "", 0.175, 1, 0, 2);
  com::ComPtr<IZelMaterialSublayer> s1, s2;
  ASSERT_EQ(set->put_LayerName(com::Bstr("Gefach")), S_OK);
  ASSERT_EQ(set->NewMaterialSublayer(com::Bstr("Ständer"), &s1), S_OK);
  ASSERT_EQ(set->NewMaterialSublayer(com::Bstr("Leer"), &s2), S_OK);
  com::ComPtr<IZelRoofCfg> roof;
  ASSERT_EQ(cfg->NewRoofCfg(com::Bstr("DA1"), &roof), S_OK);
  com::ComPtr<IZelWallCfg> second;
  // AW0 is created last but expected first in the list, which shows that the components are sorted
  // by name.
  ASSERT_EQ(cfg->NewWallCfg(com::Bstr("AW0"), &second), S_OK);
  std::vector<std::string> messages;
  int chosen = 0;
  hmqt::Runners runners;
  runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
    messages.push_back(text);
    return QMessageBox::Ok;
  };
  const std::string broken = folder + "kaputt.vep";
  ASSERT_TRUE(testsupport::WriteFile(broken, "kein Katalog"));
  runners.chooseFile = [&](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
    ++chosen;
    return broken;
  };
  hmqt::ScopedRunners scoped(runners);
  CCopyElementLayerDlg dlg(building.get());
  dlg.show();
  // The dialog fills its lists only once the event loop runs, so the test waits in steps of 20 ms,
  // one second at most, and goes on as soon as there is an entry.
  for (int i = 0; i < 50 && dlg.ComponentList()->count() == 0; ++i) QTest::qWait(20);
  EXPECT_EQ(chosen, 0);  // a building: no file choice first
  ASSERT_EQ(dlg.ComponentList()->count(), 3);
  EXPECT_EQ(dlg.ComponentList()->itemText(0), "AW0: ");
  EXPECT_EQ(dlg.ComponentList()->itemText(2), "DA1: ");
  // The first (sorted) component has no layers: OK stays off.
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1")->isEnabled());
  dlg.ComponentList()->setCurrentIndex(1);
  // The handler is called by hand after the index is set, so the test does not rely on a
  // programmatic change running it.
  dlg.OnSelchangeListelement();
  ASSERT_EQ(dlg.PartList()->count(), 3);
  // The main layer comes first under its own name, followed by the sublayers in the order they
  // were made: "Ständer" stands before "Leer", so the parts are not sorted.
  EXPECT_EQ(dlg.PartList()->itemText(0), "Gefach");
  EXPECT_EQ(dlg.PartList()->itemText(2), "Leer");
  EXPECT_TRUE(dlg.findChild<QPushButton*>("1")->isEnabled());
  _DTabuloClient preview(dlg.Preview()->dispatch());
  LONG rows = 0;
  preview.get_RowCount(&rows);
  ASSERT_EQ(rows, 1);
  com::ComPtr<IDispatch> at;
  preview.GetRow(0, at.GetAddressOf());
  com::ComPtr<ITabuRow> row;
  ASSERT_EQ(at.As(row), S_OK);
  com::Variant thickness, group;
  row->get_Value(3, &thickness);
  row->get_Value(1, &group);
  EXPECT_DOUBLE_EQ(thickness.dblVal, 17.5);
  EXPECT_EQ(group.str(), "Dämmstoffe");
  // An empty part: empty preview, OK off, no layers for the caller.
  dlg.PartList()->setCurrentIndex(2);
  dlg.OnSelchangeListpart();
  preview.get_RowCount(&rows);
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1")->isEnabled());
  // A broken file: 61483, the lists stay.
  dlg.OnSelectproject();
  ASSERT_EQ(messages.size(), 1u);
  // The sentence has 35 characters but 36 bytes, because the Ö takes two bytes in UTF-8 and substr
  // counts bytes.
  EXPECT_EQ(messages[0].substr(0, 36), "Fehler bei Öffnen der Projektdatei.");
  // With the file and what is wrong with it.
  EXPECT_NE(messages[0].find("\"" + broken + "\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("das ist keine XML-Datei (Zeile 1, Spalte 1)"), std::string::npos) << messages[0];
  EXPECT_EQ(dlg.ComponentList()->count(), 3);
  // Back to the main layer, OK: the caller gets its layers.
  dlg.PartList()->setCurrentIndex(0);
  dlg.OnSelchangeListpart();
  layerstest::Screenshot(dlg, "copy-element-layer.png");
  layerstest::Click(dlg, "1");
  com::ComPtr<IZelMaterialLayerCollection> layers;
  // The dialog hands the layers out with a reference for the caller; Attach takes it over without
  // adding another.
  layers.Attach(dlg.GetMaterialLayers());
  ASSERT_TRUE(layers);
  EXPECT_EQ(CountOf(layers.get()), 1);
}

TEST_F(LayerPage, CopyDialogWithoutBuildingAsksForAFileFirst) {
  int chosen = 0;
  hmqt::Runners runners;
  runners.chooseFile = [&](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
    ++chosen;
    return std::nullopt;
  };
  hmqt::ScopedRunners scoped(runners);
  CCopyElementLayerDlg dlg(nullptr);
  dlg.show();
  // The question for the file comes from the event loop after show, so the test waits up to a
  // second for it; after the cancel the dialog stays open with empty lists.
  for (int i = 0; i < 50 && chosen == 0; ++i) QTest::qWait(20);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(dlg.ComponentList()->count(), 0);
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1")->isEnabled());
}

}  // namespace

namespace {

// "Einfügen > Schichtaufbau kopieren ...": from a saved catalogue the user
// chooses two of a wall's five layers; only those two come into the page,
// on an empty page and, after Ja to "Sollen die vorhandenen Schichten
// überschrieben werden ?", over the page's rows. OK alone takes them all.
TEST_F(LayerPage, CopyTakesTheRowsChosenInASavedCatalogue) {
  ASSERT_EQ(testsupport::RegisterOnce(HM_QUADREL_PATH, ""), 0);  // the file's project
  SetUnit(1000);
  auto set = LayerSet();
  const char* const names[] = {"A", "B", "C", "D", "E"};
  // Five layers of 10, 20, 30, 40 and 50 mm with the materials "M A" to "M E", so that each row
  // can be recognised by both its name and its thickness.
  for (int i = 0; i < 5; ++i) AddModelLayer(set.get(), names[i], 0.01 * (i + 1), 10, 0, 1);
  const std::string saved = folder + "quelle.vep";
  com::Variant done;
  ASSERT_EQ(project->Save(com::Bstr(saved), &done), S_OK);
  ASSERT_TRUE(QFile::exists(QString::fromStdString(saved)));

  std::vector<std::string> asked;
  // Shared with the runner below: empty means that the preview's selection stays as the dialog
  // opened it, otherwise these row numbers replace it.
  std::vector<LONG> choice;
  int shown = 0;
  hmqt::Runners runners;
  runners.chooseFile = [&](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return saved; };
  runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
    asked.push_back(text);
    return QMessageBox::Yes;
  };
  runners.execDialog = [&](QDialog& d) {
    auto& copy = dynamic_cast<CCopyElementLayerDlg&>(d);
    copy.show();
    _DTabuloClient preview(copy.Preview()->dispatch());
    LONG rows = 0;
    // The file is loaded and the preview filled while events run; the wait ends at the fifth row
    // or after two seconds.
    for (int i = 0; i < 100 && rows < 5; ++i) {
      QTest::qWait(20);
      preview.get_RowCount(&rows);
    }
    EXPECT_EQ(rows, 5);
    ++shown;
    // Opened with every row chosen.
    EXPECT_EQ(copy.findChild<QPushButton*>("1")->isEnabled(), true);
    com::Variant all;
    preview.get_SelectedRows(&all);
    EXPECT_EQ(all.vt, VT_ARRAY | VT_I4);
    if (!choice.empty()) {
      SAFEARRAYBOUND bound{static_cast<ULONG>(choice.size()), 0};
      com::Variant chosen;
      // The variant owns the array from here on and frees it, so the array needs no destroy call
      // of its own.
      chosen.parray = SafeArrayCreate(VT_I4, 1, &bound);
      chosen.vt = VT_ARRAY | VT_I4;
      for (LONG i = 0; i < static_cast<LONG>(choice.size()); ++i)
        SafeArrayPutElement(chosen.parray, &i, &choice[static_cast<std::size_t>(i)]);
      preview.put_SelectedRows(chosen);
    }
    layerstest::Click(copy, "1");
    return copy.result();
  };
  hmqt::ScopedRunners scoped(runners);
  Host host;
  const auto materials = [](Page& page) {
    std::vector<std::string> out;
    for (int r = 0; r < page.GetLayerCount(); ++r)
      out.push_back(Text(page, r, Page::kMaterial) + " " + Text(page, r, Page::kThickness));
    return out;
  };
  const std::vector<std::string> chosen = {"M B 20", "M D 40"};

  // An empty page: the two rows, nothing asked.
  Page* empty = host.Add(new Page(&host, true, "Leer", true));
  // The rows are chosen in reverse order, and the page is still expected to get B before D: the
  // layers keep their order in the wall, not the order of the selection.
  choice = {3, 1};
  empty->OnCopyLayers();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(materials(*empty), chosen);

  // A page with rows: asked, Ja; the two rows replace them.
  Page* filled = host.Add(new Page(&host, false, "Gefüllt", true));
  AddRow(*filled, "Putz", "Kalkputz", 15, 0.7, 15, 0.225, "Putz");
  AddRow(*filled, "Putz", "Zementputz", 20, 1.6, 15, 0.3, "Putz");
  // choice still holds rows 3 and 1, so the same two layers come again and must replace both
  // existing rows, not follow them.
  filled->OnCopyLayers();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Sollen die vorhandenen Schichten überschrieben werden ?");
  EXPECT_EQ(materials(*filled), chosen);

  // Nothing narrowed: the whole wall.
  choice.clear();
  Page* whole = host.Add(new Page(&host, false, "Ganz", true));
  whole->OnCopyLayers();
  EXPECT_EQ(materials(*whole),
            (std::vector<std::string>{"M A 10", "M B 20", "M C 30", "M D 40", "M E 50"}));
}

}  // namespace

namespace {

// A double click on a row's material cell opens the material master data
// for that row: "Auswahl übernehmen" replaces the row's material (its
// group, values and name; its place and thickness stay) instead of
// appending a layer. Opened from "Einfügen", it still appends.
TEST_F(LayerPage, AChosenMaterialReplacesTheDoubleClickedRow) {
  // The callback refers to this variable, so giving it another name later in the test changes what
  // the next dialog chooses.
  std::string choose = "Zementputz";
  merulin::LayerEnvironment().materialList = [&](CWallstructureLayerDlg& page) {
    CMaterialListDlg dlg(&page);
    dlg.show();
    com::ComPtr<IZelWallMaterial> material;
    EXPECT_EQ(CMaterialListDlg::Materials()->GetWithName(com::Bstr(choose), &material), S_OK);
    EXPECT_TRUE(dlg.Grid()->SelectMaterial(material.get()));
    layerstest::Click(dlg, "3");  // "Auswahl übernehmen"
    // The button hands the material to the page while the dialog is open, so closing it with
    // reject afterwards does not take the choice back.
    dlg.reject();
    return true;
  };
  Host host;
  Page* page = host.Add(new Page(&host, true, "Haupt", true));
  AddRow(*page, "Putz", "Kalkputz", 15, 0.7, 15, 0.225, "Putz");
  AddRow(*page, "Dämmstoffe", "Mineralwolle", 120, 0.035, 1, 0.12, "Dämmung");
  BOOL result = FALSE;
  page->OnItemDblClick(0, Page::kMaterial, &result);
  ASSERT_EQ(page->GetLayerCount(), 2);
  EXPECT_EQ(Text(*page, 0, Page::kMaterial), "Zementputz");
  // 15 mm stays although the material changed: thickness belongs to the layer, while λ below is
  // the chosen material's 1.6 and no longer the row's 0.7.
  EXPECT_EQ(Real(*page, 0, Page::kThickness), 15);
  EXPECT_EQ(Real(*page, 0, Page::kLambda), 1.6);
  EXPECT_EQ(Text(*page, 1, Page::kMaterial), "Mineralwolle");
  // "Einfügen > Material einfügen ...": a new last layer.
  choose = "Kalkputz, Kalkzementputz";
  // No row is clicked on this way in, so the same dialog and the same button have to append; row 0
  // keeps the material from the double click.
  page->OnInsertMaterial();
  ASSERT_EQ(page->GetLayerCount(), 3);
  EXPECT_EQ(Text(*page, 0, Page::kMaterial), "Zementputz");
  EXPECT_EQ(Text(*page, 2, Page::kMaterial), "Kalkputz, Kalkzementputz");
}

}  // namespace

namespace {

// Every shipped structure of both countries, read into pages as the
// structure dialog and an element read it (a layer that names only its
// material takes that material's values), passes the one material value
// check: keeping or storing one unchanged is never refused for its values.
TEST_F(LayerPage, ShippedStructuresOfBothCountriesPassTheOneMaterialValueCheck) {
  for (const char* letter : {"D", "A"}) {
    SCOPED_TRACE(letter);
    // The catalogue opened by SetUp is released before the next one is opened into the same
    // pointer. The environment reads root at each call, so the pages made below look up materials
    // in the country's own catalogue.
    root.reset();
    ASSERT_NO_FATAL_FAILURE(
        layerstest::OpenCatalogue(root, testsupport::SourceDir() + "/data/system/config/" + letter));
    com::ComPtr<IZelWallStructureCollection> structures;
    ASSERT_EQ(root->get_WallStructures(&structures), S_OK);
    com::Variant count;
    ASSERT_EQ(structures->get_Count(&count), S_OK);
    // Without this check an empty catalogue would pass, since the loop would have nothing to test.
    ASSERT_GT(count.lVal, 0);
    int rows = 0;
    for (LONG i = 0; i < count.lVal; ++i) {
      com::ComPtr<IZelWallStructure> structure;
      ASSERT_EQ(structures->GetAt(com::Variant(i), &structure), S_OK);
      com::ComPtr<IZelWallSublayerCollection> sublayers;
      ASSERT_EQ(structure->get_WallSublayers(&sublayers), S_OK);
      com::Variant subs;
      ASSERT_EQ(sublayers->get_Count(&subs), S_OK);
      Host host;
      // One place for the main page and one for each sublayer: the main page reports as 0 and
      // sublayer k as k + 1, so a structure with two sublayers uses 0 to 2.
      merulin::LayerValuesCheck check(1 + subs.lVal);
      Page* main = host.Add(new Page(&host, true, LayersOf(structure.get()).get(), 1.0, "Haupt", false));
      main->CheckValues(check, 0);
      rows += main->GetLayerCount();
      for (LONG k = 0; k < subs.lVal; ++k) {
        com::ComPtr<IZelWallSublayer> sub;
        ASSERT_EQ(sublayers->GetAt(com::Variant(k), &sub), S_OK);
        com::ComPtr<IZelWallLayerCollection> layers;
        ASSERT_EQ(sub->get_WallLayers(&layers), S_OK);
        Page* page = host.Add(new Page(&host, false, layers.get(), 0.1, "Teil", false));
        page->CheckValues(check, static_cast<int>(k) + 1);
        rows += page->GetLayerCount();
      }
      BSTR name = nullptr;
      structure->get_Name(&name);
      com::Bstr owned;
      owned.Attach(name);
      // The result is read once per structure, after all its pages have reported, and a failure
      // names the structure together with the text the user would get.
      EXPECT_FALSE(check.Refuses()) << owned.str() << ": " << check.RefusedStoreText();
    }
    // Guards against pages that stay empty: these have no values to refuse and would pass the
    // check without testing anything.
    EXPECT_GT(rows, 50);
  }
}

}  // namespace
