// "Neues Bauteil": usages of the shipped catalogue by kind, the next free
// short code in the building, the resistances, and OK only with a code.
#include <QPushButton>

#include "CBuilding.h"
#include "CProject.h"
#include "DialogTestSupport.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "layers/CWallstructureNewDlg.h"
#include "presetto.h"
#include "quadrel.h"

namespace {

// The shipped German wall catalogue and a building with walls of the given
// codes.
struct Fixture {
  explicit Fixture(std::initializer_list<const char*> codes) {
    QCoreApplication::setApplicationName("MerulinLayersTest");
    CoInitialize(nullptr);
    EXPECT_EQ(testsupport::RunRegsvr({HM_PRESETTO_PATH}, ""), 0);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Presetto.WallStructureCollection.1", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelWallStructureCollection::iid,
                               reinterpret_cast<void**>(catalogue.GetAddressOf())),
              S_OK);
    com::Variant opened, reset(true);
    EXPECT_EQ(catalogue->Open(com::Bstr(testsupport::SourceDir() + "/data/system/config/D/WallStructures.cfg"), reset,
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

}  // namespace
