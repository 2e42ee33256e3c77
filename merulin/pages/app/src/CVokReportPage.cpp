#include "pages/CVokReportPage.h"

#include <QVBoxLayout>
#include <QWebEnginePage>

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "app/CVokReportHost.h"
#include "pages/ElementReport.h"
#include "pages/ElementView.h"
#include "reports/CVokFormReportDlg.h"

namespace merulin {

namespace {

// The report page's host over the document and the application, with the
// element's values computed by the element pages' code.
class ElementReportHost : public CVokReportHost {
 public:
  ElementReportHost(CVokDoc& document, CVokApp& app) : CVokReportHost(document, app), document_(document) {}
  std::string GetElementReport(IDispatch* element, const std::string& pictureFolder) override {
    ElementReportInput input;
    input.country = GetSimCountry();
    input.pictureFolder = pictureFolder;
    return ElementReportJson(document_, element, input);
  }

 private:
  CVokDoc& document_;
};

}  // namespace

CVokReportPage::CVokReportPage(std::unique_ptr<ReportHost> host, std::function<void()> filled, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), filled_(std::move(filled)) {
  setObjectName("1507");
  report_ = new CVokFormReportDlg(*host_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(report_);
  report_->SetFilledHook([this] {
    if (filled_) filled_();
    if (hook_) hook_();
  });
  // The view's commands follow the page: none while it exports or prints.
  report_->SetBusyHook([this] {
    if (filled_) filled_();
  });
}

CVokReportPage::~CVokReportPage() {
  // The report page uses the host until it is gone.
  delete report_;
}

void CVokReportPage::OnUpdateDialog(int hint) {
  Guarded("CVokReportPage::OnUpdateDialog", [&] { report_->OnUpdatePage(hint); });
}

bool CVokReportPage::HasReport() const { return report_->IsReportLoaded() && !report_->IsBusy(); }

// The commands reach the page whenever it is not busy: it hands out only
// the current report and tells the user when there is none.
void CVokReportPage::Print() {
  if (!report_->IsBusy()) Guarded("CVokReportPage::Print", [&] { report_->OnFilePrint(); });
}

void CVokReportPage::Preview() {
  if (!report_->IsBusy()) Guarded("CVokReportPage::Preview", [&] { report_->OnFilePreview(); });
}

void CVokReportPage::Export() {
  if (!report_->IsBusy()) Guarded("CVokReportPage::Export", [&] { report_->OnFileExport(); });
}

CVokView::PageMaker CVokReportPage::Maker(CVokApp& app) {
  return [&app](CVokView& view, QWidget* parent) -> QWidget* {
    return new CVokReportPage(std::make_unique<ElementReportHost>(view.Document(), app), [&view] { view.RefreshCommands(); },
                              parent);
  };
}

}  // namespace merulin
