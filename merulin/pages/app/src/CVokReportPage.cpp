#include "pages/CVokReportPage.h"

#include <QVBoxLayout>
#include <QWebEnginePage>

#include "app/CVokApp.h"
#include "app/CVokReportHost.h"
#include "pages/ElementView.h"
#include "reports/CVokFormReportDlg.h"

namespace merulin {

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
}

CVokReportPage::~CVokReportPage() {
  // The report page uses the host until it is gone.
  delete report_;
}

void CVokReportPage::OnUpdateDialog(int hint) {
  Guarded("CVokReportPage::OnUpdateDialog", [&] { report_->OnUpdatePage(hint); });
}

bool CVokReportPage::HasReport() const { return report_->IsReportLoaded(); }

void CVokReportPage::Print() {
  if (HasReport()) Guarded("CVokReportPage::Print", [&] { report_->OnFilePrint(); });
}

void CVokReportPage::Preview() {
  if (HasReport()) Guarded("CVokReportPage::Preview", [&] { report_->OnFilePreview(); });
}

void CVokReportPage::Export() {
  if (HasReport()) Guarded("CVokReportPage::Export", [&] { report_->OnFileExport(); });
}

CVokView::PageMaker CVokReportPage::Maker(CVokApp& app) {
  return [&app](CVokView& view, QWidget* parent) -> QWidget* {
    return new CVokReportPage(std::make_unique<CVokReportHost>(view.Document(), app), [&view] { view.RefreshCommands(); },
                              parent);
  };
}

}  // namespace merulin
