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

// Drives both dialogs through their controls, found by numeric id, and checks what they show,
// return and store. OK writes the measures and the selection to the profile and the next dialog
// starts from them, so SetUp puts them back to zero before each assistant test. The moisture
// dialog is handed its text directly and needs no such preparation.
class Assistant : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinLayersTest");
    hmqt::Profile profile = AppProfile();
    for (const char* v : {"S", "B"}) profile.SetString("PercentageAssistantDlg", v, "0.0");
    // 0 selects the beams button (1382) and 1 the bays button (1383).
    profile.SetDword("PercentageAssistantDlg", "Selection", 0);
  }
};

// The shares are percentages with the two decimals the layer page's share
// field keeps: 8 cm rafters every 70 cm are 11.43 %, not 11 %.
TEST_F(Assistant, SharesFromSpacingAndWidth) {
  struct Case {
    const char* s;
    const char* b;
    double beams, bays;
  };
  // The beam share is b / s in percent, rounded to two decimals, and the bays get the rest: 8 / 70
  // gives 11.43 and 88.57. A width equal to or above the spacing, or a spacing of 0, gives 0 for
  // both shares, not 100 and 0.
  const Case cases[] = {{"62.5", "12.5", 20, 80}, {"80", "8", 10, 90},     {"3", "1", 33.33, 66.67},
                        {"70", "8", 11.43, 88.57}, {"62.5", "6", 9.6, 90.4}, {"10", "10", 0, 0},
                        {"10", "12", 0, 0},       {"0", "5", 0, 0}};
  for (const Case& c : cases) {
    CPatternEdit* beams = nullptr;
    CPatternEdit* bays = nullptr;
    CPercentageAssistantDlg dlg("Balkenlage");
    dlg.show();
    // OK in the previous round stored its measures, so this dialog opens with them; both fields
    // must be set again for each case.
    dlg.Control<CPatternEdit>(1378)->SetText(c.s);
    dlg.Control<CPatternEdit>(1379)->SetText(c.b);
    beams = dlg.Control<CPatternEdit>(1381);
    bays = dlg.Control<CPatternEdit>(1380);
    EXPECT_DOUBLE_EQ(beams->GetDouble(), c.beams) << c.s << " " << c.b;
    EXPECT_DOUBLE_EQ(bays->GetDouble(), c.bays) << c.s << " " << c.b;
    EXPECT_EQ(beams->text(), QString::number(c.beams, 'f', 2)) << c.s << " " << c.b;
    // OK hands out the share shown, not a whole percent of it.
    QTest::mouseClick(dlg.Control<QRadioButton>(1382), Qt::LeftButton);
    layerstest::Click(dlg, "1");
    // m_dShare is a fraction, not a percentage: 11.43 % becomes 0.1143.
    EXPECT_DOUBLE_EQ(dlg.m_dShare, c.beams / 100.0) << c.s << " " << c.b;
  }
}

TEST_F(Assistant, OkReturnsTheChosenShareAndStoresTheMeasures) {
  {
    // The block ends this dialog before the profile is read and the next one opens, so the later
    // checks see only what was stored.
    CPercentageAssistantDlg dlg("Balkenlage");
    dlg.show();
    EXPECT_TRUE(dlg.Control<QRadioButton>(1382)->isChecked());  // first use: beams
    EXPECT_EQ(dlg.Control<CPatternEdit>(1378)->GetText(), "0.00");
    for (auto [id, typed] : {std::pair{1378, "80"}, std::pair{1379, "8"}}) {
      // The field already shows "0.00"; selecting it all lets the keys replace that text instead
      // of adding to it.
      dlg.Control<CPatternEdit>(id)->selectAll();
      QTest::keyClicks(dlg.Control<CPatternEdit>(id), typed);
    }
    QTest::mouseClick(dlg.Control<QRadioButton>(1383), Qt::LeftButton);
    layerstest::Screenshot(dlg, "percentage-assistant.png");
    layerstest::Click(dlg, "1");
    // The bays are chosen here: 8 / 80 is 10 % beams, which leaves 90 %.
    EXPECT_DOUBLE_EQ(dlg.m_dShare, 0.9);
    EXPECT_EQ(dlg.GetLayerName(), "Balkenlage");
  }
  const hmqt::Profile profile = AppProfile();
  EXPECT_EQ(profile.GetString("PercentageAssistantDlg", "S", ""), "80.00");
  EXPECT_EQ(profile.GetString("PercentageAssistantDlg", "B", ""), "8.00");
  // The default 9 matches neither button, so a missing entry fails here instead of passing for a
  // choice.
  EXPECT_EQ(profile.GetDword("PercentageAssistantDlg", "Selection", 9), 1u);

  // The next dialog starts from them; s 3, b 1 gives 33.33 %.
  CPercentageAssistantDlg next("");
  next.show();
  EXPECT_TRUE(next.Control<QRadioButton>(1383)->isChecked());
  // Nothing has been typed yet: the 90 comes from the stored 80.00 and 8.00 as the dialog opens.
  EXPECT_DOUBLE_EQ(next.Control<CPatternEdit>(1380)->GetDouble(), 90);
  next.Control<CPatternEdit>(1378)->SetText("3");
  next.Control<CPatternEdit>(1379)->SetText("1");
  QTest::mouseClick(next.Control<QRadioButton>(1382), Qt::LeftButton);
  layerstest::Click(next, "1");
  // The share is built from the rounded 33.33, so it is exactly 0.3333 and not 1 / 3.
  EXPECT_DOUBLE_EQ(next.m_dShare, 0.3333);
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
  // The measures are still the zeros from SetUp; a share of 0 does not keep OK from being
  // accepted, only an empty name disables it.
  EXPECT_DOUBLE_EQ(dlg.m_dShare, 0.0);
}

TEST(MoistureInfo, ShowsTheVerdictAndTheNote) {
  // The empty verdict is a case of its own: the note and the layout must hold without any text
  // above.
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
