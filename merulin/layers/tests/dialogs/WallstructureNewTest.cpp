// "Neues Bauteil": usages of the shipped catalogue by kind, the next free
// short code in the building, the resistances, and OK only with a code.
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "CBuilding.h"
#include "CProject.h"
#include "DialogTestSupport.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "guikit/CPatternEdit.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureNewDlg.h"
#include "presetto.h"
#include "quadrel.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"

using guikit::LoadString;

namespace {

// The shipped German (or another country's) wall catalogue and a building
// with walls of the given codes.
struct Fixture {
  explicit Fixture(std::initializer_list<const char*> codes, const std::string& country = "D") {
    QCoreApplication::setApplicationName("MerulinLayersTest");
    CoInitialize(nullptr);
    EXPECT_EQ(testsupport::RegisterOnce(HM_PRESETTO_PATH, ""), 0);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Presetto.WallStructureCollection.1", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelWallStructureCollection::iid,
                               reinterpret_cast<void**>(catalogue.GetAddressOf())),
              S_OK);
    com::Variant opened, reset(true);
    EXPECT_EQ(catalogue->Open(com::Bstr(testsupport::SourceDir() + "/data/system/config/" + country + "/WallStructures.cfg"), reset,
                              &opened),
              S_OK);
    EXPECT_EQ(opened.boolVal, VARIANT_TRUE);
    EXPECT_EQ(quadrel::CProject::CreateInstance(&project), S_OK);
    EXPECT_EQ(project->NewBuilding(com::Bstr("B"), &building), S_OK);
    EXPECT_EQ(building->get_BuildingCfg(&cfg), S_OK);
    for (const char* code : codes) {
      com::ComPtr<IZelWallCfg> wall;
      EXPECT_EQ(cfg->NewWallCfg(com::Bstr(code), &wall), S_OK);
    }
  }
  com::ComPtr<IZelWallStructureCollection> catalogue;
  com::ComPtr<IZelProject> project;
  com::ComPtr<IZelBuilding> building;
  com::ComPtr<IZelBuildingCfg> cfg;
  ~Fixture() {
    catalogue.reset();
    CoUninitialize();
  }
};

TEST(WallstructureNew, ProposesTheNextFreeCodeOfTheUsage) {
  struct Case {
    std::initializer_list<const char*> existing;
    const char* code;
  };
  const Case cases[] = {{{}, "AW1"}, {{"AW1", "AW2"}, "AW3"}, {{"AW1", "AW3"}, "AW2"}, {{"AW2", "IW1"}, "AW1"}};
  for (const Case& c : cases) {
    Fixture f(c.existing);
    CWallstructureNewDlg dlg(f.catalogue.get(), f.cfg.get());
    dlg.show();
    EXPECT_EQ(dlg.KindList()->currentText(), "Wandaufbau");
    EXPECT_EQ(dlg.UsageList()->currentText(), "Außenwand gegen Außenluft");
    EXPECT_EQ(dlg.m_strCode.toStdString(), c.code);
    EXPECT_EQ(dlg.Field(595)->GetText(), c.code);
    EXPECT_EQ(dlg.Field(598)->GetText(), "0.13");
    EXPECT_EQ(dlg.Field(600)->GetText(), "0.04");
    layerstest::Click(dlg, "1");
    EXPECT_EQ(dlg.m_strKind, "wall");
    EXPECT_EQ(dlg.m_strUsageName, "Außenwand");
    EXPECT_DOUBLE_EQ(dlg.m_dRsi, 0.13);
  }
}

TEST(WallstructureNew, KindsOfferTheirUsagesIgnoringCase) {
  Fixture f({});
  // A usage whose group type is written in capitals counts as a wall.
  com::ComPtr<IZelWallUsageCollection> usages;
  ASSERT_EQ(f.catalogue->get_WallUsages(&usages), S_OK);
  com::ComPtr<IZelWallUsage> loud;
  ASSERT_EQ(usages->NewItem(com::Bstr("Laute Wand"), &loud), S_OK);
  loud->put_WallStructureGroupType(com::Bstr("WALL"));
  loud->put_Text(com::Bstr("Wand in Großbuchstaben"));
  loud->put_Prefix(com::Bstr("LW"));
  loud->put_Ri(com::Variant(0.25));
  loud->put_Ra(com::Variant(0.25));
  CWallstructureNewDlg dlg(f.catalogue.get(), f.cfg.get());
  dlg.show();
  EXPECT_NE(dlg.UsageList()->FindKey("Wand in Großbuchstaben"), -1);
  dlg.UsageList()->SelectKey("Wand in Großbuchstaben");
  EXPECT_EQ(dlg.m_strCode, "LW1");
  EXPECT_EQ(dlg.Field(598)->GetText(), "0.25");
  layerstest::Screenshot(dlg, "wallstructure-new.png");
  // Another kind: its first usage; back again: the first wall usage.
  dlg.KindList()->SelectKey("roof");
  EXPECT_EQ(dlg.m_strKind, "roof");
  const QString firstRoof = dlg.UsageList()->currentText();
  EXPECT_FALSE(firstRoof.isEmpty());
  EXPECT_EQ(dlg.UsageList()->FindKey("Wand in Großbuchstaben"), -1);
  dlg.KindList()->SelectKey("wall");
  EXPECT_EQ(dlg.UsageList()->currentText(), "Außenwand gegen Außenluft");
}

// Whether a combo box's edit field holds its current text whole.
bool ShowsWhole(const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  option.currentText = combo.currentText();
  const QRect field =
      combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  return combo.fontMetrics().horizontalAdvance(combo.currentText()) <= field.width();
}

// Every kind and usage of both countries' catalogues reads whole in its
// list, the longest being "Decke gegen Dachraum (durchlüftet oder
// ungedämmt)".
TEST(WallstructureNew, EveryKindAndUsageShowsWhole) {
  for (const char* country : {"D", "A"}) {
    Fixture f({}, country);
    CWallstructureNewDlg dlg(f.catalogue.get(), f.cfg.get());
    dlg.show();
    for (const char* kind : {"wall", "ceiling", "roof"}) {
      dlg.KindList()->SelectKey(kind);
      QCoreApplication::processEvents();
      EXPECT_TRUE(ShowsWhole(*dlg.KindList())) << country << " " << dlg.KindList()->currentText().toStdString();
      for (int i = 0; i < dlg.UsageList()->count(); ++i) {
        dlg.UsageList()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShowsWhole(*dlg.UsageList())) << country << " " << dlg.UsageList()->currentText().toStdString();
      }
    }
  }
}

TEST(WallstructureNew, WithoutAUsageOkStaysDisabled) {
  Fixture f({});
  com::ComPtr<IZelWallUsageCollection> usages;
  ASSERT_EQ(f.catalogue->get_WallUsages(&usages), S_OK);
  ASSERT_EQ(usages->RemoveAll(), S_OK);
  CWallstructureNewDlg dlg(f.catalogue.get(), f.cfg.get());
  dlg.show();
  EXPECT_EQ(dlg.UsageList()->count(), 0);
  EXPECT_TRUE(dlg.m_strCode.isEmpty());
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1")->isEnabled());
}

// Another client of the model makes the proposed code while the dialog is
// open: OK says the name is taken and stays open with the next free code,
// which the second OK takes.
TEST(WallstructureNew, OkOnACodeTakenMeanwhileProposesTheNextFree) {
  Fixture f({"AW1"});
  std::vector<std::string> asked;
  hmqt::Runners runners = hmqt::CurrentRunners();
  runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
    asked.push_back(text);
    return QMessageBox::Ok;
  };
  hmqt::ScopedRunners scoped(runners);
  CWallstructureNewDlg dlg(f.catalogue.get(), f.cfg.get());
  dlg.show();
  ASSERT_EQ(dlg.m_strCode, "AW2");
  com::ComPtr<IZelWallCfg> other;
  ASSERT_EQ(f.cfg->NewWallCfg(com::Bstr("AW2"), &other), S_OK);
  layerstest::Click(dlg, "1");
  ASSERT_EQ(asked, std::vector<std::string>{LoadString(61477).toStdString()});
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_strCode, "AW3");
  EXPECT_EQ(dlg.Field(595)->GetText(), "AW3");
  layerstest::Click(dlg, "1");
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_strCode, "AW3");
}

}  // namespace
