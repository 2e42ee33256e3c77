// The U-value requirement: the verdicts of both countries, the limit and
// paragraph texts, the radio buttons and the dialog without calculation.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "DialogTestSupport.h"
#include "layers/CUValuesDlg.h"
#include "physics/CCalc6946.h"

namespace {

using physics::CCalc6946;
using physics::CCalc6946Item;

struct Verdict {
  const char* country;
  int newBuilding;
  const char* code;
  double rsi, rse;
  double u;
  int expected;
};

TEST(UValues, CheckUValue) {
  const Verdict cases[] = {
      // Austria: flags do not matter. Without a stored usage the code's
      // letters choose the country's first usage of that code: DE the
      // ceiling between units (0,90), IW the wall against the attic (0,35).
      {"AUSTRIA", 0, "AW", 0.13, 0.04, 0.35, 0}, {"AUSTRIA", 0, "AW", 0.13, 0.04, 0.36, 1},
      {"AUSTRIA", 1, "AW", 0.13, 0.04, 0.70, 1}, {"AUSTRIA", 1, "AW", 0.13, 0.04, 0.71, 2},
      {"AUSTRIA", 0, "DE", 0.13, 0.04, 0.90, 0}, {"AUSTRIA", 0, "DE", 0.13, 0.04, 0.91, 2},
      {"AUSTRIA", 0, "IW", 0.13, 0.04, 0.35, 0}, {"AUSTRIA", 0, "IW", 0.13, 0.04, 0.36, 2},
      {"AUSTRIA", 0, "awx", 0.13, 0.04, 0.36, 1}, {"AUSTRIA", 0, "XX", 0.13, 0.04, 0.1, -1},
      // Germany, existing buildings (ZoDI)
      {"GERMANY", 0, "DE", 0.13, 0.04, 0.30, 0}, {"GERMANY", 0, "DE", 0.13, 0.04, 0.31, 2},
      {"GERMANY", 0, "AW", 0.13, 0.04, 0.35, 0}, {"GERMANY", 0, "AW", 0.13, 0.04, 0.36, 1},
      {"GERMANY", 0, "AW", 0.13, 0.04, 0.45, 1}, {"GERMANY", 0, "AW", 0.13, 0.04, 0.46, 2},
      {"GERMANY", 0, "fa", 0.13, 0.04, 0.40, 1}, {"GERMANY", 0, "XX", 0.13, 0.04, 0.1, -1},
      // Germany, new buildings (DIN 4108-2), judged on R = 1/U - Rsi - Rse
      // at three decimals: U 0.73 is R 1.19986, which reads 1.200 and meets
      // R 1,2; U 0.731 is R 1.198.
      {"GERMANY", 1, "AW", 0.13, 0.04, 0.72, 0}, {"GERMANY", 1, "AW", 0.13, 0.04, 0.73, 0},
      {"GERMANY", 1, "AW", 0.13, 0.04, 0.731, 2},
      // The staircase rows hold for a wall against a staircase (TR); a wall
      // against unheated rooms (IW) is held to the walls' R 1,2; walls and
      // ceilings with both sides heated (ZW, ZD) to none.
      {"GERMANY", 1, "TR", 0.13, 0.13, 1.96, 0}, {"GERMANY", 1, "TR", 0.13, 0.13, 1.97, 1},
      {"GERMANY", 1, "TR", 0.13, 0.13, 3.03, 1}, {"GERMANY", 1, "TR", 0.13, 0.13, 3.04, 2},
      {"GERMANY", 1, "IW", 0.13, 0.13, 0.68, 0}, {"GERMANY", 1, "IW", 0.13, 0.13, 0.69, 2},
      {"GERMANY", 0, "TR", 0.13, 0.13, 0.50, 0}, {"GERMANY", 0, "TR", 0.13, 0.13, 0.51, 2},
      {"GERMANY", 1, "ZW", 0.13, 0.13, 9.0, -1}, {"GERMANY", 0, "ZW", 0.13, 0.13, 9.0, -1},
      {"GERMANY", 1, "ZD", 0.17, 0.17, 9.0, -1}, {"GERMANY", 1, "XX", 0.13, 0.04, 0.1, -1},
  };
  for (const Verdict& v : cases) {
    auto dlg = CUValuesDlg::ForCountry(v.country, 1, v.newBuilding, v.code, "", v.rsi, v.rse);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->CheckUValue(v.u), v.expected) << v.country << " " << v.newBuilding << " " << v.code << " " << v.u;
  }
  EXPECT_EQ(CUValuesDlg::ForCountry("", 1, 1, "AW", "", 0.13, 0.04), nullptr);
  EXPECT_EQ(CUValuesDlg::ForCountry("SWITZERLAND", 1, 1, "AW", "", 0.13, 0.04), nullptr);
}

struct Limit {
  const char* code;
  double rsi, rse;
  const char* text;
};

TEST(UValues, NewBuildingLimitsFromTheSurfaceResistances) {
  // The rule's R, which is judged, with its unit.
  const Limit cases[] = {{"AW", 0.13, 0.04, "R ≥ 1,20 m²K/W"},
                         {"DA", 0.10, 0.04, "R ≥ 1,20 m²K/W"},
                         {"FA", 0.17, 0.04, "R ≥ 1,75 m²K/W"},
                         {"FB", 0.17, 0.17, "R ≥ 0,90 m²K/W"},
                         {"TR", 0.13, 0.13, "R ≥ 0,25 m²K/W (Grenzbereich bis R ≥ 0,07 m²K/W)"},
                         {"IW", 0.13, 0.13, "R ≥ 1,20 m²K/W"},
                         {"XX", 0.13, 0.04, ""}};
  for (const Limit& l : cases) {
    CUValuesGERMANYDlg dlg(0, 1, l.code, "", l.rsi, l.rse);
    dlg.show();
    EXPECT_TRUE(dlg.Control<QRadioButton>(1290)->isChecked()) << l.code;
    EXPECT_EQ(dlg.Control<QLineEdit>(1261)->text().toStdString(), l.text) << l.code;
    EXPECT_EQ(dlg.Control<QLabel>(909)->text(), "Mindestwärmeschutz nach DIN 4108-2:");
  }
  CUValuesGERMANYDlg aw(0, 1, "AW", "", 0.13, 0.04);
  EXPECT_NEAR(aw.UFromR(1.2), 0.729927, 1e-6);
  CUValuesGERMANYDlg zero(0, 1, "AW", "", 0.0, 0.0);
  EXPECT_EQ(zero.UFromR(0.0), 0.0);
}

TEST(UValues, ButtonsTextsAndParagraphs) {
  CUValuesGERMANYDlg dlg(1, 1, "AWX", "", 0.13, 0.04);
  dlg.show();
  EXPECT_TRUE(dlg.Control<QRadioButton>(1289)->isChecked());
  EXPECT_FALSE(dlg.Control<QRadioButton>(1290)->isChecked());
  EXPECT_EQ(dlg.Code(), "AW");
  EXPECT_EQ(dlg.Control<QLineEdit>(1261)->text(), "0,35 - 0,45 W/m²K");
  EXPECT_EQ(dlg.Control<QLabel>(909)->text(), "Höchstwerte der Wärmedurchgangskoeffizienten nach ZoDI:");
  const QString paragraphs = dlg.Control<QPlainTextEdit>(244)->toPlainText();
  // No usage stored: the one the short name's letters chose is named first.
  EXPECT_TRUE(paragraphs.startsWith("Verwendung aus dem Kurznamen angenommen: Außenwand gegen Außenluft.\n\n"
                                    "Es gilt der Wert 0,35 W/m²K, soweit bei beheizten Räumen Außenwände gegen die "
                                    "Außenluft in der Weise erneuert werden"))
      << paragraphs.toStdString();
  EXPECT_NE(paragraphs.indexOf("\n\nEs gilt der Wert 0,45 W/m²K"), -1);
  QTest::mouseClick(dlg.Control<QRadioButton>(1290), Qt::LeftButton);
  EXPECT_FALSE(dlg.Control<QRadioButton>(1289)->isChecked());
  EXPECT_EQ(dlg.Control<QLineEdit>(1261)->text(), QString::fromUtf8("R ≥ 1,20 m²K/W"));
  // The verdict follows the flag, not the button.
  EXPECT_EQ(dlg.CheckUValue(0.5), 0);
  layerstest::Screenshot(dlg, "uvalues-nocalc.png");

  // Only new buildings: "Neubau" selected, "Bestand" disabled.
  CUValuesGERMANYDlg fresh(0, 1, "DE", "", 0.13, 0.04);
  fresh.show();
  EXPECT_TRUE(fresh.Control<QRadioButton>(1290)->isChecked());
  EXPECT_FALSE(fresh.Control<QRadioButton>(1289)->isEnabled());
  EXPECT_TRUE(fresh.Control<QRadioButton>(1290)->isEnabled());
  CUValuesAUSTRIADlg austria(1, 0, "xx", "", 0.13, 0.04);
  austria.show();
  EXPECT_FALSE(austria.Control<QRadioButton>(1290)->isEnabled());
  EXPECT_EQ(austria.Control<QLineEdit>(1261)->text(), "");
  EXPECT_EQ(austria.Control<QPlainTextEdit>(244)->toPlainText(), "");
}

TEST(UValues, TheCalculationGroupOnlyWithACalculator) {
  CCalc6946 calc(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 0);
  CCalc6946Item* item = calc.addItem(1.0);
  item->addLayer(0.24, 0.5, 3);
  item->addLayer(0.12, 0.04, 2);
  calc.calcUValue(0.0);
  CUValuesAUSTRIADlg with(1, 1, "AW", "Außenwand", &calc);
  with.show();
  CUValuesAUSTRIADlg without(1, 1, "AW", "Außenwand", 0.13, 0.04);
  without.show();
  EXPECT_TRUE(with.Control<QGroupBox>(1524)->isVisible());
  EXPECT_FALSE(with.Control<QPlainTextEdit>(246)->toPlainText().isEmpty());
  EXPECT_FALSE(without.Control<QGroupBox>(1524)->isVisible());
  EXPECT_LT(without.height(), with.height());
  EXPECT_EQ(with.Control<QLabel>(909)->text(), "Anforderungen an wärmeübertragende Bauteile nach OIB-Richtlinie 6:");
  layerstest::Screenshot(with, "uvalues-austria.png");
}

// An element over an unheated space with a correction dU: the
// calculation's text names the Ru the field's U holds and ends with the U
// the page shows (U of the layers with Ru, plus dU). By hand: Rsi 0,13,
// Rse 0,04, Ru 0,20, 240 mm λ 0,5 (0,48) and 120 mm λ 0,04 (3,0):
// RT = 3,85, U = 0,2597, with dU 0,03: 0,290.
TEST(UValues, TheCalculationEndsWithTheUThePageShows) {
  for (const char* country : {"GERMANY", "AUSTRIA"}) {
    SCOPED_TRACE(country);
    CCalc6946 calc(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 0);
    CCalc6946Item* item = calc.addItem(1.0);
    item->addLayer(0.24, 0.5, 3);
    item->addLayer(0.12, 0.04, 2);
    EXPECT_NEAR(calc.calcUValue(0.20), 1 / 3.85, 1e-9);
    std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry(country, 1, 1, "AW", "Außenwand", &calc, nullptr);
    ASSERT_NE(dlg, nullptr);
    dlg->SetCorrection(0.03);
    dlg->show();
    const std::string text = dlg->Control<QPlainTextEdit>(246)->toPlainText().toStdString();
    EXPECT_NE(text.find("Ru = 0.20 m²K/W"), std::string::npos) << text;
    EXPECT_NE(text.find("zu U = 0.260 W/m²K"), std::string::npos) << text;
    EXPECT_NE(text.find("Mit der Korrektur ΔU = 0.030 W/m²K ergibt sich U = 0.290 W/m²K."), std::string::npos) << text;
  }
}

}  // namespace
