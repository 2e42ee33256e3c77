// What the report page needs of its document and of the application; the
// document view hands an implementation over the document (CVokDoc) and
// the application (CVokApp) to the page when it creates it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "com/types.h"

class ReportHost {
 public:
  virtual ~ReportHost() = default;

  struct System {
    std::string energySource, systemType;
    double primary = 0, final = 0, co2 = 0, heatValue = 0;
    bool operator==(const System&) const = default;
  };
  struct Invest {
    double invest = 0, sowieso = 0, rate = 0, energyCost = 0, growth = 0;
    std::string energyCostUnit;
    bool operator==(const Invest&) const = default;
  };
  // Why the page stores its values: the user changed one, or the page
  // stores what it shows while it is being shown. The latter is only
  // looking at the catalogue and does not count as a change of it.
  enum class Store { Change, Show };
  virtual bool GetCurSystem(System& system) = 0;
  virtual bool SaveCurSystem(const System& system, Store why) = 0;
  virtual bool GetCurInvest(Invest& invest) = 0;
  virtual bool SaveCurInvest(const Invest& invest, Store why) = 0;
  // The user's area of the active element ("DefaultArea"): a value that
  // differs from the stored one is written and marks the catalogue
  // changed.
  virtual bool SaveElementArea(double area) = 0;
  // The usage key the user chose for the active element ("Verwendung"),
  // kept with it in the catalogue; "" where none was chosen. A host that
  // keeps no usages (the page's own choice is all there is) takes it.
  virtual bool SaveElementUsage(const std::string& /*usage*/) { return true; }
  virtual std::string GetElementUsage() { return {}; }
  virtual std::string GetCurCfg() = 0;
  virtual int GetFGT() = 0;
  virtual std::string GetDiffusionSettings() = 0;
  // (name, full path) of every template below system/template.
  virtual std::vector<std::pair<std::string, std::string>> Templates() = 0;
  // Each with a reference for the caller; null when there is none.
  virtual IDispatch* GetElementActive() = 0;
  virtual IDispatch* GetElementVariant() = 0;
  virtual IDispatch* GetProject() = 0;
  virtual IDispatch* GetBuilding() = 0;
  virtual IDispatch* GetConfigManager() = 0;
  virtual IDispatch* GetChartGenerator() = 0;
  virtual std::string GetSimCountry() = 0;
  virtual std::string GetTempPath() = 0;
  virtual std::string GetProgramFolder() = 0;
  virtual std::string GetAppVersion() = 0;
  // Counted up by every change of what a report reads besides the page's
  // own inputs: the catalogue (its project data, elements, layers,
  // boundary conditions, plant values) and the program's settings (the
  // author). A report made for another revision is stale.
  virtual unsigned long Revision() { return 0; }
  // The element's values for a report ("mainApp".ElementReport): its
  // layers, U-value, requirement, Glaser and corner checks as the element
  // pages compute them, as JSON text, the diagrams written as pictures
  // into pictureFolder; "" from a host that cannot give them.
  virtual std::string GetElementReport(IDispatch* /*element*/, const std::string& /*pictureFolder*/) { return {}; }
};
