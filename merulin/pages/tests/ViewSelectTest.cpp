// "Auswahl Ansicht": the angles shown with two decimals, a comma read as
// a point, no third decimal and no letter typed, Cancel keeps the values.
#include <QTest>

#include "PagesTestSupport.h"
#include "guikit/CPatternEdit.h"
#include "pages/CViewSelectDlg.h"

namespace {

using merulin::CViewSelectDlg;

TEST(ViewSelect, ShowsTheAnglesAndReadsCommaOrPoint) {
  CViewSelectDlg dlg;
  dlg.m_dX = 25;
  dlg.m_dY = 335;
  dlg.m_dZ = 90;
  dlg.show();
  EXPECT_EQ(dlg.Field(1039)->text(), "25.00");
  EXPECT_EQ(dlg.Field(1038)->text(), "335.00");
  EXPECT_EQ(dlg.Field(1040)->text(), "90.00");
  EXPECT_EQ(dlg.windowTitle(), "Auswahl Ansicht");

  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"12,5", "12,5"}, {"1.234", "1.23"}, {"-7a", "-7"}};
  for (const Case& c : cases) {
    dlg.Field(1039)->clear();
    QTest::keyClicks(dlg.Field(1039), c.typed);
    EXPECT_EQ(dlg.Field(1039)->text(), c.shown) << c.typed;
  }
  dlg.Field(1039)->clear();
  QTest::keyClicks(dlg.Field(1039), "12,5");
  dlg.accept();
  EXPECT_DOUBLE_EQ(dlg.m_dX, 12.5);
  EXPECT_DOUBLE_EQ(dlg.m_dY, 335);
}

TEST(ViewSelect, CancelKeepsTheCallersValues) {
  CViewSelectDlg dlg;
  dlg.m_dX = 1;
  dlg.show();
  QTest::keyClicks(dlg.Field(1039), "9");
  dlg.reject();
  EXPECT_DOUBLE_EQ(dlg.m_dX, 1);
}

}  // namespace
