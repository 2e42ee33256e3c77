// "mainApp" of a report's script: what the program computes for a report
// that the model's objects do not hold. ElementReport("active") gives the
// active element's values, ElementReport("variant") the chosen variant's,
// as JSON text (the element pages' own calculation, with the diagrams as
// picture files in the temporary folder; "" when the host has none). Like
// every published object it answers through a callback in script.
#pragma once

#include <QObject>
#include <QString>

class ReportHost;

class CReportTarget : public QObject {
  Q_OBJECT
 public:
  CReportTarget(ReportHost& host, QObject* parent = nullptr);

  Q_INVOKABLE QString ElementReport(const QString& which);

 private:
  QString Compute(const QString& which);

  ReportHost& host_;
};
