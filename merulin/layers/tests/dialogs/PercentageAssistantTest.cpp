// "Assistent Bauteilaufbauten" (shares from spacing and beam width, the
// profile values) and "Feuchteschutz".
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "guikit/CPatternEdit.h"
#include "DialogTestSupport.h"
#include "hmqt/Profile.h"
#include "layers/CPercentageAssistantDlg.h"
#include "guikit/AppProfile.h"
#include "testsupport/Layout.h"

using guikit::AppProfile;
using guikit::CPatternEdit;

namespace {

class Assistant : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinLayersTest");
    hmqt::Profile profile = AppProfile();
    for (const char* v : {"S", "B"}) profile.SetString("PercentageAssistantDlg", v, "0.0");
    profile.SetDword("PercentageAssistantDlg", "Selection", 0);
  }
};

TEST_F(Assistant, SharesFromSpacingAndWidth) {
  struct Case {
    const char* s;
    const char* b;
    int beams, bays;
  };
  const Case cases[] = {{"62.5", "12.5", 20, 80}, {"80", "8", 10, 90}, {"3", "1", 33, 67},
                        {"10", "10", 0, 0},       {"10", "12", 0, 0},  {"0", "5", 0, 0}};
  for (const Case& c : cases) {
    CPercentageAssistantDlg dlg("Balkenlage");
    dlg.show();
    dlg.Control<CPatternEdit>(1378)->SetText(c.s);
    dlg.Control<CPatternEdit>(1379)->SetText(c.b);
    EXPECT_EQ(dlg.Control<CPatternEdit>(1381)->GetInt(), c.beams) << c.s << " " << c.b;
    EXPECT_EQ(dlg.Control<CPatternEdit>(1380)->GetInt(), c.bays) << c.s << " " << c.b;
  }
}

TEST_F(Assistant, OkReturnsTheChosenWholePercentAndStoresTheMeasures) {
  {
    CPercentageAssistantDlg dlg("Balkenlage");
    dlg.show();
    EXPECT_TRUE(dlg.Control<QRadioButton>(1382)->isChecked());  // first use: beams
    EXPECT_EQ(dlg.Control<CPatternEdit>(1378)->GetText(), "0.00");
    for (auto [id, typed] : {std::pair{1378, "80"}, std::pair{1379, "8"}}) {
      dlg.Control<CPatternEdit>(id)->selectAll();
      QTest::keyClicks(dlg.Control<CPatternEdit>(id), typed);
    }
    QTest::mouseClick(dlg.Control<QRadioButton>(1383), Qt::LeftButton);
    layerstest::Screenshot(dlg, "percentage-assistant.png");
    layerstest::Click(dlg, "1");
    EXPECT_DOUBLE_EQ(dlg.m_dShare, 0.9);
    EXPECT_EQ(dlg.GetLayerName(), "Balkenlage");
  }
  const hmqt::Profile profile = AppProfile();
  EXPECT_EQ(profile.GetString("PercentageAssistantDlg", "S", ""), "80.00");
  EXPECT_EQ(profile.GetString("PercentageAssistantDlg", "B", ""), "8.00");
  EXPECT_EQ(profile.GetDword("PercentageAssistantDlg", "Selection", 9), 1u);

  // The next dialog starts from them; s 3, b 1 gives the whole percent.
  CPercentageAssistantDlg next("");
  next.show();
  EXPECT_TRUE(next.Control<QRadioButton>(1383)->isChecked());
  EXPECT_EQ(next.Control<CPatternEdit>(1380)->GetInt(), 90);
  next.Control<CPatternEdit>(1378)->SetText("3");
  next.Control<CPatternEdit>(1379)->SetText("1");
  QTest::mouseClick(next.Control<QRadioButton>(1382), Qt::LeftButton);
  layerstest::Click(next, "1");
  EXPECT_DOUBLE_EQ(next.m_dShare, 0.33);
  EXPECT_EQ(AppProfile().GetDword("PercentageAssistantDlg", "Selection", 9), 0u);
}

TEST_F(Assistant, AnEmptyNameProposesNebenschichtAndAClearedNameDisablesOk) {
  CPercentageAssistantDlg dlg("");
  dlg.show();
  auto* name = dlg.Control<QLineEdit>(258);
  EXPECT_EQ(name->text(), "Nebenschicht");
  auto* ok = dlg.findChild<QPushButton*>("1");
  EXPECT_TRUE(ok->isEnabled());
  name->clear();
  EXPECT_FALSE(ok->isEnabled());
  QTest::keyClicks(name, "Sparren");
  EXPECT_TRUE(ok->isEnabled());
  layerstest::Click(dlg, "1");
  EXPECT_EQ(dlg.GetLayerName(), "Sparren");
  EXPECT_DOUBLE_EQ(dlg.m_dShare, 0.0);
}

TEST(MoistureInfo, ShowsTheVerdictAndTheNote) {
  for (const char* verdict : {"", "Tauwassermenge 0.12 kg/m² < 0.50 kg/m²: zulässig."}) {
    CMoistureInfoDlg dlg(QString::fromUtf8(verdict));
    dlg.show();
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("244")->toPlainText(), QString::fromUtf8(verdict));
    EXPECT_TRUE(dlg.findChild<QLabel*>("1071")->text().startsWith("Bei Regelkonstruktionen"));
    if (*verdict) layerstest::Screenshot(dlg, "moisture-info.png");
    // The note is whole also at the dialog's smallest size.
    EXPECT_TRUE(testsupport::LooksRight(dlg));
  }
}

}  // namespace
