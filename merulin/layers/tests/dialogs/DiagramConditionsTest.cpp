// "Randbedingungen": reading the DiffusionSettings text into the lists and
// duration fields, writing it back, temperature-only mode, and the
// configurations of the model read and written.
#include <QWidget>

#include "CBuilding.h"
#include "CConfiguration.h"
#include "DialogTestSupport.h"
#include "com/Bstr.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "layers/CDiagramConditionsDlg.h"
#include "quadrel.h"

namespace {

constexpr int kIds[8] = {1266, 1265, 1269, 1268, 1273, 1271, 1277, 1275};

// What the dialog shows: the eight selected keys and the two durations, as
// one text in the stored order.
std::string Shown(CDiagramConditionsDlg& dlg) {
  std::string out;
  auto key = [&](int id) {
    QString k;
    dlg.List(id)->GetCurKey(k);
    return k.toStdString();
  };
  for (int i = 0; i < 4; ++i) out += key(kIds[i]) + ",";
  out += std::to_string(dlg.Duration(947)->GetInt()) + ",";
  for (int i = 4; i < 8; ++i) out += key(kIds[i]) + ",";
  out += std::to_string(dlg.Duration(962)->GetInt());
  return out;
}

const std::string kStandardShown = "20.00,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160";

struct Case {
  const char* stored;
  const char* shown;
  const char* written;  // by OK without a change
};

TEST(DiagramConditions, ShowsTheStoredTextAndOkWritesItBack) {
  const Case cases[] = {
      {"", kStandardShown.c_str(), ""},
      {"21.00,-5.00,55.00,85.00,1000,15.00,10.00,75.00,80.00,2000",
       "21.00,-5.00,55.00,85.00,1000,15.00,10.00,75.00,80.00,2000",
       "21.00,-5.00,55.00,85.00,1000,15.00,10.00,75.00,80.00,2000"},
      // nine and eleven parts: the standard conditions
      {"21.00,-5.00,55.00,85.00,1000,15.00,10.00,75.00,80.00", kStandardShown.c_str(), ""},
      {"21.00,-5.00,55.00,85.00,1000,15.00,10.00,75.00,80.00,2000,1", kStandardShown.c_str(), ""},
      // ten values and a comma are ten parts; blanks around parts are trimmed
      {" 22.00 ,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160,",
       "22.00,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160",
       "22.00,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160"},
      // a value outside the list is shown as an extra entry and kept
      {"21.5,-10.00,95.00,80.00,1440,12.00,12.00,70.00,70.00,2160",
       "21.50,-10.00,95.00,80.00,1440,12.00,12.00,70.00,70.00,2160",
       "21.50,-10.00,95.00,80.00,1440,12.00,12.00,70.00,70.00,2160"},
      // no number: the standard value; a duration that is no number shows 0
      {"warm,-10.00,50.00,80.00,x,12.00,12.00,70.00,70.00,2160",
       "20.00,-10.00,50.00,80.00,0,12.00,12.00,70.00,70.00,2160",
       "20.00,-10.00,50.00,80.00,0,12.00,12.00,70.00,70.00,2160"},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.stored);
    CDiagramConditionsDlg dlg(false, &text);
    dlg.show();
    EXPECT_EQ(Shown(dlg), c.shown) << c.stored;
    layerstest::Click(dlg, "1");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(text.toStdString(), c.written) << c.stored;
  }
}

TEST(DiagramConditions, ChangesAreWrittenAndStandardButtonsRestore) {
  QString text;
  CDiagramConditionsDlg dlg(false, &text);
  dlg.show();
  dlg.Duration(947)->SetInt(1441);
  EXPECT_EQ(dlg.ComposeText(), "20.00,-10.00,50.00,80.00,1441,12.00,12.00,70.00,70.00,2160");
  dlg.List(1277)->SelectKey("100.00");
  dlg.List(1266)->SelectKey("0.00");
  layerstest::Click(dlg, "970");
  EXPECT_EQ(dlg.ComposeText(), "20.00,-10.00,50.00,80.00,1440,12.00,12.00,100.00,70.00,2160");
  layerstest::Click(dlg, "974");
  EXPECT_EQ(dlg.ComposeText(), "");
  // The lists offer exactly their ranges.
  EXPECT_EQ(dlg.List(1269)->count(), 17);  // 10 ... 90 by 5
  EXPECT_EQ(dlg.List(1268)->count(), 19);  // 10 ... 100 by 5
  EXPECT_EQ(dlg.List(1265)->count(), 111); // -50 ... 60
  dlg.Duration(947)->SetInt(1441);
  layerstest::Click(dlg, "2");  // Cancel writes nothing
  EXPECT_EQ(text, "");
}

TEST(DiagramConditions, TemperatureOnlyKeepsAndWritesTheOtherValues) {
  QString text = "25.00,-5.00,60.00,90.00,1000,14.00,13.00,75.00,65.00,2000";
  CDiagramConditionsDlg dlg(true, &text);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Randbedingungen - Temperaturverlaufsdiagramm");
  for (int id : {1269, 1268, 947, 970, 1273, 1271, 1277, 1275, 962, 974})
    EXPECT_FALSE(dlg.findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
  EXPECT_TRUE(dlg.List(1266)->isEnabled());
  EXPECT_TRUE(dlg.List(1265)->isEnabled());
  dlg.List(1266)->SelectKey("18.00");
  layerstest::Click(dlg, "1");
  EXPECT_EQ(text, "18.00,-5.00,60.00,90.00,1000,14.00,13.00,75.00,65.00,2000");

  QString other;
  CDiagramConditionsDlg full(false, &other);
  full.show();
  EXPECT_EQ(full.windowTitle(), "Randbedingungen - Dampfdiffusionsnachweis");
  EXPECT_TRUE(full.Duration(947)->isEnabled());
  layerstest::Screenshot(full, "diagram-conditions.png");
}

TEST(DiagramConditions, ReadsTheFirstConfigurationAndWritesBoth) {
  com::ComPtr<IZelWallCfg> wall;
  com::ComPtr<IZelRoofCfg> roof;
  ASSERT_EQ(quadrel::CWallCfg::CreateInstance(&wall), S_OK);
  ASSERT_EQ(quadrel::CRoofCfg::CreateInstance(&roof), S_OK);
  ASSERT_EQ(wall->put_DiffusionSettings(com::Bstr("20.00,-15.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160")),
            S_OK);
  {
    CDiagramConditionsDlg dlg(false, nullptr, wall.get(), roof.get());
    dlg.show();
    EXPECT_EQ(Shown(dlg), "20.00,-15.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160");
    dlg.Duration(962)->SetInt(2000);
    layerstest::Click(dlg, "1");
  }
  com::Bstr w, r;
  ASSERT_EQ(wall->get_DiffusionSettings(&w), S_OK);
  ASSERT_EQ(roof->get_DiffusionSettings(&r), S_OK);
  EXPECT_EQ(w.str(), "20.00,-15.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2000");
  EXPECT_EQ(r.str(), w.str());

  // Only one given: only that one; a slab floor is read through its own
  // interface.
  com::ComPtr<IZelSlabFloorCfg> slab;
  ASSERT_EQ(quadrel::CSlabFloorCfg::CreateInstance(&slab), S_OK);
  ASSERT_EQ(slab->put_DiffusionSettings(com::Bstr("10.00,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160")),
            S_OK);
  CDiagramConditionsDlg one(false, nullptr, slab.get());
  one.show();
  EXPECT_EQ(Shown(one), "10.00,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160");
  layerstest::Click(one, "974");
  layerstest::Click(one, "970");
  layerstest::Click(one, "1");
  com::Bstr s;
  ASSERT_EQ(slab->get_DiffusionSettings(&s), S_OK);
  EXPECT_EQ(s.str(), "");
}

}  // namespace
