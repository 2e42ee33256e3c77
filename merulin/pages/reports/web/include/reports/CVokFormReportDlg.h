// The report page (tab 2 of the document view): the plant and economy
// inputs of the building on the left, stored in the document as they
// change; on the right a web view showing the chosen report template.
// When a template has loaded, the page publishes the program's objects
// and the report's values as globals of its script and calls
// "fktGenerateReport". It prints the report, previews it, saves it as PDF
// and exports it (PDF and HTML always; .odt and .docx through
// LibreOffice).
//
// Hosting: construct with a ReportHost over the document and the
// application and add the widget as a tab; pass the view's update hints
// to OnUpdatePage; route the print (57607), preview (32799) and export
// (32807) commands to OnFilePrint, OnFilePreview and OnFileExport while
// IsReportLoaded().
#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageRanges>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "reports/CScriptCaller.h"
#include "reports/ReportHost.h"

namespace guikit {
class CPatternEdit;
}  // namespace guikit
class CScriptGlobals;
namespace guikit {
class CZelComboBox;
}  // namespace guikit
class QLabel;
class QPrinter;
class QPushButton;
class QTimer;
class QWebEngineView;

class CVokFormReportDlg : public QWidget {
 public:
  CVokFormReportDlg(ReportHost& host, QWidget* parent = nullptr);
  ~CVokFormReportDlg() override;

  // Hints 4 and 7 refill the report and usage lists. A report that is no
  // longer the current choice's (hint 1: another element; 5: another
  // catalogue; 7: another country; 0: the catalogue's elements changed;
  // 6, 8: the catalogue's project data or the settings changed, which
  // the revision tells) is made anew when reports load automatically and
  // the page is on screen, else emptied until "Aktualisieren". Another catalogue on
  // screen shows its plant and economy values at once, as being shown
  // does.
  void OnUpdatePage(int hint);
  // A report is shown (or being made) and it is the current choice's:
  // made for the active element, its variant, the country and the page's
  // inputs now chosen. Print, preview, export and SaveAsPdf hand out only
  // such a report, once it is made (see ReadyToHandOut).
  bool IsReportLoaded() const;
  // A report is being made: from its load until the template says it is
  // ready ("data-ready" on its body) or its time is up.
  bool IsMaking() const { return pending_; }
  // The time a report has to say it is ready, from when it is asked for
  // (two minutes; tests shorten it). A report not ready then is not handed
  // out: "Der Bericht war nach zwei Minuten noch nicht fertig erstellt."
  void SetMakingLimit(int milliseconds) { makingLimit_ = milliseconds; }
  // True while the report is being exported or printed: its commands are
  // not offered again meanwhile.
  bool IsBusy() const { return busy_; }
  const QString& LoadedReport() const { return loadedReport_; }
  void OnFilePrint();
  void OnFilePreview();
  void OnFileExport();
  // The shown report as a PDF file with its text (A4 in the report's
  // orientation with 2 cm margins, without the NOEXPORT parts, its pages
  // numbered, titled "<report> <element code>"); false when none is loaded
  // or writing failed, with the reason in LastError.
  bool SaveAsPdf(const QString& path);
  const QString& LastError() const { return lastError_; }
  void OnButtonRefresh();
  // The report chosen, made when reports load automatically and an
  // element is current.
  void LoadAutomatically();
  void OnButtonFactor();
  void SetCurrentReport(const QString& path);

  QWebEngineView* Browser() const { return browser_; }
  // Runs after each filling of a report (tests wait for it).
  void SetFilledHook(std::function<void()> hook) { filled_ = std::move(hook); }
  // Runs when an export or print starts and when it has ended, and when
  // the report is emptied (the host's commands follow IsBusy and
  // IsReportLoaded).
  void SetBusyHook(std::function<void()> hook) { busyHook_ = std::move(hook); }
  double UsageFactor() const { return usageFactor_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillUsageList();
  void FillReportList();
  void OnSelchangeListenergysource();
  void OnSelchangeListsystemtype();
  void OnChangeInvest();
  void OnChangeElementarea();
  // The range a typed value must lie in to be taken (what it is, the
  // bounds, whether the lower one is excluded, the decimals shown).
  struct Limits {
    const char* what;
    double low;
    bool lowOpen;
    double high;
    int decimals;
    bool plural = false;  // what names more than one ("Die Sowieso-Kosten ... wurden")
  };
  const Limits* LimitsOf(const guikit::CPatternEdit* edit) const;
  QString UnitOf(const guikit::CPatternEdit* edit) const;
  // Whether the field's text reads as a number (report::ReadNumber, with
  // the field's decimals) or a formula of such numbers (report::ReadFormula)
  // in its range; the number. Why a formula was refused in why.
  bool Acceptable(guikit::CPatternEdit* edit, double& value, QString* why = nullptr) const;
  // A value taken: the field shows it formatted ("7.50").
  void ShowTaken(guikit::CPatternEdit* edit, double value);
  // A field left or confirmed with Enter: its typed value stored when
  // acceptable, else refused (false).
  bool TakeEdit(guikit::CPatternEdit* edit);
  // The value told refused, naming it and its range; the field shows the
  // stored value again (so does any report).
  void RefuseEdit(guikit::CPatternEdit* edit);
  void RestoreEdit(guikit::CPatternEdit* edit);
  std::set<guikit::CPatternEdit*> typed_;  // typed since last taken
  void OnSelchangeListelementusage();
  // The usage the user chose, stored with the active element.
  void StoreUsage();
  void OnSelchangeListreport();
  // The active element's area and usage into their fields: the usage
  // chosen for it, else the default of its code.
  void TakeElementValues();
  // The page's element values are those of the active element: where it
  // changed without the page hearing of it (its hint comes before the
  // element is made active), they are read anew (false) before a report
  // is made or a value is stored with the element.
  bool FollowActiveElement();
  std::string valuesOf_;  // the element whose area and usage the page shows
  // Before a hand-out (command: its name as the user knows it): a value
  // still being typed taken (refused: nothing goes out), a report that is
  // not the current choice's made anew with automatic loading, a report
  // being made waited for. False when there is no current report to hand
  // out, the user told why (tell), else the reason in lastError_.
  bool ReadyToHandOut(const QString& command, bool tell);
  // Waits (the user's input held back) until the report being made is
  // ready; false when it was not within its time.
  bool AwaitReport();
  // The catalogue's plant and economy values and the element's into the
  // fields; what the fields then show is stored (without marking the
  // catalogue changed), so that a report gives what the page shows.
  void ShowStoredValues();
  // The user changed an input of the report (area, usage, plant or
  // economy value): a report made before is remade (automatic loading,
  // after typing has paused) or emptied.
  void InputChanged();
  // What a report is made for besides its template: the active element
  // (the one the page shows; the element list's selection may run ahead
  // of it), its variant, the country, the page's inputs as the report
  // takes them (the area and usage factor of the page, the plant and
  // economy values stored in the catalogue), and the revision of the
  // catalogue and the settings (every other value the report reads).
  struct Choice {
    std::string active, variant, country;
    unsigned long revision = 0;
    double area = 0, factor = 0;
    QString usage, usageText;  // the row's key and text ("" for none)
    ReportHost::System system;
    ReportHost::Invest invest;
    bool operator==(const Choice&) const = default;
  };
  Choice CurrentChoice() const;
  static bool Autoload();
  // A loaded report that is not the current choice's (or any, when
  // changed: the catalogue or its elements changed under it) is made anew
  // when remake is true, reports load automatically and the page is on
  // screen, else emptied.
  void FollowChoice(bool changed, bool remake);
  // No report: the page blank, the report's commands off.
  void EmptyReport();
  QUrl BlankPage();
  void Load(const QUrl& url);
  void OnDocumentComplete(bool ok);
  void PublishGlobals();
  void SetValueGlobals();
  // The report's date as the page and every printed page give it
  // ("16.12.2026"), and what stands before the number on every printed
  // page: the report, its element and that date.
  QString ReportDate() const;
  QString FooterLead();
  // Readies the page for printing (the print rule leaving out NOEXPORT
  // parts) and gives the report's page: A4 in the report's orientation
  // with the margins of a printed document. The web engine prints within
  // the margins of the layout it is given, not those of the page's CSS.
  QPageLayout PreparePrinting();
  // The engine's PDF of the page in that layout (the export flow finishes
  // it); empty with the reason in error.
  QByteArray EnginePdf(const QPageLayout& layout, const QPageRanges& ranges, QString& error);
  // The print and its preview: the finished PDF's pages drawn onto the
  // printer's paper, each filling it, so both show what the PDF file
  // holds (page numbers too). False with the reason in lastError_; the
  // pages printed without page numbers and title: why in unfinished.
  bool PrintPages(QPrinter& printer, QString& unfinished);
  // The pages printed on printer (the preview's printer too), and every
  // failure and what the pages lack told in German: a preview's naming
  // the report, a print's the printer or the file printed into.
  bool PrintTold(QPrinter& printer);
  // Tells the user what was not written and why.
  void ReportFailure(const QString& what, const QString& file, const QString& reason);
  // Tells the user that the catalogue refused typed values ("Die
  // Bauteilfläche 0,5 m² wurde"), once until a value of the kind is stored
  // again.
  enum class Refused { System, Invest, Area, Usage };
  void TellRefused(Refused what, const QString& value);
  std::set<Refused> refused_;
  // After "fktGenerateReport": the page shows that it works (wait cursor,
  // status-bar note, "Aktualisieren" off) until the template says it is
  // ready ("data-ready" on its body), or its time is up (GiveUpMaking).
  void AwaitMade(int request);
  void EndMaking();
  // The template did not say it was ready in time: the report is not
  // handed out (unready_), and the user who asked for it with
  // "Aktualisieren" is told so.
  void GiveUpMaking();
  class Busy;
  class Page;  // the page as the export flow (reports/ReportExport.h) reaches it

  ReportHost& host_;
  CScriptCaller caller_;
  std::unique_ptr<CScriptGlobals> globals_;
  QString loadedReport_;
  Choice loadedFor_;
  QDate madeOn_;  // the day the report shown was made
  QString energyUnit_;
  double usageFactor_ = 0;
  bool bothHeated_ = false;  // the element shown is inside the heated envelope: no usage
  double elementArea_ = 0;
  bool filling_ = false;  // the page's own changes of its controls
  bool showing_ = false;  // the page stores what it shows on being shown
  std::function<void()> filled_;
  std::function<void()> busyHook_;
  bool busy_ = false;
  QString lastError_;
  std::unique_ptr<Busy> making_;  // while a report is made on "Aktualisieren" or for a hand-out
  bool pending_ = false;          // a report is being made (IsMaking)
  bool unready_ = false;          // the report shown did not get ready in its time
  bool awaiting_ = false;         // a hand-out waits for the report (AwaitReport)
  int makingLimit_ = 120000;      // the time a report has to get ready, in ms
  QElapsedTimer makingSince_;     // since the report was asked for
  int request_ = 0;               // counts the reports asked for and the emptyings
  bool loading_ = false;          // a load asked for has not completed
  QUrl loadingUrl_;               // what it loads
  QElapsedTimer loadingSince_;
  // The page's answers come in callbacks, some of them while the web view
  // is destroyed with this dialog's widgets: they reach the dialog only
  // while this holds it, which ends first thing in its destructor (a
  // QPointer would still point at the half-destroyed widget then).
  std::shared_ptr<CVokFormReportDlg*> alive_ = std::make_shared<CVokFormReportDlg*>(this);
  QTimer* remake_ = nullptr;      // the remaking after an input changed

  guikit::CZelComboBox* sources_ = nullptr;
  guikit::CZelComboBox* systems_ = nullptr;
  guikit::CZelComboBox* usages_ = nullptr;
  guikit::CZelComboBox* reports_ = nullptr;
  guikit::CPatternEdit* area_ = nullptr;
  guikit::CPatternEdit* energyCost_ = nullptr;
  guikit::CPatternEdit* growth_ = nullptr;
  guikit::CPatternEdit* invest_ = nullptr;
  guikit::CPatternEdit* sowieso_ = nullptr;
  guikit::CPatternEdit* rest_ = nullptr;
  guikit::CPatternEdit* rate_ = nullptr;
  QLabel* unit_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QWebEngineView* browser_ = nullptr;
};
