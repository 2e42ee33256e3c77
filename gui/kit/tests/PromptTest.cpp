// The selection and text prompts: preset and first selection, sorting,
// no OK without entries, and the typed values of the text prompt.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include "com/Variant.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CPromptDlg.h"
#include "guikit/CZelComboBox.h"
#include "testsupport/Environment.h"
#include "testsupport/Locale.h"

using guikit::CInputTextDlg;
using guikit::CSelectListDlg;

namespace {

// Runs the two prompt dialogs without a user: the tests fill them, click their buttons by object
// name and read the result back. CSelectListDlg takes its preset in the constructor and its
// entries through AddItem, and answers through GetSelection. CInputTextDlg works on a caller's
// Variant instead, which brings in the preset and takes the typed value on OK; its conversion,
// ConvertText, is also tested alone. Some tests save a picture of the dialog on the way.
QString Screenshot(const char* name) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  return folder + "/" + name;
}

// The ids are object names: "1" accepts the dialog, "2" rejects it. Null when there is no such
// button.
QPushButton* Button(QWidget& dialog, const char* id) { return dialog.findChild<QPushButton*>(id); }

const QString kCountryText =
    QString::fromUtf8("Unter \"Grundeinstellungen\" können Sie die Ländereinstellung jederzeit ändern.");

// A preset that matches no entry, such as SWITZERLAND, falls back to the first one. In the sorted
// case "Beta" and "beta" differ only in case, so their ids decide: B1 comes before B2.
TEST(SelectListDlg, PresetOrFirstEntryIsSelected) {
  struct Case {
    QString preset;
    int sort;
    QStringList shown;
    QString selected;
  } cases[] = {
      {"", 0, {"Deutschland", QString::fromUtf8("Österreich")}, "GERMANY"},
      {"AUSTRIA", 0, {"Deutschland", QString::fromUtf8("Österreich")}, "AUSTRIA"},
      {"SWITZERLAND", 0, {"Deutschland", QString::fromUtf8("Österreich")}, "GERMANY"},
      // Sorted without regard to case: the whole joined entries count.
      {"", 1, {"alpha", "Beta", "beta"}, "A"},
  };
  for (const Case& c : cases) {
    CSelectListDlg dlg("Auswahl", kCountryText, c.preset, c.sort);
    // Added in the reverse of the expected order, so only sorting can produce it.
    if (c.sort) {
      dlg.AddItem("beta", "B2");
      dlg.AddItem("Beta", "B1");
      dlg.AddItem("alpha", "A");
    } else {
      dlg.AddItem("Deutschland", "GERMANY");
      dlg.AddItem(QString::fromUtf8("Österreich"), "AUSTRIA");
    }
    dlg.show();
    QStringList shown;
    for (int i = 0; i < dlg.List()->count(); ++i) shown << dlg.List()->itemText(i);
    EXPECT_EQ(shown, c.shown);
    QTest::mouseClick(Button(dlg, "1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetSelection(), c.selected) << c.preset.toStdString();
  }
}

TEST(SelectListDlg, ChoiceAfterOkPresetOtherwise) {
  CSelectListDlg dlg(QString::fromUtf8("Auswahl Ländereinstellung"), kCountryText, "", 0);
  dlg.AddItem("Deutschland", "GERMANY");
  dlg.AddItem(QString::fromUtf8("Österreich"), "AUSTRIA");
  dlg.show();
  dlg.List()->setCurrentIndex(1);
  ASSERT_TRUE(dlg.grab().save(Screenshot("merulin-selectlist.png")));
  // Cancel gives back the preset, here "", although the second entry is current in the list. The
  // list keeps that choice, so OK after the second show() returns AUSTRIA.
  QTest::mouseClick(Button(dlg, "2"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.GetSelection(), "");
  dlg.show();
  QTest::mouseClick(Button(dlg, "1"), Qt::LeftButton);
  EXPECT_EQ(dlg.GetSelection(), "AUSTRIA");
}

TEST(SelectListDlg, NoOkWithoutEntries) {
  CSelectListDlg dlg("Leer", "", "x", 0);
  dlg.show();
  EXPECT_FALSE(Button(dlg, "1")->isEnabled());
  // Called directly, past the disabled button: accept() itself must refuse while the list is
  // empty.
  dlg.accept();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.GetSelection(), "x");
}

// Numbers are read as far as they go: "-12abc" gives -12, and text without a leading number gives
// 0. Dates and times that do not exist give VT_EMPTY instead. A date counts days, so 31.12.2007 is
// 39447 and 1.2.2008, 32 days later, 39479; a time is a fraction of the day, 6:00 being 0.25.
TEST(InputTextDlg, TextsBecomeTypedValues) {
  struct Case {
    int type;
    const char* text;
    VARTYPE vt;
    double number;  // the value of VT_I4, VT_R8 and VT_DATE
  } cases[] = {
      {4, "1,5", VT_R8, 1.5},
      {128, "2.25x", VT_R8, 2.25},
      {4, "abc", VT_R8, 0},
      {8, "-12abc", VT_I4, -12},
      {1, "x7", VT_I4, 0},
      {16, "31.12.2007", VT_DATE, 39447},
      {16, "1.2.2008", VT_DATE, 39479},
      {16, "31.02.2007", VT_EMPTY, 0},
      {16, "gestern", VT_EMPTY, 0},
      {32, "12:00:00", VT_DATE, 0.5},
      {32, "6:00", VT_DATE, 0.25},
      {32, "25:00", VT_EMPTY, 0},
  };
  testsupport::LocaleSwitch german;
  german.Enter("de_DE.UTF-8");
  for (const Case& c : cases) {
    // Starts out holding text, so a VT_EMPTY result shows that a failed conversion clears the old
    // value.
    com::Variant v("old");
    CInputTextDlg::ConvertText(c.text, c.type, &v);
    // Stops here on a wrong type, as the next line picks the Variant's member by the expected one.
    ASSERT_EQ(v.vt, c.vt) << c.text;
    const double got = c.vt == VT_I4 ? v.lVal : c.vt == VT_R8 ? v.dblVal : c.vt == VT_DATE ? v.date : 0;
    EXPECT_DOUBLE_EQ(got, c.number) << c.text;
  }
  com::Variant text;
  CInputTextDlg::ConvertText("Wand, neu", 65535, &text);
  EXPECT_EQ(text.str(), "Wand, neu");
}

TEST(InputTextDlg, ShowsThePresetAsTextAndGivesTheTypedValue) {
  com::Variant v(2.5);
  CInputTextDlg dlg("Neuer Wert", "Bitte geben Sie einen Wert an.", 4, &v);
  dlg.show();
  EXPECT_EQ(dlg.Edit()->text(), "2.5");
  // The caller's Variant itself has become text by now; it is a number again only after OK.
  EXPECT_EQ(v.vt, VT_BSTR);
  dlg.Edit()->setText("3,75");
  QTest::mouseClick(Button(dlg, "1"), Qt::LeftButton);
  ASSERT_EQ(v.vt, VT_R8);
  EXPECT_DOUBLE_EQ(v.dblVal, 3.75);

  com::Variant name("Wand 1");
  CInputTextDlg named("Neuer Schichtaufbau",
                      QString::fromUtf8("Bitte geben Sie eine Bezeichnung für den neuen Schichtaufbau an."), 65535,
                      &name);
  named.show();
  ASSERT_TRUE(named.grab().save(Screenshot("merulin-inputtext.png")));
  named.Edit()->setText("Wand 2");
  // Cancel drops the typed "Wand 2" and leaves the caller's text as it was.
  QTest::mouseClick(Button(named, "2"), Qt::LeftButton);
  EXPECT_EQ(name.str(), "Wand 1");
}

}  // namespace
