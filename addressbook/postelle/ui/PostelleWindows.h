// Installs the contacts window as the manager's window runner and the
// desktop's opener for a contact's file (the server module does so when it
// is loaded).
#pragma once

namespace postelle {

void InstallWindows();

}  // namespace postelle
