/*
 * Gives the application's views their page set, adding the report tab to the default pages only
 * where the build defines HM_REPORT_PAGE.
 */
#include "pages/ApplicationView.h"

#include "app/CVokApp.h"
#include "pages/PageContext.h"
#ifdef HM_REPORT_PAGE
#include "pages/CVokReportPage.h"
#endif

namespace merulin {

bool HasReportPage() {
#ifdef HM_REPORT_PAGE
  return true;
#else
  return false;
#endif
}

CVokView::Pages ApplicationPages([[maybe_unused]] CVokApp& app) {
  CVokView::Pages pages = CVokView::DefaultPages();
#ifdef HM_REPORT_PAGE
  // The maker captures app by reference, so app must outlive the returned pages.
  pages.report = CVokReportPage::Maker(app);
#endif
  return pages;
}

// Replaces the stored maker, so views made earlier keep their pages.
void InstallApplicationView() {
  CVokApp::ViewMaker() = [](CVokApp& owner, CVokDoc& document) -> QWidget* {
    auto* view = new CVokView(PageContext::FromApp(owner, document), ApplicationPages(owner), owner.MainFrame());
    view->OnInitialUpdate();
    return view;
  };
}

}  // namespace merulin
