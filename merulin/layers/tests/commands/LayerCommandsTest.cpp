// The frame's "&Texturen" opens the default textures dialog; OK reloads
// the document's textures, Cancel does not.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "hmqt/Runners.h"
#include "layers/CTextureConfigDlg.h"
#include "layers/LayerCommands.h"
#include "testsupport/Environment.h"

namespace {

struct Owner : CMainFrame::Owner {
  std::string folder;
  int reloads = 0;
  std::string GetProgramFolder() override { return folder; }
  std::string GetSimCountry(bool) override { return "GERMANY"; }
  IDispatch* GetConfigManager() override { return nullptr; }
  bool HasActiveDocument() override { return true; }
  bool HasProject() override { return true; }
  bool QuerySaveModified() override { return true; }
  std::string GetProjectTitle() override { return "unbenannt"; }
  IDispatch* GetAdressManager() override { return nullptr; }
  void ReloadTextures() override { ++reloads; }
};

TEST(LayerCommands, TexturenOpensTheDialogAndOkReloadsTextures) {
  QCoreApplication::setApplicationName("MerulinLayersCommandsTest");
  Owner owner;
  owner.folder = testsupport::MakeTestDir("program") + "/";
  CMainFrame frame(owner);
  ASSERT_TRUE(frame.Create());
  ConnectLayerCommands(frame, owner);
  QAction* texturen = frame.Action(CMainFrame::ID_TEXTUREN);
  ASSERT_NE(texturen, nullptr);
  EXPECT_TRUE(texturen->isEnabled());
  for (const char* button : {"2", "1"}) {
    std::string folder;
    hmqt::Runners runners;
    runners.execDialog = [&](QDialog& d) {
      auto& dlg = dynamic_cast<CTextureConfigDlg&>(d);
      dlg.show();
      folder = dlg.TextureFolder();
      QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
      return dlg.result();
    };
    hmqt::ScopedRunners scoped(runners);
    texturen->trigger();
    EXPECT_EQ(folder, owner.folder + "system/texture");
  }
  EXPECT_EQ(owner.reloads, 1);
}

}  // namespace
