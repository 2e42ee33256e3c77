#include "layers/LayerCommands.h"

#include <QDialog>

#include "hmqt/Runners.h"
#include "layers/CTextureConfigDlg.h"

void ConnectLayerCommands(CMainFrame& frame, CMainFrame::Owner& owner) {
  frame.ConnectCommand(
      CMainFrame::ID_TEXTUREN,
      [&frame, &owner] {
        CTextureConfigDlg dlg(owner.GetProgramFolder(), &frame);
        if (hmqt::CurrentRunners().execDialog(dlg) == QDialog::Accepted) owner.ReloadTextures();
      },
      true);
}
