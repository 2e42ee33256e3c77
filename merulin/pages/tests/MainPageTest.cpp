// The main page against layer pages of its own tests: results, shares,
// the country check, the page commands, the modes; the main window's
// screenshot with the real list and wall diagram controls.
#include <QLineEdit>
#include <QPushButton>

#include "FakeLayerPage.h"
#include "PagesTestSupport.h"
#include "hmqt/Runners.h"
#include "layers/CPercentageAssistantDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "shell/CMainFrame.h"
#include "ui/CBlinkStatic.h"
#include "ui/CXTabCtrl.h"
#include "ui/Strings.h"

namespace {

using namespace pagestest;
using merulin::CVokFormMainDlg;

struct Owner : CMainFrame::Owner {
  std::string GetProgramFolder() override { return ""; }
  std::string GetSimCountry(bool) override { return "GERMANY"; }
  IDispatch* GetConfigManager() override { return nullptr; }
  bool HasActiveDocument() override { return true; }
  bool HasProject() override { return true; }
  bool QuerySaveModified() override { return true; }
  std::string GetProjectTitle() override { return "unbenannt"; }
  IDispatch* GetAdressManager() override { return nullptr; }
  void ReloadTextures() override {}
};

class MainPage : public WithDocument {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    Register(HM_TABULO_PATH);
    runners = hmqt::CurrentRunners();
    runners.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
  }
  hmqt::Runners runners;
  std::vector<std::string> messages;
  FakePages fakes;
};

TEST_F(MainPage, WithoutAConfigurationItIsInModeZeroWithANeutralZero) {
  CVokFormMainDlg page(context, nullptr);
  EXPECT_EQ(page.Mode(), 0);
  page.OnUpdateDialog(CVokDoc::kCurrentConfiguration);
  EXPECT_EQ(page.Mode(), 0);
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.000 W/m²K"));
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->GetBkColor(), merulin::NeutralColour());
  EXPECT_FALSE(page.Control<QWidget>(1525)->isEnabled());
  EXPECT_EQ(page.Control<QPushButton>(1003)->text(), "Ansicht ...");
}

TEST_F(MainPage, ResultFields) {
  CVokFormMainDlg page(context, nullptr);
  page.SetMoisture(2, 0.0123);
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->text(), QString::fromUtf8("0.012 kg/m²"));
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->GetBkColor(), merulin::WarningColour());
  EXPECT_TRUE(page.Control<QWidget>(1038)->isEnabled());
  page.SetMoisture(0, 0.5);
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->text(), "");
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->GetBkColor(), merulin::NeutralColour());
  EXPECT_FALSE(page.Control<QWidget>(1038)->isEnabled());
  page.SetSoundReduction(52.5);
  EXPECT_EQ(page.Control<QLabel>(1009)->text(), "52.50 dB");
  page.SetUValue(0.2834);
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.283 W/m²K"));
  EXPECT_DOUBLE_EQ(page.UValue(), 0.283);
}

// AW1 at 0.56: the existing-building table (ZoDI, 0.45) fails it, the
// minimum protection (DIN 4108-2) passes it.
TEST(MainPageJudge, TheUseTypeChoosesTheTable) {
  merulin::ElementInput in;
  in.name = "AW1";
  QColor zodi, minimum;
  ASSERT_TRUE(merulin::JudgeUValue(0.56, "GERMANY", "FGT82", in, zodi, nullptr));
  ASSERT_TRUE(merulin::JudgeUValue(0.56, "GERMANY", "fgt66", in, minimum, nullptr));
  EXPECT_EQ(zodi, merulin::BadColour());
  EXPECT_EQ(minimum, merulin::GoodColour());
}

TEST_F(MainPage, SharesAndTheNameCounter) {
  Owner owner;
  CXTabCtrl tabs;
  struct Stub : merulin::ILayerPageOwner {
    void OnLayersChanged(bool) override {}
    std::string GetElementName() override { return "AW1"; }
    IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
    void RedrawElementView() override {}
    void OnMainLayerTaken(merulin::ILayerPage*) override {}
  } stub;
  auto* main = new FakeLayerPage(stub, "Hauptschicht", &tabs);
  main->share = 0.3;
  FillBrickWall(*main);
  tabs.AddTab(main, "Hauptschicht");
  merulin::ElementInput in;
  in.name = "AW1";
  hmqt::ScopedRunners scoped(runners);
  // One page counts whole whatever its field held: 1/1.786296.
  const double single = merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr);
  EXPECT_NEAR(single, 1 / 1.786296, 1e-6);
  EXPECT_DOUBLE_EQ(main->share, 1.0);
  in.du = 0.05;
  EXPECT_NEAR(merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr), single + 0.05, 1e-9);
  in.du = 0;
  auto* sub = new FakeLayerPage(stub, "Holz", &tabs);
  sub->share = 1.0;
  sub->AddRow({"Holz", 160, 0.13, 40, 40, 0, 5});
  tabs.AddTab(sub, "Holz");
  merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(QString::fromStdString(messages[0]), LoadString(61491));
  EXPECT_DOUBLE_EQ(main->share, 0.0);
  EXPECT_EQ(merulin::FreeCaption(tabs, "Holz"), "Holz (1)");
  EXPECT_EQ(merulin::FreeCaption(tabs, "Stahl"), "Stahl");
}

TEST_F(MainPage, NewStructuresGetFreeNamesInEditMode) {
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
  CVokFormMainDlg page(context, nullptr);
  page.SetMode(2);
  runners.execDialog = [](QDialog& dlg) {
    dlg.findChild<QLineEdit*>("258")->setText("N");
    dynamic_cast<CPercentageAssistantDlg&>(dlg).m_dShare = 0.1;
    return static_cast<int>(QDialog::Accepted);
  };
  hmqt::ScopedRunners scoped(runners);
  for (int i = 0; i < 3; ++i) page.OnNewStructure(false);
  CXTabCtrl* tabs = page.LayerTabs();
  ASSERT_EQ(tabs->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetTabText(0), "N");
  EXPECT_EQ(tabs->GetTabText(1), "N (1)");
  EXPECT_EQ(tabs->GetTabText(2), "N (2)");
  EXPECT_EQ(tabs->GetCurSel(), 2);
  EXPECT_TRUE(page.Control<QWidget>(942)->isEnabled());
}

TEST_F(MainPage, MainWindowScreenshot) {
  Register(HM_LAMELLO_PATH);
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
  Owner owner;
  CMainFrame frame(owner);
  ASSERT_TRUE(frame.Create());
  context.frame = &frame;
  auto* view = new merulin::CVokView(context, &frame);
  frame.setCentralWidget(view);
  view->OnInitialUpdate();
  frame.resize(1100, 800);
  frame.show();
  doc.UpdateAllViews(CVokDoc::kConfigurations);
  auto* page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
  ASSERT_NE(page, nullptr);
  page->ShowElement("AW1", 1);
  EXPECT_EQ(page->Mode(), 1);
  auto* main = dynamic_cast<FakeLayerPage*>(page->LayerTabs()->GetTabWnd(0));
  ASSERT_NE(main, nullptr);
  FillBrickWall(*main);
  page->Recalculate();
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.560 W/m²K"));
  EXPECT_TRUE(view->Tabs()->IsTabEnabled(1));
  Screenshot(frame, "main-window.png");
}

}  // namespace
