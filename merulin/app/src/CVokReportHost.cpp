/*
 * Gives the report one access point to the document and the application: nearly every call is
 * passed straight on to document_ or app_, and results come back unchanged. The system and economy
 * values travel as structs that are unpacked into the document's argument lists. Saving them takes
 * a reason, because a store made only for showing must leave the modified flag as it was. Revision
 * combines both sides' counters, so a reader can compare it with an earlier sum to notice a
 * change.
 */
#include "app/CVokReportHost.h"

#include <QCoreApplication>

#include "app/CVersionInfo.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "corelet/CSortStringArray.h"
#include "quadrel.h"

bool CVokReportHost::GetCurSystem(System& s) {
  return document_.GetCurSystem(s.energySource, s.systemType, s.primary, s.final, s.co2, s.heatValue);
}

bool CVokReportHost::SaveCurSystem(const System& s, Store why) {
  // Has to be read before the save, which may set the flag. An unmodified document thus returns to
  // unmodified after a Show, while for any other reason the flag stays set.
  const bool wasModified = document_.IsModified();
  const bool saved = document_.SaveCurSystem(s.energySource, s.systemType, s.primary, s.final, s.co2, s.heatValue);
  // Being shown does not mark the catalogue changed (a store that wrote
  // has counted its revision up all the same: the report reads the values
  // stored).
  if (why == Store::Show && document_.IsModified() != wasModified) document_.SetModifiedFlag(wasModified);
  return saved;
}

bool CVokReportHost::GetCurInvest(Invest& i) {
  return document_.GetCurInvest(i.invest, i.sowieso, i.rate, i.energyCost, i.growth, i.energyCostUnit);
}

bool CVokReportHost::SaveCurInvest(const Invest& i, Store why) {
  // Taken before the save for the same reason as in SaveCurSystem; a document that was already
  // modified stays so after a Show.
  const bool wasModified = document_.IsModified();
  const bool saved = document_.SaveCurInvest(i.invest, i.sowieso, i.rate, i.energyCost, i.growth, i.energyCostUnit);
  // Being shown does not mark the catalogue changed (a store that wrote
  // has counted its revision up all the same: the report reads the values
  // stored).
  if (why == Store::Show && document_.IsModified() != wasModified) document_.SetModifiedFlag(wasModified);
  return saved;
}

bool CVokReportHost::SaveElementArea(double area) { return document_.SaveElementArea(area); }
bool CVokReportHost::SaveElementUsage(const std::string& usage) { return document_.SaveElementUsage(usage); }
std::string CVokReportHost::GetElementUsage() { return document_.GetElementUsage(); }

std::string CVokReportHost::GetCurCfg() { return document_.GetCurCfg(); }
int CVokReportHost::GetFGT() { return document_.GetFGT(); }
std::string CVokReportHost::GetDiffusionSettings() { return document_.GetDiffusionSettings(); }

// Each pair holds the text first and the key second, in the order of the document's array. The
// strings are copies, so the list stays valid when that array changes.
std::vector<std::pair<std::string, std::string>> CVokReportHost::Templates() {
  std::vector<std::pair<std::string, std::string>> list;
  const zel::CSortStringArray& templates = document_.Templates();
  for (long i = 0; i < templates.GetSize(); ++i) list.emplace_back(templates.GetTextAt(i), templates.GetKeyAt(i));
  return list;
}

// The pointer is passed on as the document returns it. The document's own methods attach this
// result and that of GetBuilding, so the receiver owns a reference and has to release it.
IDispatch* CVokReportHost::GetElementActive() { return document_.GetElementActive1Ptr(); }
IDispatch* CVokReportHost::GetElementVariant() { return document_.GetElementVariantPtr(); }
IDispatch* CVokReportHost::GetProject() { return document_.GetProject(); }
IDispatch* CVokReportHost::GetBuilding() { return document_.GetBuilding(); }
IDispatch* CVokReportHost::GetConfigManager() { return app_.GetConfigManager(); }
IDispatch* CVokReportHost::GetChartGenerator() { return app_.GetChartGenerator(); }
std::string CVokReportHost::GetSimCountry() { return app_.GetSimCountry(true); }
std::string CVokReportHost::GetTempPath() { return app_.GetTempPath(); }
std::string CVokReportHost::GetProgramFolder() { return app_.GetProgramFolder(); }

// Loads the version from the running program's own file at each call; an empty string means it
// could not be loaded.
std::string CVokReportHost::GetAppVersion() {
  CVersionInfo version;
  return version.Load(QCoreApplication::applicationFilePath().toStdString()) ? version.GetProductVersion()
                                                                            : std::string();
}

// Both counters only grow: their sum differs whenever either moved.
unsigned long CVokReportHost::Revision() { return document_.Revision() + app_.SettingsRevision(); }
