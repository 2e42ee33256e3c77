// "Erweiterte Einstellungen" with its example tables on the real list
// control, and "Benutzerdefinierte Wärmeübergangswiderstände".
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "guikit/CPatternEdit.h"
#include "DialogTestSupport.h"
#include "com/Bstr.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "layers/CExampleTableDlg.h"
#include "layers/CExtendedSettingsDlg.h"
#include "physics/CCalc6946.h"
#include "tabulo.h"

namespace {

using guikit::CPatternEdit;
using physics::CCalc6946;
using physics::CCalc6946Item;

using layerstest::WithListControl;

std::string Text(CPatternEdit* field) { return field->GetText(); }

// A one-section wall: 0.24 m brick (λ 0.5) and 0.1 m insulation (λ 0.04).
void OneSection(CCalc6946& calc) {
  // The argument is the section's share of the area, here all of it. The layers' resistances are
  // 0.24 / 0.5 = 0.48 and 0.10 / 0.04 = 2.5.
  CCalc6946Item* item = calc.addItem(1.0);
  item->addLayer(0.24, 0.5, 3);
  item->addLayer(0.10, 0.04, 2);
}

// Studs and bays: 12 % timber, 88 % insulation.
void TwoSections(CCalc6946& calc) {
  // The two shares add up to 1 and both sections are 0.16 m thick; only λ differs, which makes the
  // wall inhomogeneous.
  CCalc6946Item* bays = calc.addItem(0.88);
  bays->addLayer(0.16, 0.04, 2);
  CCalc6946Item* studs = calc.addItem(0.12);
  studs->addLayer(0.16, 0.13, 5);
}

// Row and column count from 0. The value is converted to text, so a cell can be compared the same
// way whether the list holds a number or a string.
std::string Cell(hmqt::ControlHost* host, long row, long column) {
  _DTabuloClient list(host->dispatch());
  com::ComPtr<IDispatch> found;
  EXPECT_EQ(list.GetRow(row, found.GetAddressOf()), S_OK);
  com::ComPtr<ITabuRow> r;
  EXPECT_EQ(found.As(r), S_OK);
  com::Variant v;
  r->get_Value(column, &v);
  com::Variant text;
  VariantChangeType(&text, &v, 0, VT_BSTR);
  return com::BstrToUtf8(text.bstrVal);
}

// Clicks into the list from its top down until a row takes the focus (the
// first row); the y of that click, -1 when none did.
int ClickFirstRow(CExampleTableDlg& dlg) {
  QWidget* frame = dlg.ListHost()->controlWidget();
  dlg.activateWindow();
  // The window has to be active before the clicks, because the list can take the keyboard focus
  // only in an active window.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
  // The header's height is not known here, so the search goes down in steps of 3 pixels at a fixed
  // x until a click has an effect.
  for (int y = 2; y < frame->height(); y += 3) {
    const QPoint at(40, y);
    QWidget* target = frame->childAt(at);
    if (target == nullptr) continue;
    // The click must go to the innermost widget under the point, in that widget's own coordinates;
    // a click sent to the frame would not be passed down to its child.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(frame, at));
    target->repaint();  // the list reports a new focus when it draws it
    // OK serves as the signal that a row has the focus. This works only on a dialog whose OK is
    // still disabled, so it cannot be used a second time on the same one.
    if (dlg.findChild<QPushButton*>("1")->isEnabled()) return y;
  }
  return -1;
}

void ClickAt(CExampleTableDlg& dlg, int y) {
  QWidget* frame = dlg.ListHost()->controlWidget();
  QWidget* target = frame->childAt(QPoint(40, y));
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(frame, QPoint(40, y)));
  target->repaint();
}

TEST_F(WithListControl, OneSectionDisablesTheFlatFaceControls) {
  // The calculator's last argument is the flat-face setting: with 0 the dialog checks 1538, with
  // 1, as for the second wall below, it checks 1540.
  CCalc6946 one(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 0);
  OneSection(one);
  CExtendedSettingsDlg dlg(0.13, 0.04, 0.0, 0.05, &one, false);
  dlg.show();
  for (int id : {1539, 1538, 1540, 1541, 1542, 1543})
    EXPECT_FALSE(dlg.Control<QWidget>(id)->isEnabled()) << id;
  EXPECT_EQ(Text(dlg.Control<CPatternEdit>(598)), "0.13");
  EXPECT_EQ(Text(dlg.Control<CPatternEdit>(599)), "0.05");
  EXPECT_FALSE(dlg.Control<QPlainTextEdit>(246)->toPlainText().isEmpty());
  EXPECT_TRUE(dlg.Control<QRadioButton>(1538)->isChecked());

  CCalc6946 two(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 1);
  TwoSections(two);
  CExtendedSettingsDlg inhomogeneous(0.13, 0.04, 0.0, 0.0, &two, false);
  inhomogeneous.show();
  for (int id : {1539, 1538, 1540, 1541, 1542, 1543})
    EXPECT_TRUE(inhomogeneous.Control<QWidget>(id)->isEnabled()) << id;
  EXPECT_TRUE(inhomogeneous.Control<QRadioButton>(1540)->isChecked());
  layerstest::Screenshot(inhomogeneous, "extended-settings.png");
  // The click alone must reach both the dialog's member and the calculator; OK is not pressed
  // before the two are compared.
  QTest::mouseClick(inhomogeneous.Control<QRadioButton>(1538), Qt::LeftButton);
  EXPECT_EQ(inhomogeneous.m_bInsideFlat, 0);
  EXPECT_EQ(two.getInsideFlat(), 0);
  EXPECT_FALSE(inhomogeneous.Control<QRadioButton>(1540)->isChecked());
}

TEST_F(WithListControl, TheDescriptionUsesTheShownRu) {
  // Described with Ru 0 the text and its U would leave out the roof space
  // the dialog shows.
  CCalc6946 calc(CCalc6946::HeatFlow::Upward, 0.10, 0.04, 0);
  OneSection(calc);
  CCalc6946 plain(CCalc6946::HeatFlow::Upward, 0.10, 0.04, 0);
  OneSection(plain);
  std::string withoutRu;
  // The reference text is made from an equal wall calculated with Ru 0, so the roof space of 0.3
  // is the only input in which the two descriptions differ.
  plain.calcUValue(0.0);
  plain.getDescription(withoutRu);
  CExtendedSettingsDlg dlg(0.10, 0.04, 0.3, 0.0, &calc, false);
  dlg.show();
  EXPECT_DOUBLE_EQ(calc.getRu(), 0.3);
  EXPECT_NE(dlg.Control<QPlainTextEdit>(246)->toPlainText().toStdString(), withoutRu);
}

TEST_F(WithListControl, ViewModeChangesNothing) {
  CCalc6946 calc(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 0);
  TwoSections(calc);
  CExtendedSettingsDlg dlg(0.13, 0.04, 0.2, 0.03, &calc, true);
  dlg.show();
  for (int id : {1339, 1068, 1069, 1538, 1540}) EXPECT_FALSE(dlg.Control<QWidget>(id)->isEnabled()) << id;
  for (int id : {599, 601}) EXPECT_TRUE(dlg.Control<CPatternEdit>(id)->isReadOnly()) << id;
  // The key goes to a read-only field and OK follows; had the 9 been taken, m_dU would no longer
  // be the 0.03 passed in.
  QTest::keyClicks(dlg.Control<CPatternEdit>(599), "9");
  layerstest::Click(dlg, "1");
  EXPECT_DOUBLE_EQ(dlg.m_dU, 0.03);
  EXPECT_DOUBLE_EQ(dlg.m_dRu, 0.2);
  EXPECT_DOUBLE_EQ(dlg.m_dRsi, 0.13);
}

TEST_F(WithListControl, SurfaceResistancesGoToTheCalculator) {
  CCalc6946 calc(CCalc6946::HeatFlow::Horizontal, 0.13, 0.04, 0);
  OneSection(calc);
  CExtendedSettingsDlg dlg(0.13, 0.04, 0.0, 0.0, &calc, false);
  dlg.show();
  hmqt::Runners runners;
  runners.execDialog = [](QDialog& d) {
    auto& surface = dynamic_cast<CSurfaceResistanceDlg&>(d);
    surface.show();
    EXPECT_EQ(surface.Field(1525)->GetText(), "0.13");
    // Both values differ from the 0.13 and 0.04 the dialog was opened with, so finding them in the
    // settings proves that they were carried over.
    surface.Field(1525)->SetText("0.25");
    surface.Field(1526)->SetText("0.08");
    QTest::mouseClick(surface.findChild<QPushButton*>("1"), Qt::LeftButton);
    return static_cast<int>(QDialog::Accepted);
  };
  hmqt::ScopedRunners scoped(runners);
  layerstest::Click(dlg, "1339");
  EXPECT_EQ(Text(dlg.Control<CPatternEdit>(598)), "0.25");
  EXPECT_EQ(Text(dlg.Control<CPatternEdit>(600)), "0.08");
  // The calculator has the new value as soon as the inner dialog is accepted, without OK in the
  // settings dialog.
  EXPECT_DOUBLE_EQ(calc.getRsi(), 0.25);
  EXPECT_DOUBLE_EQ(dlg.m_dRse, 0.08);
}

TEST_F(WithListControl, RuTableRowsGiveTheirValues) {
  // Row 2 (1-based) → 0.20, rows 3 and 4 → 0.30; OK disabled before.
  const std::pair<long, const char*> rows[] = {{0, "0.06"}, {1, "0.20"}, {2, "0.30"}, {3, "0.30"}};
  // Each row gets a new calculator and a new dialog, so a value left by the row before cannot make
  // a case pass.
  for (const auto& [row, shown] : rows) {
    CCalc6946 calc(CCalc6946::HeatFlow::Upward, 0.10, 0.04, 0);
    OneSection(calc);
    CExtendedSettingsDlg dlg(0.10, 0.04, 0.0, 0.0, &calc, false);
    dlg.show();
    hmqt::Runners runners;
    // The init capture copies row, since a structured binding cannot be captured by name in every
    // C++ standard.
    runners.execDialog = [row = row](QDialog& d) {
      auto& table = dynamic_cast<CUnheatedRoomsDlg&>(d);
      table.show();
      EXPECT_FALSE(table.findChild<QPushButton*>("1")->isEnabled());
      EXPECT_EQ(Cell(table.ListHost(), 1, 1),
                "Plattendach oder Ziegeldach mit Pappe oder Schalung oder ähnlichem unter den Ziegeln");
      // The control's event is called directly here, so the test does not depend on where the list
      // draws the row.
      table.OnFocusChanged(row, 1);
      EXPECT_TRUE(table.findChild<QPushButton*>("1")->isEnabled());
      if (row == 1) layerstest::Screenshot(table, "unheated-rooms.png");
      table.OnItemDblClick(row, 1);  // double click is OK
      return table.result();
    };
    hmqt::ScopedRunners scoped(runners);
    layerstest::Click(dlg, "1069");
    EXPECT_EQ(Text(dlg.Control<CPatternEdit>(601)), shown) << row;
    layerstest::Click(dlg, "1");
    EXPECT_DOUBLE_EQ(dlg.m_dRu, std::stod(shown));
  }
}

TEST_F(WithListControl, DuTableOkWaitsForAFocusedCell) {
  DUTableDlg dlg;
  dlg.show();
  ASSERT_TRUE(dlg.ListHost()->hasControl());
  EXPECT_FALSE(dlg.findChild<QPushButton*>("1")->isEnabled());
  EXPECT_EQ(Cell(dlg.ListHost(), 0, 1), "0.05");
  EXPECT_EQ(dlg.minimumWidth(), 350);
  // Clicks into the rows: the list reports the focus itself.
  const int first = ClickFirstRow(dlg);
  ASSERT_GT(first, 0);
  EXPECT_DOUBLE_EQ(dlg.m_dValue, 0.05);
  // One row further down, taking a row as the font's height plus 4 pixels; the value has to change
  // from the first row's 0.05 to the second row's 0.03.
  ClickAt(dlg, first + dlg.fontMetrics().height() + 4);
  EXPECT_DOUBLE_EQ(dlg.m_dValue, 0.03);
  layerstest::Screenshot(dlg, "du-table.png");
  layerstest::Click(dlg, "1");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  // Cancel in the settings leaves 599 as it was.
  CCalc6946 calc(CCalc6946::HeatFlow::Upward, 0.10, 0.04, 0);
  OneSection(calc);
  CExtendedSettingsDlg settings(0.10, 0.04, 0.0, 0.04, &calc, false);
  settings.show();
  hmqt::Runners runners;
  runners.execDialog = [](QDialog& d) {
    d.show();
    // Focusing row 0 picks 0.05, which differs from the 0.04 in the settings, so a value taken
    // over despite the cancel would show.
    static_cast<CExampleTableDlg&>(d).OnFocusChanged(0, 0);
    d.reject();
    return static_cast<int>(QDialog::Rejected);
  };
  hmqt::ScopedRunners scoped(runners);
  layerstest::Click(settings, "1068");
  EXPECT_EQ(Text(settings.Control<CPatternEdit>(599)), "0.04");
}

}  // namespace
