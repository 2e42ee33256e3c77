// The single-structure dialog on the real list and wall diagram controls:
// a new structure's type question, OK's refusals, the U-value and error
// over the pages, the sublayer shares, what reaches the wall diagram, the
// requirement check without a country, and the screenshot over a shipped
// structure (read-only: OK writes nothing back).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "CProject.h"
#include "CatalogueTestSupport.h"
#include "RecordingDevice.h"
#include "WallDiagramProbe.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CPromptDlg.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/ControlHost.h"
#include "layers/CCopyElementLayerDlg.h"
#include "layers/CWallStructureConfigDlg.h"
#include "layers/LayerValues.h"
#include "layers/UValueCheck.h"
#include "physics/CCalc6946.h"
#include "quadrel.h"

using guikit::CPatternEdit;
using guikit::CSelectListDlg;
using guikit::CZelComboBox;
using guikit::LoadString;

namespace {

using layerstest::Click;

struct LayerRow {
  const char* material;
  double cm;
  double lambda;
  long mue1, mue2;
  long type;
  double density = 600;
};

const std::vector<LayerRow> kBay = {
    {"Gipsplatte", 1.25, 0.25, 4, 10, 8}, {"Mineralwolle", 16, 0.04, 1, 1, 2}, {"Holzfaser", 6, 0.05, 5, 5, 10}};
const std::vector<LayerRow> kStud = {
    {"Gipsplatte", 1.25, 0.25, 4, 10, 8}, {"Konstruktionsholz", 16, 0.13, 40, 40, 5}, {"Holzfaser", 6, 0.05, 5, 5, 10}};

class StructureDialog : public layerstest::WithCatalogue {
 protected:
  void SetUp() override {
    WithCatalogue::SetUp();
    ASSERT_EQ(testsupport::RegisterOnce(HM_LAMELLO_PATH, ""), 0);
  }
  static void Fill(IZelWallLayerCollection* layers, const std::vector<LayerRow>& specs) {
    int k = 0;
    for (const LayerRow& l : specs) {
      com::ComPtr<IZelWallLayer> layer;
      ASSERT_EQ(layers->NewItem(com::Bstr("LAYER_" + std::to_string(k++)), &layer), S_OK);
      layer->put_Material(com::Bstr(l.material));
      layer->put_Type(com::Bstr("Test"));
      layer->put_Thickness(com::Variant(l.cm));
      layer->put_Lambda(com::Variant(l.lambda));
      layer->put_Mue(com::Variant(static_cast<LONG>(l.mue1)));
      layer->put_Mue2(com::Variant(static_cast<LONG>(l.mue2)));
      layer->put_DisplayType(com::Variant(static_cast<LONG>(l.type)));
      layer->put_Ro(com::Variant(l.density));
    }
  }
  // A user wall in "Testwände": the main layers and sublayers of the
  // given shares.
  com::ComPtr<IZelWallStructure> Wall(const char* name, const std::vector<LayerRow>& main,
                                      const std::vector<std::pair<double, std::vector<LayerRow>>>& subs) {
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    Structures()->get_WallStructureGroups(&groups);
    com::ComPtr<IZelWallStructureGroup> g;
    if (merulin::IndexOf(groups.get(), "Testwände") >= 0) {
      groups->GetWithName(com::Bstr("Testwände"), &g);
    } else {
      groups->NewItem(com::Bstr("Testwände"), &g);
      g->put_Type(com::Bstr("wall"));
    }
    com::ComPtr<IZelWallStructure> s;
    EXPECT_EQ(Structures()->NewItem(com::Bstr(name), &s), S_OK);
    s->put_WallStructureGroup(g.get());
    s->put_Default(com::Variant(false));
    com::ComPtr<IZelWallLayerCollection> layers;
    s->get_WallLayers(&layers);
    Fill(layers.get(), main);
    com::ComPtr<IZelWallSublayerCollection> sublayers;
    s->get_WallSublayers(&sublayers);
    int n = 0;
    for (const auto& [share, specs] : subs) {
      com::ComPtr<IZelWallSublayer> sub;
      sublayers->NewItem(com::Bstr("Teil " + std::to_string(++n)), &sub);
      sub->put_SublayerPart(com::Variant(share));
      com::ComPtr<IZelWallLayerCollection> subLayers;
      sub->get_WallLayers(&subLayers);
      Fill(subLayers.get(), specs);
    }
    return s;
  }
  static void Open(CWallStructureConfigDlg& dlg) {
    dlg.show();
    QApplication::processEvents();
    QApplication::processEvents();
  }
  static double U(CWallStructureConfigDlg& dlg) { return dlg.findChild<CPatternEdit*>("314")->GetDouble(); }
  static int Error(CWallStructureConfigDlg& dlg) { return dlg.findChild<CPatternEdit*>("1542")->GetInt(); }
};

TEST_F(StructureDialog, NewStructureAsksTheTypeFirst) {
  const LONG before = merulin::CountOf(Structures().get());
  std::vector<QString> keys;
  runners.execDialog = [&](QDialog& d) {
    auto& select = dynamic_cast<CSelectListDlg&>(d);
    select.show();
    for (int i = 0; i < select.List()->count(); ++i) keys.push_back(select.List()->GetKeyAt(i));
    return static_cast<int>(QDialog::Rejected);
  };
  hmqt::ScopedRunners scopedDialog(runners);
  CWallStructureConfigDlg dlg(Structures().get(), nullptr);
  Open(dlg);
  EXPECT_EQ(keys, (std::vector<QString>{"wall", "ceiling", "roof"}));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.Tabs()->GetItemCount(), 0);
  EXPECT_EQ(merulin::CountOf(Structures().get()), before);
}

TEST_F(StructureDialog, OkRefusesInOrder) {
  Wall("Vorhanden", kBay, {});
  com::ComPtr<IZelWallStructure> edited = Wall("Bearbeitet", {}, {});
  CWallStructureConfigDlg dlg(Structures().get(), edited.get());
  Open(dlg);
  const LONG before = merulin::CountOf(Structures().get());
  auto* group = dlg.findChild<CZelComboBox*>("310");
  auto* name = dlg.findChild<QLineEdit*>("335");
  // No layers: refused with that cause (not as a U-value typed wrong),
  // with the warning icon.
  Click(dlg, "1");
  EXPECT_TRUE(dlg.isVisible());
  const std::string noLayers =
      "Der Aufbau wird nicht gespeichert: keine Schichten. Fügen Sie Schichten ein, oder löschen Sie einen Bereich "
      "ohne Schichten.";
  EXPECT_EQ(asked.back(), noLayers);
  EXPECT_TRUE(WarnedOf(noLayers));
  CWallstructureLayerDlg* page = dlg.PageAt(0);
  ASSERT_NE(page, nullptr);
  com::ComPtr<IZelWallStructure> other;
  Structures()->GetWithName(com::Bstr("Vorhanden"), &other);
  com::ComPtr<IZelWallLayerCollection> layers;
  other->get_WallLayers(&layers);
  page->FillLayerList(layers.get());
  dlg.CalcUValue();
  ASSERT_GT(U(dlg), 0.0);
  name->clear();
  Click(dlg, "1");
  EXPECT_EQ(asked.back(), LoadString(61503).toStdString());
  EXPECT_TRUE(WarnedOf(asked.back()));
  group->setEditText("Kellerdecken");  // a group of "ceiling"
  name->setText("Neuer Name");
  Click(dlg, "1");
  EXPECT_EQ(asked.back(), LoadString(61504).toStdString());
  group->setEditText("Eine neue Gruppe");
  name->setText("Vorhanden");
  Click(dlg, "1");
  EXPECT_EQ(asked.back(), LoadString(61477).toStdString());
  EXPECT_TRUE(dlg.isVisible());
  // A refused OK made nothing.
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  Structures()->get_WallStructureGroups(&groups);
  EXPECT_LT(merulin::IndexOf(groups.get(), "Eine neue Gruppe"), 0);
  EXPECT_EQ(merulin::CountOf(Structures().get()), before);
  name->setText("Umbenannt");
  Click(dlg, "1");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(merulin::GetText(edited.get(), &IZelWallStructure::get_Name), "Umbenannt");
  EXPECT_GE(merulin::IndexOf(groups.get(), "Eine neue Gruppe"), 0);
  EXPECT_NEAR(merulin::ToReal(merulin::GetValue(edited.get(), &IZelWallStructure::get_UValue)), U(dlg), 1e-9);
}

TEST_F(StructureDialog, UValueAndErrorOverThePages) {
  com::ComPtr<IZelWallStructure> frame = Wall("Holzrahmen", kBay, {{0.12, kStud}});
  CWallStructureConfigDlg dlg(Structures().get(), frame.get());
  Open(dlg);
  ASSERT_EQ(dlg.Tabs()->GetItemCount(), 2);
  EXPECT_EQ(dlg.findChild<QLineEdit*>("595")->text(), "AW");
  EXPECT_NEAR(U(dlg), 0.213, 1e-9);
  EXPECT_EQ(Error(dlg), 3);
  EXPECT_TRUE(dlg.findChild<QWidget*>("1540")->isEnabled());
  EXPECT_NEAR(dlg.PageAt(0)->GetLayerPart(), 0.88, 1e-9);
  com::ComPtr<IZelWallStructure> single = Wall("Einfach", kBay, {});
  CWallStructureConfigDlg one(Structures().get(), single.get());
  Open(one);
  EXPECT_EQ(Error(one), 0);
  EXPECT_FALSE(one.findChild<QWidget*>("1540")->isEnabled());
  // OK stores the pages: the main layers and exactly one sublayer.
  Click(dlg, "1");
  com::ComPtr<IZelWallSublayerCollection> sublayers;
  frame->get_WallSublayers(&sublayers);
  EXPECT_EQ(merulin::CountOf(sublayers.get()), 1);
}

TEST_F(StructureDialog, SublayerSharesOfAHundredPercent) {
  com::ComPtr<IZelWallStructure> s = Wall("Geteilt", kBay, {{0.6, kStud}, {0.4, kStud}});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  EXPECT_GE(CountAsked(61491), 1);
  EXPECT_EQ(dlg.PageAt(0)->GetLayerPart(), 0.0);
  auto* share = dlg.PageAt(2)->Field(419);
  share->SetDouble(39.0);
  dlg.PageAt(2)->OnChangeLayerPart();
  EXPECT_NEAR(dlg.PageAt(0)->GetLayerPart(), 0.01, 1e-9);
}

// A structure the element pages would refuse is not stored either: OK
// names the layer or section as the element page does (sublayers of 60 % +
// 40 % leave the main layer no share), the dialog stays open, the U-value
// shows the dash, and the structure keeps its name, U-value and sublayers.
// A layer that came with a µ or ρ the one material check refuses (an older
// file) is refused alike, named with its section and the value, with the
// warning icon.
TEST_F(StructureDialog, OkRefusesWhatTheElementCheckRefusesNamingTheSection) {
  const std::vector<LayerRow> kNoLambda = {{"Gipsplatte", 1.25, 0.25, 4, 10, 8},
                                            {"Konstruktionsholz", 16, 0.0, 40, 40, 5}};
  // Layers of an older file or another program: values no layer may have.
  const std::vector<LayerRow> kNoMue = {{"Gipsplatte", 1.25, 0.25, 4, 10, 8},
                                         {"Konstruktionsholz", 16, 0.13, 0, 0, 5}};
  const std::vector<LayerRow> kNoDensity = {{"Gipsplatte", 1.25, 0.25, 4, 10, 8},
                                             {"Konstruktionsholz", 16, 0.13, 40, 40, 5, 0.0}};
  const auto values = [](const std::string& layer, const std::string& value, merulin::MaterialValue which) {
    return "Das Bauteil wird nicht gespeichert: " + layer + " hat " + value + ". " +
           merulin::MaterialValueRule(which, 0) + " Geben Sie den Wert in der Schicht ein, oder löschen Sie die "
           "Schicht.";
  };
  const struct Case {
    const char* name;
    std::vector<std::pair<double, std::vector<LayerRow>>> subs;
    const char* reason;
    const char* mainName = "";
    std::vector<LayerRow> main = {};  // kBay when empty
    std::string message = {};          // for a layer's material values
  } cases[] = {
      {"Sechzig und vierzig", {{0.6, kStud}, {0.4, kStud}}, "Anteil ≤ 0 in der Hauptschicht"},
      {"Teil A leer", {{0.6, kStud}, {0.4, kStud}}, "Anteil ≤ 0 im Bereich „Teil A“", "Teil A"},
      {"Siebzig, zwanzig, zehn", {{0.7, kStud}, {0.2, kStud}, {0.1, kStud}}, "Anteil ≤ 0 in der Hauptschicht"},
      {"Ohne Anteil", {{0.0, kStud}}, "Anteil ≤ 0 im Bereich „Teil 1“"},
      {"Ohne Lambda", {{0.12, kNoLambda}}, "λ ≤ 0 in Schicht 2 (Konstruktionsholz) im Bereich „Teil 1“"},
      {"Ohne µ", {{0.12, kStud}}, "", "", kNoMue,
       values("Schicht 2 (Konstruktionsholz)", "µ1 = 0", merulin::MaterialValue::Mue1)},
      {"Ohne Rohdichte", {{0.12, kNoDensity}}, "", "", {},
       values("Schicht 2 (Konstruktionsholz) im Bereich „Teil 1“", "ρ = 0", merulin::MaterialValue::Density)},
      {"Ohne Rohdichte, benannt", {{0.12, kStud}}, "", "Gefach", kNoDensity,
       values("Schicht 2 (Konstruktionsholz) im Bereich „Gefach“", "ρ = 0", merulin::MaterialValue::Density)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com::ComPtr<IZelWallStructure> s = Wall(c.name, c.main.empty() ? kBay : c.main, c.subs);
    s->put_UValue(com::Variant(0.5));
    s->put_LayerName(com::Bstr(c.mainName));
    const LONG structures = merulin::CountOf(Structures().get());
    CWallStructureConfigDlg dlg(Structures().get(), s.get());
    Open(dlg);
    // No U-value, no error of it either; material values leave both.
    const bool hasU = !c.message.empty();
    EXPECT_EQ(dlg.findChild<CPatternEdit*>("314")->text().toStdString() != merulin::kNoUValue, hasU);
    EXPECT_EQ(dlg.findChild<CPatternEdit*>("1542")->text().toStdString() != merulin::kNoUValue, hasU);
    dlg.findChild<QLineEdit*>("335")->setText("Umbenannt");
    asked.clear();
    warned.clear();
    Click(dlg, "1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back(), hasU ? c.message
                                 : "Das Bauteil wird nicht gespeichert: " + std::string(c.reason) +
                                       ". Geben Sie jeder Schicht eine Dicke und eine Wärmeleitfähigkeit λ größer "
                                       "als 0 und jedem Bereich einen Flächenanteil größer als 0, oder löschen Sie "
                                       "die Schicht bzw. den Bereich.");
    EXPECT_TRUE(WarnedOf(asked.back()));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(merulin::GetText(s.get(), &IZelWallStructure::get_Name), c.name);
    EXPECT_EQ(merulin::ToReal(merulin::GetValue(s.get(), &IZelWallStructure::get_UValue)), 0.5);
    com::ComPtr<IZelWallSublayerCollection> sublayers;
    s->get_WallSublayers(&sublayers);
    EXPECT_EQ(merulin::CountOf(sublayers.get()), static_cast<LONG>(c.subs.size()));
    EXPECT_EQ(merulin::CountOf(Structures().get()), structures);
    dlg.reject();
  }
}

TEST_F(StructureDialog, WallDiagramGetsTheCurrentPage) {
  profile.WriteProfileInt("WallstructureUnitsDlg", "UnitThickness", 100);
  com::ComPtr<IZelWallStructure> s = Wall("Massiv", {{"Mauerwerk", 24, 0.5, 15, 0, 4}}, {});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  ASSERT_NE(dlg.Diagram(), nullptr);
  const layerstest::DiagramProbe p = layerstest::ReadDiagram(dlg.Diagram(), 1);
  ASSERT_EQ(p.size, 1);
  EXPECT_DOUBLE_EQ(p.thickness, 240.0);
  EXPECT_EQ(p.mue2, 15.0);
  // Sd 0 was not put: the control has its own.
  EXPECT_GT(p.sd, 0.0);
  EXPECT_EQ(p.direction, 0);  // a wall (AW): horizontal heat flow
}

// The temperature profile of the dialog's diagram gives an unventilated air
// layer of a wall the resistance its U-value gives it (horizontal heat
// flow), read back from the control's layer table.
TEST_F(StructureDialog, TheDiagramGivesAnAirLayerTheResistanceOfTheUValue) {
  profile.WriteProfileInt("WallstructureUnitsDlg", "UnitThickness", 100);
  com::ComPtr<IZelWallStructure> s = Wall("Zweischalig", {{"Ziegel", 17.5, 0.99, 15, 15, 3},
                                                          {"Luftschicht, ruhend", 4, 0.025, 1, 1, 6},
                                                          {"Klinker", 11.5, 0.81, 10, 10, 3}},
                                          {});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  ASSERT_EQ(dlg.findChild<QLineEdit*>("595")->text(), "AW");
  ASSERT_NE(dlg.Diagram(), nullptr);
  const QStringList lines =
      QString::fromStdString(layerstest::ReadDiagram(dlg.Diagram(), 2).table).split('\n', Qt::SkipEmptyParts);
  // The heading, the inside surface, the three layers, the outside surface.
  ASSERT_EQ(lines.size(), 6);
  const QStringList air = lines[3].split('\t');
  ASSERT_GE(air.size(), 5);
  EXPECT_EQ(air[1], QString::fromUtf8("Luftschicht, ruhend"));
  const physics::CCalc6946 calc(physics::CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 0);
  EXPECT_NEAR(air[4].toDouble(), calc.calcLayerResistance(0.04, 0.025, 6), 1e-5);
}

// Plasterboard (display type 8) and wood fibre board (10) are layers like
// the others: the control gets Kind 0 for them, not its surface records,
// and the total thickness drawn over the wall counts all three layers.
TEST_F(StructureDialog, LaterDisplayTypesReachTheDiagramAsLayers) {
  profile.WriteProfileInt("WallstructureUnitsDlg", "UnitThickness", 100);
  com::ComPtr<IZelWallStructure> s = Wall("Gipsplatte innen", kBay, {});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  ASSERT_NE(dlg.Diagram(), nullptr);
  // Records 0 and 4 are the control's own surfaces.
  const short kinds[] = {8, 0, 2, 0, 9};
  for (short record = 0; record <= 4; ++record)
    EXPECT_EQ(layerstest::ReadDiagram(dlg.Diagram(), record).kind, kinds[record]) << record;
  QWidget* view = dlg.findChild<hmqt::ControlHost*>("982")->controlWidget();
  ASSERT_NE(view, nullptr);
  lamello::test::RecordingDevice device(view->width(), view->height());
  view->render(&device);
  QStringList totals;
  for (const auto& t : device.record().texts)
    if (t.text.endsWith(" cm")) totals << t.text.trimmed();
  EXPECT_EQ(totals, QStringList{"23.25 cm"});  // 12.5 + 160 + 60 mm
}

TEST_F(StructureDialog, RequirementCheckWithoutCountry) {
  country = "";
  com::ComPtr<IZelWallStructure> s = Wall("Ohne Land", kBay, {});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  Click(dlg, "1260");
  EXPECT_TRUE(AskedFor(61566));
}

TEST_F(StructureDialog, ScreenshotOfAShippedStructureReadOnly) {
  com::ComPtr<IZelWallStructure> shipped;
  ASSERT_EQ(Structures()->GetWithName(com::Bstr("Holzrahmenwand 16 cm, Holzfaser 6 cm"), &shipped), S_OK);
  const double before = merulin::ToReal(merulin::GetValue(shipped.get(), &IZelWallStructure::get_UValue));
  shipped->put_SoundReductionIndex(com::Variant(41.5));
  CWallStructureConfigDlg dlg(Structures().get(), shipped.get());
  Open(dlg);
  dlg.findChild<CPatternEdit*>("1014")->SetDouble(50.0);
  EXPECT_FALSE(dlg.findChild<QPushButton*>("941")->isEnabled());
  EXPECT_TRUE(dlg.findChild<QLineEdit*>("335")->isReadOnly());
  EXPECT_GT(U(dlg), 0.0);
  layerstest::Screenshot(dlg, "structure-dialog.png");
  Click(dlg, "1");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Read-only: nothing was written back.
  EXPECT_EQ(merulin::ToReal(merulin::GetValue(shipped.get(), &IZelWallStructure::get_UValue)), before);
  EXPECT_EQ(merulin::ToReal(merulin::GetValue(shipped.get(), &IZelWallStructure::get_SoundReductionIndex)), 41.5);
}

// The user structures as the part writes them (its user file's text).
std::string UserStructuresText(IZelConfigManager* root, const std::string& folder) {
  std::filesystem::create_directories(folder);
  com::Variant saved;
  EXPECT_EQ(root->SaveEx(com::Bstr(folder), com::Bstr("WallStructures"), com::Variant(false), &saved), S_OK);
  EXPECT_EQ(saved.boolVal, VARIANT_TRUE);
  return testsupport::ReadFile(folder + "/WallStructures.cfg");
}

// Every shipped structure of both countries copied into a user structure
// (as "Kopieren" does), then opened and confirmed without an edit: the
// part writes the same text (each layer's name, specific heat capacity,
// acoustic values, Sd, the structure's U-value, Rw and main-layer name as
// they were).
TEST_F(StructureDialog, ConfirmedWithoutAnEditTheStructureStaysAsStored) {
  for (const char* letter : {"D", "A"}) {
    SCOPED_TRACE(letter);
    country = std::string(letter) == "A" ? "AUSTRIA" : "GERMANY";
    root.reset();
    ASSERT_NO_FATAL_FAILURE(
        layerstest::OpenCatalogue(root, testsupport::SourceDir() + "/data/system/config/" + letter));
    const LONG shipped = merulin::CountOf(Structures().get());
    ASSERT_GT(shipped, 10);
    std::vector<com::ComPtr<IZelWallStructure>> copies;
    for (LONG i = 0; i < shipped; ++i) {
      com::ComPtr<IZelWallStructure> structure, copy;
      ASSERT_EQ(Structures()->GetAt(com::Variant(i), &structure), S_OK);
      com::Variant missing;
      missing.vt = VT_ERROR;
      missing.scode = DISP_E_PARAMNOTFOUND;
      ASSERT_EQ(structure->Copy(missing, &copy), S_OK);
      copies.push_back(copy);
    }
    const std::string before = UserStructuresText(root.get(), folder + letter + "-before");
    ASSERT_NE(before.find("<SPECIFICHEATCAPACITY>1000</SPECIFICHEATCAPACITY>"), std::string::npos);
    for (const auto& copy : copies) {
      CWallStructureConfigDlg dlg(Structures().get(), copy.get());
      Open(dlg);
      Click(dlg, "1");
      EXPECT_EQ(dlg.result(), QDialog::Accepted) << merulin::GetText(copy.get(), &IZelWallStructure::get_Name);
    }
    EXPECT_EQ(UserStructuresText(root.get(), folder + letter + "-after"), before);
  }
}

// An edit writes what it changed and keeps every other value: a λ typed
// into the main layers of a copied structure with a further area changes
// that layer's LAMBDA and the U-value alone (the area, made anew, keeps its
// layers' names and specific heat capacities); a deleted row takes its
// layer alone, the others keep theirs.
TEST_F(StructureDialog, AnEditWritesWhatItChangedAndKeepsTheRest) {
  com::ComPtr<IZelWallStructure> shipped, copy;
  ASSERT_EQ(Structures()->GetWithName(com::Bstr("Holzrahmenwand 16 cm, Holzfaser 6 cm"), &shipped), S_OK);
  com::Variant missing;
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  ASSERT_EQ(shipped->Copy(missing, &copy), S_OK);
  const std::string before = UserStructuresText(root.get(), folder + "before");
  {
    CWallStructureConfigDlg dlg(Structures().get(), copy.get());
    Open(dlg);
    ASSERT_EQ(dlg.Tabs()->GetItemCount(), 2);
    com::ComPtr<IDispatch> at;
    ASSERT_EQ(_DTabuloClient(dlg.PageAt(0)->List()).GetRow(1, at.GetAddressOf()), S_OK);
    com::ComPtr<ITabuRow> row;
    ASSERT_EQ(at.As(row), S_OK);
    com::Variant lambda;
    row->get_Value(CWallstructureLayerDlg::kLambda, &lambda);
    com::Variant lambdaText;
    ASSERT_EQ(VariantChangeType(&lambdaText, &lambda, 0, VT_BSTR), S_OK);
    const std::string old = "<LAMBDA>" + lambdaText.str() + "</LAMBDA>";
    ASSERT_EQ(row->put_Value(CWallstructureLayerDlg::kLambda, com::Variant(0.031)), S_OK);
    dlg.CalcUValue();
    Click(dlg, "1");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const std::string after = UserStructuresText(root.get(), folder + "after");
    // The texts differ in that λ and the U-value alone.
    std::string expected = before;
    const auto entry = expected.find("<WALLLAYERS>", expected.find("Holzrahmenwand"));
    const auto second = expected.find("<WALLLAYER ", expected.find("<WALLLAYER ", entry) + 1);
    const auto at2 = expected.find(old, second);
    ASSERT_NE(at2, std::string::npos) << old;
    expected.replace(at2, old.size(), "<LAMBDA>0.031</LAMBDA>");
    const auto u = expected.find("<UVALUE>");
    const auto uEnd = expected.find("</UVALUE>", u);
    const auto v = after.find("<UVALUE>");
    expected.replace(u, uEnd - u, after.substr(v, after.find("</UVALUE>", v) - v));
    EXPECT_EQ(after, expected);
  }
  {
    // The first row deleted: the other layers are written anew in their
    // order, each as it was.
    CWallStructureConfigDlg dlg(Structures().get(), copy.get());
    Open(dlg);
    const std::string edited = UserStructuresText(root.get(), folder + "edited");
    _DTabuloClient(dlg.PageAt(0)->List()).DeleteRow(0);
    dlg.CalcUValue();
    Click(dlg, "1");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const std::string after = UserStructuresText(root.get(), folder + "deleted");
    std::string expected = edited;
    const auto first = expected.find("<WALLLAYER ", expected.find("<WALLLAYERS>", expected.find("Holzrahmenwand")));
    expected.erase(first, expected.find("</WALLLAYER>", first) + std::string("</WALLLAYER>\n\t\t\t").size() - first);
    const auto u = expected.find("<UVALUE>");
    const auto uEnd = expected.find("</UVALUE>", u);
    const auto v = after.find("<UVALUE>");
    expected.replace(u, uEnd - u, after.substr(v, after.find("</UVALUE>", v) - v));
    EXPECT_EQ(after, expected);
  }
  {
    // A thickness typed into the first row: that THICKNESS changes; its Sd,
    // which the file leaves to µ · d, is not written although the row now
    // shows the new µ · d.
    CWallStructureConfigDlg dlg(Structures().get(), copy.get());
    Open(dlg);
    const std::string edited = UserStructuresText(root.get(), folder + "before-thickness");
    CWallstructureLayerDlg* page = dlg.PageAt(0);
    BOOL refused = FALSE;
    page->OnItemEditEndListmaterials(0, CWallstructureLayerDlg::kThickness, com::Variant(20.0), &refused);
    ASSERT_FALSE(refused);
    dlg.CalcUValue();
    Click(dlg, "1");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const std::string after = UserStructuresText(root.get(), folder + "thickness");
    std::string expected = edited;
    const auto first = expected.find("<WALLLAYER ", expected.find("<WALLLAYERS>", expected.find("Holzrahmenwand")));
    const auto thickness = expected.find("<THICKNESS>", first);
    expected.replace(thickness, expected.find("</THICKNESS>", thickness) - thickness, "<THICKNESS>2");
    const auto u = expected.find("<UVALUE>");
    const auto uEnd = expected.find("</UVALUE>", u);
    const auto v = after.find("<UVALUE>");
    expected.replace(u, uEnd - u, after.substr(v, after.find("</UVALUE>", v) - v));
    EXPECT_EQ(after, expected);
  }
}

// "Kopiere Aufbau": the copied section's layers are the copies of the
// layers of the section copied, with their names and specific heat
// capacities (not "LAYER_0" ... with 0).
TEST_F(StructureDialog, ACopiedSectionKeepsItsLayersValues) {
  com::ComPtr<IZelWallStructure> shipped, copy;
  ASSERT_EQ(Structures()->GetWithName(com::Bstr("Kalksandstein 17,5 cm mit WDVS EPS 16 cm"), &shipped), S_OK);
  com::Variant missing;
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  ASSERT_EQ(shipped->Copy(missing, &copy), S_OK);
  hmqt::Runners naming = runners;
  naming.execDialog = [](QDialog& d) {
    auto& input = dynamic_cast<guikit::CInputTextDlg&>(d);
    input.show();
    input.Edit()->setText("Kopie");
    input.accept();
    return input.result();
  };
  hmqt::ScopedRunners scopedNaming(naming);
  CWallStructureConfigDlg dlg(Structures().get(), copy.get());
  Open(dlg);
  dlg.OnCopyLayerPage();
  ASSERT_EQ(dlg.Tabs()->GetItemCount(), 2);
  dlg.PageAt(1)->Field(419)->SetDouble(10.0);
  dlg.PageAt(1)->OnChangeLayerPart();
  dlg.CalcUValue();
  Click(dlg, "1");
  ASSERT_EQ(dlg.result(), QDialog::Accepted) << (asked.empty() ? "" : asked.back());
  com::ComPtr<IZelWallSublayerCollection> sublayers;
  ASSERT_EQ(copy->get_WallSublayers(&sublayers), S_OK);
  ASSERT_EQ(merulin::CountOf(sublayers.get()), 1);
  com::ComPtr<IZelWallSublayer> sub;
  ASSERT_EQ(sublayers->GetAt(com::Variant(static_cast<LONG>(0)), &sub), S_OK);
  com::ComPtr<IZelWallLayerCollection> copied, main;
  ASSERT_EQ(sub->get_WallLayers(&copied), S_OK);
  ASSERT_EQ(copy->get_WallLayers(&main), S_OK);
  ASSERT_EQ(merulin::CountOf(copied.get()), merulin::CountOf(main.get()));
  for (LONG i = 0; i < merulin::CountOf(main.get()); ++i) {
    com::ComPtr<IZelWallLayer> a, b;
    ASSERT_EQ(main->GetAt(com::Variant(i), &a), S_OK);
    ASSERT_EQ(copied->GetAt(com::Variant(i), &b), S_OK);
    EXPECT_EQ(merulin::GetText(b.get(), &IZelWallLayer::get_Name), merulin::GetText(a.get(), &IZelWallLayer::get_Name));
    const double c = merulin::ToReal(merulin::GetValue(a.get(), &IZelWallLayer::get_SpecificHeatCapacity));
    EXPECT_GT(c, 0.0);
    EXPECT_EQ(merulin::ToReal(merulin::GetValue(b.get(), &IZelWallLayer::get_SpecificHeatCapacity)), c);
  }
}

// "Einfügen > Schichtaufbau kopieren ..." in the master data: without a
// document the copy dialog asks for a catalogue file first; its chosen part's
// rows reach the page after the dialog (and the file's project) is gone.
TEST_F(StructureDialog, CopyingLayersFromACatalogueFileInsertsTheChosenRows) {
  ASSERT_EQ(testsupport::RegisterOnce(HM_QUADREL_PATH, ""), 0);  // the file's project
  const std::string file = folder + "Quelle.vep";
  {
    com::ComPtr<IZelProject> project;
    ASSERT_EQ(quadrel::CProject::CreateInstance(&project), S_OK);
    com::ComPtr<IZelBuilding> building;
    ASSERT_EQ(project->NewBuilding(com::Bstr("B"), &building), S_OK);
    com::ComPtr<IZelBuildingCfg> cfg;
    ASSERT_EQ(building->get_BuildingCfg(&cfg), S_OK);
    com::ComPtr<IZelWallCfg> wall;
    ASSERT_EQ(cfg->NewWallCfg(com::Bstr("AW1"), &wall), S_OK);
    wall->put_Description(com::Bstr("Außenwand"));
    com::ComPtr<IZelMaterialLayerSet> set;
    ASSERT_EQ(wall->get_MaterialLayerSet(&set), S_OK);
    const struct {
      const char* name;
      double metres, lambda;
    } layers[] = {{"Kalkputz", 0.015, 0.7}, {"Ziegel", 0.24, 0.45}};
    for (const auto& l : layers) {
      com::ComPtr<IZelMaterialLayer> layer;
      ASSERT_EQ(set->NewMaterialLayer(com::Bstr(l.name), &layer), S_OK);
      com::ComPtr<IZelMaterial> material;
      ASSERT_EQ(layer->get_Material(&material), S_OK);
      material->put_Name(com::Bstr(l.name));
      material->put_Type(com::Bstr("Test"));
      material->put_ThermalConductivityCoefficient(com::Variant(l.lambda));
      layer->put_Thickness(com::Variant(l.metres));
    }
    com::Variant saved;
    ASSERT_EQ(project->Save(com::Bstr(file), &saved), S_OK);
  }
  int chosen = 0;
  hmqt::Runners copying;
  copying.chooseFile = [&](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
    ++chosen;
    return file;
  };
  copying.execDialog = [&](QDialog& d) {
    auto& copy = dynamic_cast<CCopyElementLayerDlg&>(d);
    copy.show();
    auto* ok = copy.findChild<QPushButton*>("1");
    for (int i = 0; i < 100 && !ok->isEnabled(); ++i) QTest::qWait(20);
    EXPECT_TRUE(ok->isEnabled());
    Click(copy, "1");
    return copy.result();
  };
  hmqt::ScopedRunners scoped(copying);
  com::ComPtr<IZelWallStructure> s = Wall("Ziel", {}, {});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  CWallstructureLayerDlg* page = dlg.PageAt(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetLayerCount(), 0);
  page->OnCopyLayers();
  EXPECT_EQ(chosen, 1);
  ASSERT_EQ(page->GetLayerCount(), 2);
  double thickness = 0, lambda = 0;
  int type = 0;
  ASSERT_TRUE(page->GetLayerValue(1, thickness, lambda, type));
  EXPECT_NEAR(thickness, 0.24, 1e-9);
  EXPECT_NEAR(lambda, 0.45, 1e-12);
  EXPECT_GT(U(dlg), 0.0);
}

// A notebook's screen (1366 × 768, without a panel): the dialog with its
// frame fits it, OK and Abbrechen lie inside the dialog, and every page
// fills its tab whatever the dialog's size, its U- and R-value inside the
// page; what the window cannot show scrolls inside it.
TEST_F(StructureDialog, FitsANotebookScreenWithOkReachable) {
  struct OnNotebook : CWallStructureConfigDlg {
    using CWallStructureConfigDlg::CWallStructureConfigDlg;
    QRect ScreenArea() const override { return QRect(0, 0, 1366, 768); }
  };
  com::ComPtr<IZelWallStructure> s = Wall("Notebook", kBay, {{0.12, kStud}});
  OnNotebook dlg(Structures().get(), s.get());
  Open(dlg);
  EXPECT_LE(dlg.frameGeometry().width(), 1366);
  EXPECT_LE(dlg.frameGeometry().height(), 768);
  for (const char* id : {"1", "2"}) {
    auto* button = dlg.findChild<QPushButton*>(id);
    ASSERT_NE(button, nullptr);
    const QRect at(button->mapTo(&dlg, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dlg.rect().contains(at)) << id;
    EXPECT_FALSE(button->visibleRegion().isEmpty()) << id;
  }
  for (const QSize size : {dlg.size(), QSize(1366, 900)}) {
    dlg.resize(size);
    QApplication::processEvents();
    for (int i = 0; i < dlg.Tabs()->GetItemCount(); ++i) {
      CWallstructureLayerDlg* page = dlg.PageAt(i);
      SCOPED_TRACE(i);
      const QRect area = dlg.Tabs()->rect().adjusted(0, dlg.Tabs()->GetPageOffset().y(), 0, 0);
      EXPECT_TRUE(area.contains(page->geometry()));
      // The page takes the tab's room, less its edge.
      EXPECT_GE(page->height(), area.height() - 12);
      EXPECT_GE(page->width(), area.width() - 12);
      for (int id : {314, 315}) {
        QWidget* field = page->Field(id);
        EXPECT_TRUE(page->rect().contains(QRect(field->mapTo(page, QPoint(0, 0)), field->size()))) << id;
      }
    }
  }
}

}  // namespace

namespace {

// The structure dialog's layer rows take typed material values through the
// one check, as the element's layer pages do: what it refuses is told with
// the warning icon and not stored; OK stores what it takes. A row "+"
// added and never given µ1 or ρ is refused by OK, named with the value.
TEST_F(StructureDialog, TypedMaterialValuesGoThroughTheOneCheck) {
  com::ComPtr<IZelWallStructure> s = Wall("Getippt", kBay, {});
  CWallStructureConfigDlg dlg(Structures().get(), s.get());
  Open(dlg);
  CWallstructureLayerDlg* page = dlg.PageAt(0);
  ASSERT_NE(page, nullptr);
  const struct {
    long column;
    const char* typed;
    bool refused;
  } cases[] = {{CWallstructureLayerDlg::kLambda, "-1", true},   {CWallstructureLayerDlg::kLambda, "0", true},
               {CWallstructureLayerDlg::kLambda, "0,04", false}, {CWallstructureLayerDlg::kMue1, "0", true},
               {CWallstructureLayerDlg::kMue1, "0,5", true},     {CWallstructureLayerDlg::kMue1, "1", false},
               {CWallstructureLayerDlg::kDensity, "0", true},    {CWallstructureLayerDlg::kDensity, "600", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + c.typed);
    asked.clear();
    warned.clear();
    layerstest::TypeInto(*page, 0, c.column, QString::fromUtf8(c.typed));
    if (c.refused) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_TRUE(WarnedOf(asked[0])) << asked[0];
      EXPECT_NE(asked[0].find("Die Eingabe wird nicht übernommen"), std::string::npos) << asked[0];
    } else {
      EXPECT_TRUE(asked.empty()) << asked[0];
    }
  }
  // The row "+" adds holds no values: given a thickness and λ only, OK
  // names it and the first value the check refuses, until all are typed.
  QAbstractButton* plus = nullptr;
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
    if (b->toolTip() == QString::fromUtf8("Neuer Eintrag")) plus = b;
  ASSERT_NE(plus, nullptr);
  plus->click();
  QApplication::processEvents();
  const long added = page->GetLayerCount() - 1;
  ASSERT_EQ(added, 3);
  BOOL result = FALSE;
  page->OnItemEditEndListmaterials(added, CWallstructureLayerDlg::kThickness, com::Variant(100.0), &result);
  page->OnItemEditEndListmaterials(added, CWallstructureLayerDlg::kLambda, com::Variant(0.04), &result);
  const struct {
    long column;
    double typed;
    const char* named;
  } missing[] = {{CWallstructureLayerDlg::kMue1, 5, "µ1 = 0"}, {CWallstructureLayerDlg::kDensity, 30, "ρ = 0"}};
  for (const auto& m : missing) {
    SCOPED_TRACE(m.named);
    asked.clear();
    warned.clear();
    Click(dlg, "1");
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Das Bauteil wird nicht gespeichert: Schicht 4 hat " + std::string(m.named) + ". ", 0),
              0u)
        << asked[0];
    EXPECT_TRUE(WarnedOf(asked[0])) << asked[0];
    page->OnItemEditEndListmaterials(added, m.column, com::Variant(m.typed), &result);
  }
  asked.clear();
  Click(dlg, "1");
  EXPECT_TRUE(asked.empty()) << asked[0];
  EXPECT_FALSE(dlg.isVisible());
  com::ComPtr<IZelWallLayerCollection> layers;
  ASSERT_EQ(s->get_WallLayers(&layers), S_OK);
  com::ComPtr<IZelWallLayer> first;
  ASSERT_EQ(layers->GetAt(com::Variant(static_cast<LONG>(0)), &first), S_OK);
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(first.get(), &IZelWallLayer::get_Lambda)), 0.04);
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(first.get(), &IZelWallLayer::get_Mue)), 1);
  EXPECT_DOUBLE_EQ(merulin::ToReal(merulin::GetValue(first.get(), &IZelWallLayer::get_Ro)), 600);
}

}  // namespace
