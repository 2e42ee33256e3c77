// "Standardeinstellungen Texturen": defaults, the profile section, the
// preview and a missing file.
#include <QLineEdit>

#include <filesystem>

#include "DialogTestSupport.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "layers/CTextureConfigDlg.h"
#include "testsupport/LogCapture.h"
#include "guikit/AppProfile.h"
#include "guikit/CZelComboBox.h"
#include "testsupport/Layout.h"

using guikit::AppProfile;

namespace {

// Every test starts from the state SetUp makes: a test folder for bitmaps and default paths, and a
// profile section without readable strings. The dialog and the tests meet only in that section, so
// a value left there by one test would otherwise reach the next.
class TextureConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinLayersTest");
    // The closing slash matters, since paths are built by plain concatenation: folder + "weg.bmp".
    folder = testsupport::MakeTestDir("textures") + "/";
    // Values of another type read as missing: a fresh installation.
    hmqt::Profile profile = AppProfile();
    // Overwrites any string an earlier test stored, so GetString falls back to the caller's
    // default.
    for (const CTextureConfigDlg::Group& g : CTextureConfigDlg::kGroups) profile.SetDword("TextureConfig", g.key, 1);
  }
  // A bitmap of w × h pixels in the test folder.
  std::string Bitmap(const char* name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(180, 40, 40));
    const std::string path = folder + name;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
  }
  std::string folder;
};

TEST_F(TextureConfig, FreshOkWritesTheFourteenDefaults) {
  hmqt::Profile profile = AppProfile();
  CTextureConfigDlg dlg(folder);
  dlg.show();
  EXPECT_EQ(dlg.GroupList()->count(), 14);
  EXPECT_EQ(dlg.GroupList()->itemText(6), "Hohlraum");
  layerstest::Click(dlg, "1");
  // Each g.file begins with its own slash, hence none after "texture".
  for (const CTextureConfigDlg::Group& g : CTextureConfigDlg::kGroups)
    EXPECT_EQ(profile.GetString("TextureConfig", g.key, "-"), folder + "system/texture" + g.file) << g.key;
  // One path spelled out in full, so that the check does not rest on kGroups alone.
  EXPECT_EQ(profile.GetString("TextureConfig", "ROOFTILE", ""),
            folder + "system/texture/11_Dachziegel,-steine/Ziegel_Dach_ ziegelrot_1.bmp");
}

TEST_F(TextureConfig, AChosenFileIsPreviewedAndStoredUnderTheGroupKey) {
  const std::string small = Bitmap("luft.bmp", 40, 30);
  CTextureConfigDlg dlg(folder);
  dlg.show();
  dlg.GroupList()->SelectKey("AIR");
  hmqt::Runners runners;
  // Tells a chooser that was never asked from one asked with an empty folder.
  std::string startFolder = "unset";
  runners.chooseFile = [&](QWidget*, const hmqt::FileChoice& c) -> std::optional<std::string> {
    startFolder = c.folder;
    EXPECT_EQ(c.filter, "Bitmap (*.bmp)");
    return small;
  };
  hmqt::ScopedRunners scoped(runners);
  // The chooser starts in the folder of the group's texture (one that exists).
  std::filesystem::create_directories(folder + "system/texture/6_Hohlraum");
  layerstest::Click(dlg, "1011");
  EXPECT_EQ(startFolder, folder + "system/texture/6_Hohlraum");
  EXPECT_EQ(dlg.FileField()->text().toStdString(), small);
  EXPECT_EQ(dlg.Preview().size(), QSize(40, 30));
  layerstest::Screenshot(dlg, "texture-config.png");
  EXPECT_TRUE(testsupport::LooksRight(dlg));
  // The preview is drawn centred at its own size below the frame line.
  const QImage shot = dlg.grab().toImage();
  const QWidget* area = dlg.findChild<QWidget*>("556");
  // The top 6 pixels are left out before halving: at a height of 106 the centre is y = 6 + 50 =
  // 56. mapTo is needed because the shot covers the whole dialog.
  const QPoint centre = area->mapTo(&dlg, QPoint(area->width() / 2, 6 + (area->height() - 6) / 2));
  EXPECT_EQ(shot.pixelColor(centre), QColor(180, 40, 40));
  layerstest::Click(dlg, "1");
  EXPECT_EQ(AppProfile().GetString("TextureConfig", "AIR", ""), small);
}

TEST_F(TextureConfig, AMissingFileKeepsThePreviousPathAndIsWrittenBackUnchanged) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinLayersTest", "Merulin Layers Test");
  const std::string present = Bitmap("putz.bmp", 20, 20);
  hmqt::Profile profile = AppProfile();
  profile.SetString("TextureConfig", "TRAPPING", present);
  profile.SetString("TextureConfig", "ISOLATION", folder + "weg.bmp");
  CTextureConfigDlg dlg(folder);
  dlg.show();
  dlg.GroupList()->SelectKey("TRAPPING");
  EXPECT_EQ(dlg.FileField()->text().toStdString(), present);
  // Drops what was logged so far, so the comparison below sees only the lines from selecting
  // ISOLATION.
  log.Lines();
  dlg.GroupList()->SelectKey("ISOLATION");
  // The field still shows the path of TRAPPING, so OK must not store the field's text under
  // ISOLATION.
  EXPECT_EQ(dlg.FileField()->text().toStdString(), present);
  EXPECT_EQ(log.Lines(), (std::vector<testsupport::LogLine>{
                             {4, "CTextureConfigDlg::UpdateBitmap - bitmap not found: " + folder + "weg.bmp"}}));
  layerstest::Click(dlg, "1");
  EXPECT_EQ(profile.GetString("TextureConfig", "ISOLATION", ""), folder + "weg.bmp");
}

TEST_F(TextureConfig, CancelWritesNothing) {
  CTextureConfigDlg dlg(folder);
  dlg.show();
  layerstest::Click(dlg, "2");
  // "-" is the default passed in: it comes back because SetUp's number does not read as a string.
  EXPECT_EQ(AppProfile().GetString("TextureConfig", "AIR", "-"), "-");
}

}  // namespace
