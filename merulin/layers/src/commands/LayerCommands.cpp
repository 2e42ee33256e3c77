/*
 * Fills the hooks that the layer pages use to reach the application and ties three menu commands
 * to their dialogs. The pages go through the object from LayerEnvironment(), so they need neither
 * the frame nor the owner. The command for the structures uses the configManager hook set here,
 * the other two go straight to frame and owner.
 */
#include "layers/LayerCommands.h"

#include <QDialog>

#include "com/ComPtr.h"
#include "hmqt/Runners.h"
#include "layers/CConfigWallstructureDlg.h"
#include "layers/CMaterialListDlg.h"
#include "layers/CTextureConfigDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "presetto.h"

void ConnectLayerCommands(CMainFrame& frame, CMainFrame::Owner& owner) {
  // What the layer pages take from the application.
  merulin::LayerPageEnvironment& env = merulin::LayerEnvironment();
  // The lambdas hold owner and frame by reference, so both have to live as long as a hook or
  // command can still be called.
  env.programFolder = [&owner] { return owner.GetProgramFolder(); };
  env.simCountry = [&owner] { return owner.GetSimCountry(true); };
  // Returns a reference that the caller has to release, which is why callers take it with
  // Attach(). Null comes back without a root object or when it does not offer IZelConfigManager.
  env.configManager = [&owner]() -> IZelConfigManager* {
    com::ComPtr<IDispatch> root;
    root.Attach(owner.GetConfigManager());
    com::ComPtr<IZelConfigManager> manager;
    if (root) root.As(manager);
    return manager.Detach();
  };
  // "Material einfügen ..." of a layer page.
  env.materialList = [&frame](CWallstructureLayerDlg& page) {
    CMaterialListDlg dlg(&page, &frame);
    return hmqt::CurrentRunners().execDialog(dlg) == QDialog::Accepted;
  };
  frame.ConnectCommand(
      CMainFrame::ID_TEXTUREN,
      [&frame, &owner] {
        CTextureConfigDlg dlg(owner.GetProgramFolder(), &frame);
        if (hmqt::CurrentRunners().execDialog(dlg) == QDialog::Accepted) owner.ReloadTextures();
      },
      true);
  frame.ConnectCommand(
      CMainFrame::ID_MATERIALDATEN,
      [&frame] {
        CMaterialListDlg dlg(nullptr, &frame);
        hmqt::CurrentRunners().execDialog(dlg);
      },
      true);
  frame.ConnectCommand(
      CMainFrame::ID_BAUTEILE,
      [&frame, &env] {
        com::ComPtr<IZelConfigManager> root;
        if (env.configManager) root.Attach(env.configManager());
        com::ComPtr<IZelWallStructureCollection> structures;
        // Without a manager or a collection structures stays null, and the command ends without
        // opening a dialog.
        if (root) root->get_WallStructures(&structures);
        if (!structures) return;
        CConfigWallstructureDlg dlg(structures.get(), &frame);
        hmqt::CurrentRunners().execDialog(dlg);
      },
      true);
}
