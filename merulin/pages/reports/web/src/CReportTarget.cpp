/*
 * Answers a template's calls on the global mainApp by fetching the element from the host anew each
 * time; an exception is logged and gives an empty string.
 */
#include "reports/CReportTarget.h"

#include <exception>

#include "com/ComPtr.h"
#include "layers/DialogSupport.h"
#include "reports/ReportHost.h"

CReportTarget::CReportTarget(ReportHost& host, QObject* parent) : QObject(parent), host_(host) {}

QString CReportTarget::ElementReport(const QString& which) { return Compute(which); }

QString CReportTarget::Compute(const QString& which) {
  try {
    com::ComPtr<IDispatch> element;
    // Attach takes over the reference the host hands out, so it is released even when
    // GetElementReport throws.
    element.Attach(which == QLatin1String("variant") ? host_.GetElementVariant() : host_.GetElementActive());
    const std::string temp = host_.GetTempPath();
    return QString::fromStdString(host_.GetElementReport(element.get(), temp.empty() ? temp : temp + "/report"));
  } catch (const std::exception&) {
    merulin::Log(3, "CReportTarget::ElementReport - unexpected error");
    return {};
  }
}
