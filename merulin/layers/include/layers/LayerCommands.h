// The main frame's commands that open the layer editing's master-data
// dialogs. So far "&Texturen": the default textures dialog, after OK the
// owner reloads the document's textures. Also gives the layer pages the
// owner's program folder and catalogue root (merulin::LayerEnvironment).
#pragma once

#include "shell/CMainFrame.h"

void ConnectLayerCommands(CMainFrame& frame, CMainFrame::Owner& owner);
