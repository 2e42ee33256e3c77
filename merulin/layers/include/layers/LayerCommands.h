// The main frame's commands that open the layer editing's master-data
// dialogs. So far "&Texturen": the default textures dialog, after OK the
// owner reloads the document's textures.
#pragma once

#include "shell/CMainFrame.h"

void ConnectLayerCommands(CMainFrame& frame, CMainFrame::Owner& owner);
