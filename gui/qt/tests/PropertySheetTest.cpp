// The property sheet over the stock pages, driven through the dialog
// runner: OK applies, Cancel does not, Apply follows the pages' changes.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include "Probe.h"
#include "RuntimeSupport.h"
#include "com/coapi.h"
#include "hmqt/ControlHost.h"
#include "hmqt/PropertyPage.h"
#include "hmqt/Runners.h"

namespace {

// Gives each test its own registered probe in a host, so the font size starts at 9 again whatever
// an earlier test applied.
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    const hmtest::RunResult r = hmtest::Regsvr({"-s", HM_QTPROBE_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(host.Create("ProbeLib.Probe.1"), S_OK);
  }
  void TearDown() override {
    // The host is a member and would be destroyed only after TearDown, so the control is released
    // here while COM is still initialised.
    host.Destroy();
    CoUninitialize();
  }
  LONG FontSize() {
    LONG n = 0;
    _DProbeClient(host.dispatch()).get_FontSize(&n);
    return n;
  }
  hmqt::ControlHost host;
};

// Runs the sheet: the size box set to 14, then the given button.
int ShowAndPress(hmqt::ControlHost& host, const char* button, bool* applyWasEnabled = nullptr) {
  hmqt::Runners r;
  // Stands in for running the dialog: the sheet is operated directly, without an event loop, and
  // the value returned here is what ShowProperties hands back.
  r.execDialog = [&](QDialog& dialog) {
    auto& sheet = static_cast<hmqt::PropertySheet&>(dialog);
    EXPECT_EQ(sheet.pageCount(), 2);
    EXPECT_EQ(sheet.tabs()->tabText(0), "Farbe");
    EXPECT_EQ(sheet.tabs()->tabText(1), "Schriftart");
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    auto* size = sheet.tabs()->widget(1)->findChild<QSpinBox*>();
    EXPECT_NE(size, nullptr);
    // ASSERT_NE cannot be used in a lambda that returns int. The -2 differs from both Accepted (1)
    // and Rejected (0).
    if (size == nullptr) return -2;
    EXPECT_EQ(size->value(), 9);
    size->setValue(14);
    // Read right after the change from 9 to 14, before a button press can alter the state again.
    if (applyWasEnabled) *applyWasEnabled = sheet.applyButton()->isEnabled();
    QPushButton* b = std::string(button) == "ok"       ? sheet.okButton()
                     : std::string(button) == "cancel" ? sheet.cancelButton()
                                                        : sheet.applyButton();
    b->click();
    // After "apply" the sheet has not been closed and there is no OK or Cancel result to report,
    // so that test ignores the return value.
    return sheet.result();
  };
  hmqt::ScopedRunners scope(r);
  return host.ShowProperties("Eigenschaften");
}

TEST_F(SheetTest, OkAppliesTheChangedPage) {
  bool applyEnabled = false;
  EXPECT_EQ(ShowAndPress(host, "ok", &applyEnabled), QDialog::Accepted);
  EXPECT_TRUE(applyEnabled);
  EXPECT_EQ(FontSize(), 14);
}

TEST_F(SheetTest, CancelAppliesNothing) {
  EXPECT_EQ(ShowAndPress(host, "cancel"), QDialog::Rejected);
  EXPECT_EQ(FontSize(), 9);
}

TEST_F(SheetTest, ApplyWritesAndStaysOpen) {
  ShowAndPress(host, "apply");
  EXPECT_EQ(FontSize(), 14);
}

TEST_F(SheetTest, PagesThatCannotBeMadeAreLeftOut) {
  // Listed first, so the font page must move up to index 0 when this one is left out.
  const CLSID unknown{0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  IUnknown* object = host.control();
  hmqt::PropertySheet sheet(nullptr, "x", {unknown, hmqt::CLSID_HmStockFontPage}, {object});
  EXPECT_EQ(sheet.pageCount(), 1);
  EXPECT_EQ(sheet.tabs()->tabText(0), "Schriftart");
  // The font page shows what the probe has: name, size, bold, italic.
  auto boxes = sheet.tabs()->widget(0)->findChildren<QCheckBox*>();
  EXPECT_EQ(boxes.size(), 2);
  // The first box is bold, as the read of FontBold below shows; the click only changes the page,
  // and ApplyAll writes it to the control.
  boxes[0]->click();
  EXPECT_TRUE(sheet.ApplyAll());
  BOOL bold = FALSE;
  _DProbeClient(host.dispatch()).get_FontBold(&bold);
  EXPECT_EQ(bold, TRUE);
}

TEST_F(SheetTest, ColourButtonsUseTheColourRunner) {
  hmqt::Runners r;
  r.chooseColor = [](QWidget*, unsigned long initial) -> std::optional<unsigned long> {
    EXPECT_EQ(initial, 0x00FFFFFFu);
    // OLE_COLOR keeps red in the lowest byte: 0x000080FF is red FF, green 80, blue 00, which the
    // button shows in Qt's order as #ff8000.
    return 0x000080FFul;
  };
  hmqt::ScopedRunners scope(r);
  IUnknown* object = host.control();
  hmqt::PropertySheet sheet(nullptr, "x", {hmqt::CLSID_HmStockColorPage}, {object});
  auto* back = sheet.tabs()->widget(0)->findChild<QPushButton*>("BackColor");
  ASSERT_NE(back, nullptr);
  back->click();
  EXPECT_EQ(back->text(), "#ff8000");
  // Choosing a colour changes the page; OK then writes it to the control, where it is read back in
  // OLE_COLOR order.
  sheet.okButton()->click();
  OLE_COLOR c = 0;
  _DProbeClient(host.dispatch()).get_BackColor(&c);
  EXPECT_EQ(c, 0x000080FFu);
}

}  // namespace
