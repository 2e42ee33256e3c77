// The element view host over the model: the put order and values on a
// recording object in place of the controls, the layer table on the real
// list control, the texts, the cameras, and one run with the real wall
// diagram control read back.
#include <QTextEdit>

#include "PagesTestSupport.h"
#include "com/Bstr.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "layers/CWallstructureLayerDlg.h"
#include "pages/CInfoWnd.h"
#include "physics/CCalc6946.h"
#include "pages/CViewSelectDlg.h"
#include "guikit/CPatternEdit.h"
#include "tabulo.h"
#include "guikit/AppProfile.h"
#include "corelet/CSortStringArray.h"

using guikit::AppProfile;

namespace {

using namespace pagestest;
using merulin::CInfoWnd;

class InfoWnd : public WithDocument {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    Register(HM_TABULO_PATH);
    page.resize(600, 500);
    placeholder = new QTextEdit(&page);
    placeholder->setGeometry(10, 10, 400, 300);
    table = new hmqt::ControlHost(&page);
    table->setGeometry(10, 320, 400, 100);
    ASSERT_EQ(table->Create("TABULO.TabuloCtrl.1"), S_OK);
    _DTabuloClient list(table->dispatch());
    for (int i = 0; i < 7; ++i) {
      com::ComPtr<IDispatch> column;
      list.AddColumn(com::Bstr("c").get(), 50, i == 1 || i == 2 ? DataType_BStr : DataType_R8, ColumnType_Readonly,
                     column.GetAddressOf());
      com::ComPtr<ITabuColumn> as;
      if (i != 1 && i != 2 && column && column.As(as) == S_OK) as->put_DecimalPlace(4);
    }
    AppProfile().Remove("WallstructureUnitsDlg", "UnitThickness");
    // The elements' usages are those of the catalogues' country.
    merulin::LayerEnvironment().simCountry = [] { return std::string("GERMANY"); };
  }
  void TearDown() override {
    merulin::LayerEnvironment().simCountry = nullptr;
    info.reset();
    table->Destroy();
    WithDocument::TearDown();
  }
  // A wall (or another kind) with two main layers and two sublayers.
  void MakeElement(const char* kind, const char* name, const char* diffusion = "") {
    ASSERT_TRUE(doc.NewCfg(kind, "AW", name, 0.13, 0.04));
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    com::ComPtr<IZelWallCfg> wall;
    if (disp.As(wall) == S_OK) {
      wall->put_DiffusionSettings(com::Bstr(diffusion).get());
      wall->put_SoundReductionIndex(com::Variant(52.5));
      wall->put_FireResistanceClass(com::Bstr("f90-ab").get());
    }
    com::ComPtr<IZelMaterialLayerSet> set;
    ASSERT_EQ(element->get_MaterialLayerSet(set.GetAddressOf()), S_OK);
    AddModelLayers(set.get(), {{"Putz", 0.015, 0.7, 10, 0, 0, 1, "", "Putz"},
                               {"Ziegel", 0.175, 0.5, 5, 10, 0.2, 3, "Nirgends", "Ziegel", 1400}});
    for (const char* subName : {"Holz", "Luft"}) {
      com::ComPtr<IZelMaterialSublayer> sub;
      ASSERT_EQ(set->NewMaterialSublayer(com::Bstr(subName).get(), sub.GetAddressOf()), S_OK);
      sub->put_SublayerPart(com::Variant(0.1));
      AddModelLayers(sub.get(), {{subName, 0.12, 0.13, 40, 0, 0, 5, "", "Holz"}});
    }
  }
  long Rows() {
    LONG rows = 0;
    _DTabuloClient(table->dispatch()).get_RowCount(&rows);
    return rows;
  }
  double CellNumber(long row, long column) {
    com::ComPtr<IDispatch> found;
    _DTabuloClient(table->dispatch()).GetRow(row, found.GetAddressOf());
    com::ComPtr<ITabuRow> r;
    EXPECT_EQ(found.As(r), S_OK);
    com::Variant v;
    r->get_Value(column, &v);
    return merulin::AsDouble(v);
  }
  void Make() { info = std::make_unique<CInfoWnd>(&page, placeholder, doc, table); }

  QWidget page;
  QTextEdit* placeholder = nullptr;
  hmqt::ControlHost* table = nullptr;
  std::unique_ptr<CInfoWnd> info;
};

TEST_F(InfoWnd, FillsTheDiagramInTheHostsOrder) {
  MakeElement("wall", "AW1", "18,-5,50,80,1440,12,12,70,70,2160");
  RecordingControls controls;
  Make();
  info->SetView("AW1", 0, 2);
  ASSERT_TRUE(controls.lamello);
  Recorder& r = *controls.lamello;
  EXPECT_EQ(r.Puts(-504).size(), 1u);
  EXPECT_DOUBLE_EQ(r.Puts(kDirection)[0].Value(), 0);  // a wall: horizontal heat flow
  EXPECT_DOUBLE_EQ(r.Puts(kInsideTemperatureWinter)[0].Value(), 18);
  EXPECT_DOUBLE_EQ(r.Puts(kOutsideTemperatureWinter)[0].Value(), -5);
  // The Glaser check's surface resistances of DIN 4108-3:2001, not the
  // element's 0.13 of its U-value.
  EXPECT_DOUBLE_EQ(r.Puts(kRi)[0].Value(), 0.25);
  EXPECT_DOUBLE_EQ(r.Puts(kRa)[0].Value(), 0.04);
  // The hybrid mark after the size, which would clear it.
  ASSERT_EQ(r.Puts(kSize).size(), 1u);
  EXPECT_DOUBLE_EQ(r.Puts(kSize)[0].Value(), 2);
  EXPECT_LT(r.IndexOf(kSize), r.IndexOf(kHybrid));
  EXPECT_DOUBLE_EQ(r.Puts(kHybrid)[0].Arg(0), -1);
  EXPECT_NE(r.Puts(kHybrid)[0].Value(), 0);
  // Thickness in millimetres whatever the unit; values as the model holds
  // them, a µ2 of 0 and an Sd of 0 too.
  const auto thickness = r.Puts(kThickness);
  ASSERT_EQ(thickness.size(), 2u);
  EXPECT_DOUBLE_EQ(thickness[1].Value(), 175);
  EXPECT_DOUBLE_EQ(r.Puts(kMue2)[0].Value(), 0);
  EXPECT_EQ(r.Puts(kSd).size(), 2u);
  EXPECT_NE(r.Puts(kDrawGlaser)[0].Value(), 0);
  EXPECT_DOUBLE_EQ(r.Puts(kWinterDraw)[0].Value(), 0);
  EXPECT_EQ(Rows(), 2);
}

TEST_F(InfoWnd, ASublayerIndexShowsItsLayersAndOtherKindsLookDown) {
  MakeElement("roof", "DA1", "18,-5,50,80,1440,12,12,70,70");  // nine parts: the standard
  RecordingControls controls;
  Make();
  info->SetView("DA1", 2, 1);
  Recorder& r = *controls.lamello;
  EXPECT_DOUBLE_EQ(r.Puts(kDirection)[0].Value(), 1);  // a roof: upward heat flow
  EXPECT_DOUBLE_EQ(r.Puts(kInsideTemperatureWinter)[0].Value(), 20);
  EXPECT_DOUBLE_EQ(r.Puts(kSize)[0].Value(), 1);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(InfoWnd, TheTableFollowsTheThicknessUnit) {
  MakeElement("wall", "AW1");
  RecordingControls controls;
  for (const auto& [unit, shown] : {std::pair{1000u, 175.0}, std::pair{100u, 17.5}, std::pair{1u, 0.175}}) {
    AppProfile().SetDword("WallstructureUnitsDlg", "UnitThickness", unit);
    Make();
    info->SetView("AW1", 0, 1);
    EXPECT_NEAR(CellNumber(1, 3), shown, 1e-9) << unit;
    EXPECT_NEAR(CellNumber(1, 5), 0.175 / 0.5, 1e-9);
  }
}

TEST_F(InfoWnd, The3DViewGetsEveryComponentAndLayer) {
  MakeElement("wall", "AW1");
  RecordingControls controls;
  Make();
  info->SetView("AW1", 2, 4);
  ASSERT_TRUE(controls.stereon);
  Recorder& r = *controls.stereon;
  EXPECT_EQ(r.Of(kClearTextures).size(), 1u);
  EXPECT_EQ(r.Of(kAddComponent).size(), 3u);
  const auto layers = r.Of(kAddLayer);
  ASSERT_EQ(layers.size(), 4u);
  // Width as a 4-byte float in metres; the texture: the display type
  // without a name, -1 for a name the list does not hold.
  EXPECT_EQ(layers[1].args[2].vt, VT_R4);
  EXPECT_FLOAT_EQ(layers[1].args[2].fltVal, 0.175f);
  EXPECT_DOUBLE_EQ(layers[0].Arg(3), 1);
  EXPECT_DOUBLE_EQ(layers[1].Arg(3), -1);
  EXPECT_DOUBLE_EQ(layers[3].Arg(1), 2);
  EXPECT_EQ(Rows(), 1);  // only the shown component's rows

  // The cameras of a wall; Control with the perspective offers the angles
  // and Cancel looks nowhere.
  info->ShowPerspective();
  EXPECT_EQ(r.Of(kLookInclined).size(), 1u);
  r.answers[kCurrentX] = com::Variant(25.0);
  r.answers[kCurrentY] = com::Variant(335.0);
  r.answers[kCurrentZ] = com::Variant(90.0);
  auto saved = CVokDoc::ControlHeld();
  CVokDoc::ControlHeld() = [] { return true; };
  hmqt::Runners runners = hmqt::CurrentRunners();
  QString shown;
  runners.execDialog = [&](QDialog& dlg) {
    auto& select = dynamic_cast<merulin::CViewSelectDlg&>(dlg);
    dlg.show();
    shown = select.Field(1038)->text();
    return static_cast<int>(QDialog::Rejected);
  };
  {
    hmqt::ScopedRunners scoped(runners);
    info->ShowPerspective();
  }
  CVokDoc::ControlHeld() = saved;
  EXPECT_EQ(shown, "335.00");
  EXPECT_TRUE(r.Of(kLookAt).empty());
  EXPECT_EQ(r.Of(kLookInclined).size(), 1u);
}

TEST_F(InfoWnd, SoundAndFireTexts) {
  MakeElement("wall", "AW1");
  Make();
  info->SetView("AW1", 0, 5);
  EXPECT_EQ(placeholder->toPlainText(),
            QString::fromUtf8("Für das gewählte Bauteil ist das Schalldämm-Maß Rw = 52.50 dB festgelegt."));
  info->SetView("AW1", 0, 6);
  EXPECT_TRUE(placeholder->toPlainText().endsWith(
      QString::fromUtf8("Herstellung des Bauteils in den wesentlichen Bestandteilen aus nichtbrennbaren Stoffen.")));
  EXPECT_TRUE(placeholder->isVisibleTo(&page));

  struct Case {
    const char* fireClass;
    const char* text;
  } cases[] = {
      {"", "Für das gewählte Bauteil ist keine Feuerwiderstandsklasse festgelegt."},
      {"F120", "Für das gewählte Bauteil ist die Feuerwiderstandsklasse F120 festgelegt."},
  };
  for (const Case& c : cases) EXPECT_EQ(merulin::FireText(c.fireClass), QString::fromUtf8(c.text));
  EXPECT_EQ(merulin::SoundText(0), QString::fromUtf8("Für das gewählte Bauteil ist kein Schalldämm-Maß festgelegt."));
  zel::CSortStringArray textures;
  textures.AddTextKey("Holz", "/t/holz.bmp");
  textures.AddTextKey("Ziegel", "/t/ziegel.bmp");
  EXPECT_EQ(merulin::TextureId(textures, "Ziegel", 7), 1);
  EXPECT_EQ(merulin::TextureId(textures, "ziegel", 7), -1);
  EXPECT_EQ(merulin::TextureId(textures, "", 7), 7);
}

TEST_F(InfoWnd, AControlThatCannotBeMadeLeavesThePlaceholder) {
  MakeElement("wall", "AW1");
  RecordingControls controls;
  controls.make = false;
  Make();
  info->SetView("AW1", 0, 1);
  EXPECT_EQ(placeholder->toPlainText(), QString::fromUtf8("Ansicht nicht verfügbar"));
  EXPECT_EQ(info->Host().Lamello(), nullptr);
  info->ShowCrossSection();  // nothing to look with
}

// The real wall diagram control keeps what the host put, the hybrid mark
// included.
TEST_F(InfoWnd, TheRealDiagramControlReadsBack) {
  Register(HM_LAMELLO_PATH);
  MakeElement("wall", "AW1");
  Make();
  page.show();
  info->SetView("AW1", 0, 1);
  ASSERT_NE(info->Host().Lamello(), nullptr);
  _DLamelloClient c(info->Host().Lamello());
  SHORT size = 0;
  c.get_Size(&size);
  EXPECT_EQ(size, 2);
  double thickness = 0;
  c.get_Thickness(2, &thickness);
  EXPECT_DOUBLE_EQ(thickness, 175);
  BOOL hybrid = FALSE;
  c.get_HybridElement(-1, &hybrid);
  EXPECT_NE(hybrid, FALSE);
  SHORT direction = 1;
  c.get_Direction(&direction);
  EXPECT_EQ(direction, 0);
}

// The temperature profile of the wall diagram gives an unventilated air
// layer the resistance the U-value gives it: the heat flow of the element's
// usage (here, stored as none, the one its short name's letters choose: a
// wall horizontal, a roof and an attic ceiling upward, a floor and a cellar
// ceiling downward), read back from the real control's layer table.
TEST_F(InfoWnd, TheDiagramGivesAnAirLayerTheResistanceOfTheUValue) {
  Register(HM_LAMELLO_PATH);
  const struct {
    const char* kind;
    const char* code;
    physics::CCalc6946::HeatFlow flow;
  } cases[] = {{"wall", "AW7", physics::CCalc6946::HeatFlow::Horizontal},
               {"roof", "DA7", physics::CCalc6946::HeatFlow::Upward},
               {"ceiling", "OD7", physics::CCalc6946::HeatFlow::Upward},
               {"ceiling", "FB7", physics::CCalc6946::HeatFlow::Downward},
               {"ceiling", "DK7", physics::CCalc6946::HeatFlow::Downward}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(doc.NewCfg(c.kind, std::string(c.code).substr(0, 2), c.code, 0.13, 0.04));
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(c.code));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    ASSERT_EQ(element->get_MaterialLayerSet(set.GetAddressOf()), S_OK);
    AddModelLayers(set.get(), {{"Ziegel", 0.175, 0.99, 15, 20, 0, 3, "", "Mauerwerk"},
                               {"Luftschicht, ruhend", 0.04, 0.025, 1, 1, 0, 6, "", "Luftschichten"},
                               {"Klinker", 0.115, 0.81, 10, 16, 0, 3, "", "Mauerwerk"}});
    Make();
    page.show();
    info->SetView(c.code, 0, 1);
    ASSERT_NE(info->Host().Lamello(), nullptr);
    BSTR table = nullptr;
    _DLamelloClient(info->Host().Lamello()).get_FormatedLayerData(&table);
    const QStringList lines = QString::fromStdString(com::BstrToUtf8(table)).split('\n', Qt::SkipEmptyParts);
    SysFreeString(table);
    // The heading, the inside surface, the three layers, the outside surface.
    ASSERT_EQ(lines.size(), 6);
    const QStringList air = lines[3].split('\t');
    ASSERT_GE(air.size(), 5);
    EXPECT_EQ(air[1], QString::fromUtf8("Luftschicht, ruhend"));
    const physics::CCalc6946 calc(c.flow, 0.13, 0.04, 0);
    EXPECT_NEAR(air[4].toDouble(), calc.calcLayerResistance(0.04, 0.025, 6), 1e-5);
    info.reset();
  }
}

}  // namespace
