// Installs the address book's windows as the address manager's window
// runner (the server module does so when it is loaded).
#pragma once

namespace kontakta {

void InstallWindows();

}  // namespace kontakta
