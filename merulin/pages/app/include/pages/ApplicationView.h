// The document view as the program makes it: the main page, the comparison
// page and, where the web view is built, the report page over the
// document and the application.
#pragma once

#include "pages/CVokView.h"

class CVokApp;

namespace merulin {

// Whether the report page is built (Qt WebEngine found at configuration).
bool HasReportPage();
CVokView::Pages ApplicationPages(CVokApp& app);
// Sets CVokApp::ViewMaker to the document view with ApplicationPages,
// initially updated.
void InstallApplicationView();

}  // namespace merulin
