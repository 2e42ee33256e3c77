// Tab 2 of the document view ("Berichte"): the report page over the
// document and the application, as one of the view's pages. Hints go to
// the report page (it acts on 4 and 7); print, preview and export reach it
// only while a report is loaded. Each filled report renews the view's
// command states.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "pages/CVokView.h"
#include "pages/PageContext.h"

class CVokApp;
class CVokFormReportDlg;
class ReportHost;

namespace merulin {

class CVokReportPage : public QWidget, public IVokPage {
 public:
  // filled runs after each filling of a report (may be empty).
  CVokReportPage(std::unique_ptr<ReportHost> host, std::function<void()> filled, QWidget* parent = nullptr);
  ~CVokReportPage() override;

  void OnUpdateDialog(int hint) override;
  bool HasReport() const override;
  void Print() override;
  void Preview() override;
  void Export() override;

  CVokFormReportDlg& Report() const { return *report_; }
  // Runs, besides the view's refresh, after each filling (tests wait for it).
  void SetFilledHook(std::function<void()> hook) { hook_ = std::move(hook); }

  // The maker of the view's report tab over the application.
  static CVokView::PageMaker Maker(CVokApp& app);

 private:
  std::unique_ptr<ReportHost> host_;
  CVokFormReportDlg* report_;
  std::function<void()> filled_, hook_;
};

}  // namespace merulin
