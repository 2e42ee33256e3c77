// The frame's "&Texturen" opens the default textures dialog; OK reloads
// the document's textures, Cancel does not.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "hmqt/Runners.h"
#include "layers/CMaterialListDlg.h"
#include "layers/CTextureConfigDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/LayerCommands.h"
#include "shell/testsupport/FrameOwner.h"
#include "testsupport/Environment.h"

namespace {

TEST(LayerCommands, TexturenOpensTheDialogAndOkReloadsTextures) {
  QCoreApplication::setApplicationName("MerulinLayersCommandsTest");
  testsupport::FrameOwner owner;
  owner.folder = testsupport::MakeTestDir("program") + "/";
  CMainFrame frame(owner);
  ASSERT_TRUE(frame.Create());
  ConnectLayerCommands(frame, owner);
  QAction* texturen = frame.Action(CMainFrame::ID_TEXTUREN);
  ASSERT_NE(texturen, nullptr);
  EXPECT_TRUE(texturen->isEnabled());
  // Both passes share one owner, so the single reload counted after the loop covers both: button
  // "2" comes first, and a reload on that pass would raise the count to 2.
  for (const char* button : {"2", "1"}) {
    std::string folder;
    hmqt::Runners runners;
    runners.execDialog = [&](QDialog& d) {
      // A cast to a reference throws when another kind of dialog arrives, so a wrongly wired
      // command cannot pass unnoticed.
      auto& dlg = dynamic_cast<CTextureConfigDlg&>(d);
      dlg.show();
      folder = dlg.TextureFolder();
      QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
      // The dialog is only shown, not executed, so the code set by the button click is handed back
      // as the runner's answer.
      return dlg.result();
    };
    hmqt::ScopedRunners scoped(runners);
    texturen->trigger();
    // folder starts empty on each pass and is filled only inside the runner, so this also proves
    // that the command opened the dialog.
    EXPECT_EQ(folder, owner.folder + "system/texture");
  }
  EXPECT_EQ(owner.reloads, 1);
}

// "&Materialdaten" opens the material master data without a layer page;
// "&Bauteile" opens nothing without a catalogue.
TEST(LayerCommands, MasterDataCommands) {
  QCoreApplication::setApplicationName("MerulinLayersCommandsTest");
  testsupport::FrameOwner owner;
  owner.folder = testsupport::MakeTestDir("program") + "/";
  CMainFrame frame(owner);
  ASSERT_TRUE(frame.Create());
  ConnectLayerCommands(frame, owner);
  std::vector<std::string> opened;
  hmqt::Runners runners;
  runners.execDialog = [&](QDialog& d) {
    // A pointer cast gives null for another dialog, which is then recorded as "other" instead of
    // throwing.
    if (auto* list = dynamic_cast<CMaterialListDlg*>(&d)) {
      list->show();
      EXPECT_FALSE(list->findChild<QPushButton*>("3")->isVisible());
      opened.push_back("material");
    } else {
      opened.push_back("other");
    }
    return static_cast<int>(QDialog::Rejected);
  };
  hmqt::ScopedRunners scoped(runners);
  // One list records both commands in order; a dialog opened by the second command would add an
  // entry and break the comparison with the single "material".
  for (int id : {CMainFrame::ID_MATERIALDATEN, CMainFrame::ID_BAUTEILE}) {
    QAction* action = frame.Action(id);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
  }
  EXPECT_EQ(opened, std::vector<std::string>{"material"});
  // The environment is reached through a free function and outlasts this test's frame and owner,
  // so it is emptied before they go.
  merulin::LayerEnvironment() = {};
}

}  // namespace
