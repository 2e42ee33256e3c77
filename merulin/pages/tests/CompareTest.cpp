// The comparison page: the view kind forced to 1 when shown and written
// by the menu, an empty right side without a variant, the camera and
// conditions buttons by kind; a screenshot with both sides filled.
#include <QImage>
#include <QPushButton>

#include <tuple>

#include "guikit/CPatternEdit.h"
#include "PagesTestSupport.h"
#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "layers/Usages.h"
#include "pages/CInfoWnd.h"
#include "pages/CVokFormCompareDlg.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CZelComboBox;

namespace {

using namespace pagestest;
using merulin::CVokFormCompareDlg;

class Compare : public WithDocument {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    Register(HM_TABULO_PATH);
    AppProfile().SetDword("CompareView", "ViewType", 4);
    ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
    doc.SetElementActive("AW1");
  }
};

TEST_F(Compare, ShowingStartsWithKindOneAndTheMenuWritesTheKind) {
  RecordingControls controls;
  CVokFormCompareDlg page(context);
  page.show();
  EXPECT_EQ(page.ViewType(), 1);
  EXPECT_EQ(page.Control<QPushButton>(1003)->text(), QString::fromUtf8("2D - Proportionalansicht"));
  // No variant: an empty right side.
  EXPECT_EQ(page.Control<CPatternEdit>(1049)->text(), "");
  EXPECT_EQ(page.Control<CPatternEdit>(1055)->text(), "");  // no element, no U-value
  EXPECT_EQ(page.Control<CZelComboBox>(1071)->count(), 0);
  EXPECT_FALSE(page.Control<CZelComboBox>(1071)->isEnabled());
  EXPECT_TRUE(page.Control<QWidget>(1043)->isVisibleTo(&page));
  EXPECT_EQ(page.Control<CPatternEdit>(1063)->text(), "0.13 / 0.04");

  page.ChooseView(32792);
  EXPECT_EQ(AppProfile().GetDword("CompareView", "ViewType", 0), 4u);
  EXPECT_TRUE(page.Control<QWidget>(1524)->isEnabled());
  EXPECT_FALSE(page.Control<QWidget>(944)->isEnabled());
  page.ChooseView(32794);
  EXPECT_FALSE(page.Control<QWidget>(1524)->isEnabled());
  EXPECT_FALSE(page.Control<QWidget>(944)->isEnabled());
}

TEST_F(Compare, Screenshot) {
  Register(HM_LAMELLO_PATH);
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW2", 0.13, 0.04));
  for (const char* name : {"AW1", "AW2"}) {
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    element->get_MaterialLayerSet(set.GetAddressOf());
    AddModelLayers(set.get(), {{"Gipskartonplatte", 0.0125, 0.25, 10, 10, 0, 8, "", "Gipsbauplatten"},
                               {"Mineralwolle", std::string(name) == "AW1" ? 0.06 : 0.12, 0.048, 1, 1, 0, 2, "",
                                "Dämmstoffe"},
                               {"Vollziegel", 0.24, 0.81, 10, 10, 0, 3, "", "Ziegelsteine", 1800},
                               {"Außenputz", 0.02, 1.0, 35, 35, 0, 1, "", "Putz", 1800}});
  }
  doc.SetElementActive("AW1");
  doc.SetElementVariant("AW2");
  CVokFormCompareDlg page(context);
  page.resize(1000, 620);
  page.show();
  EXPECT_EQ(page.Control<CZelComboBox>(1071)->count(), 1);
  ExpectViewTextsWhole(page, "comparison page");
  // Each layer table has room for a wall's layers below its diagram inside
  // its side's frame, and no black square shows in its corner.
  QCoreApplication::processEvents();
  for (const auto& [table, placeholder, group] : {std::tuple{1057, 1042, 1044}, std::tuple{1058, 1043, 1045}}) {
    const QRect t = page.Control<QWidget>(table)->geometry();
    EXPECT_GE(t.height(), 140) << table;
    EXPECT_GT(t.top(), page.Control<QWidget>(placeholder)->geometry().bottom()) << table;
    EXPECT_TRUE(page.Control<QWidget>(group)->geometry().contains(t)) << table;
    const QImage image = page.Control<QWidget>(table)->grab().toImage();
    int black = 0;
    for (int y = image.height() - 20; y < image.height() - 2; ++y)
      for (int x = image.width() - 20; x < image.width() - 2; ++x) black += image.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_EQ(black, 0) << table;
  }
  Screenshot(page, "comparison.png");
}

// An element against the ground on either side: its moisture and corner
// fields say why they hold no verdict, as every other page does ("nicht
// bewertet: erdberührt"), not nothing; in each shipped usage of the
// ground of both countries.
TEST_F(Compare, AnElementAgainstTheGroundSaysWhyItIsNotJudged) {
  Register(HM_LAMELLO_PATH);
  const struct {
    const char* country;
    const char* kind;
    const char* usage;
  } cases[] = {{"GERMANY", "wall", "Außenwand gegen Erdreich"},
               {"GERMANY", "ceiling", "Bodenplatte"},
               {"AUSTRIA", "wall", "Wand erdberührt"},
               {"AUSTRIA", "ceiling", "Fußboden erdberührt"}};
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + c.usage);
    merulin::LayerEnvironment().simCountry = [country = std::string(c.country)] { return country; };
    const std::string name = "AE" + std::to_string(++made);
    ASSERT_TRUE(doc.NewCfg(c.kind, c.usage, name, 0.13, 0.0));
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    element->get_MaterialLayerSet(set.GetAddressOf());
    AddModelLayers(set.get(), {{"Beton", 0.25, 2.3, 80, 130, 0, 3, "", "Beton", 2400},
                               {"XPS", 0.12, 0.035, 80, 250, 0, 2, "", "Dämmstoffe", 30}});
    doc.SetElementActive(name);
    RecordingControls controls;
    CVokFormCompareDlg page(context);
    page.show();
    page.ShowElementIST();
    for (const int field : {1591, 1593}) {
      EXPECT_EQ(page.Control<CPatternEdit>(field)->text().toStdString(), merulin::kAgainstGround) << field;
      EXPECT_FALSE(page.Control<CPatternEdit>(field)->toolTip().isEmpty()) << field;
    }
  }
  merulin::LayerEnvironment().simCountry = nullptr;
}

}  // namespace
