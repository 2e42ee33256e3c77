// The report page's view of the document and the application: what the
// document view hands to CVokFormReportDlg when it creates its report tab.
#pragma once

#include "reports/ReportHost.h"

class CVokApp;
class CVokDoc;

class CVokReportHost : public ReportHost {
 public:
  CVokReportHost(CVokDoc& document, CVokApp& app) : document_(document), app_(app) {}

  bool GetCurSystem(System& system) override;
  // A store while the page is shown keeps the document's modified flag as
  // it was.
  bool SaveCurSystem(const System& system, Store why) override;
  bool GetCurInvest(Invest& invest) override;
  bool SaveCurInvest(const Invest& invest, Store why) override;
  bool SaveElementArea(double area) override;
  bool SaveElementUsage(const std::string& usage) override;
  std::string GetElementUsage() override;
  std::string GetCurCfg() override;
  int GetFGT() override;
  std::string GetDiffusionSettings() override;
  std::vector<std::pair<std::string, std::string>> Templates() override;
  IDispatch* GetElementActive() override;
  IDispatch* GetElementVariant() override;
  IDispatch* GetProject() override;
  IDispatch* GetBuilding() override;
  IDispatch* GetConfigManager() override;
  IDispatch* GetChartGenerator() override;
  std::string GetSimCountry() override;
  std::string GetTempPath() override;
  std::string GetProgramFolder() override;
  std::string GetAppVersion() override;
  unsigned long Revision() override;

 private:
  CVokDoc& document_;
  CVokApp& app_;
};
