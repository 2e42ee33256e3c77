#include "layers/LayerCommands.h"

#include <QDialog>

#include "hmqt/Runners.h"
#include "layers/CTextureConfigDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "presetto.h"

void ConnectLayerCommands(CMainFrame& frame, CMainFrame::Owner& owner) {
  // What the layer pages take from the application.
  merulin::LayerPageEnvironment& env = merulin::LayerEnvironment();
  env.programFolder = [&owner] { return owner.GetProgramFolder(); };
  env.configManager = [&owner]() -> IZelConfigManager* {
    com::ComPtr<IDispatch> root;
    root.Attach(owner.GetConfigManager());
    com::ComPtr<IZelConfigManager> manager;
    if (root) root.As(manager);
    return manager.Detach();
  };
  frame.ConnectCommand(
      CMainFrame::ID_TEXTUREN,
      [&frame, &owner] {
        CTextureConfigDlg dlg(owner.GetProgramFolder(), &frame);
        if (hmqt::CurrentRunners().execDialog(dlg) == QDialog::Accepted) owner.ReloadTextures();
      },
      true);
}
