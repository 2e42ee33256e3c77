// The main frame's commands that open the layer editing's master-data
// dialogs: "&Texturen" (the default textures; after OK the owner reloads
// the document's textures), "&Materialdaten" (the material master data)
// and "&Bauteile" (the structure master data over the catalogue's
// "WallStructures"). Also gives the layer pages the owner's program
// folder, country and catalogue root, and the material master data for
// their "Material einfügen ..." (merulin::LayerEnvironment).
#pragma once

#include "shell/CMainFrame.h"

void ConnectLayerCommands(CMainFrame& frame, CMainFrame::Owner& owner);
