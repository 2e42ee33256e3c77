#include "reports/CVokFormReportDlg.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QStatusBar>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "com/Variant.h"
#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "layers/Usages.h"
#include "layers/DialogSupport.h"
#include "reports/CPlantFactorsDlg.h"
#include "reports/CReportTarget.h"
#include "reports/CScriptGlobals.h"
#include "reports/DispatchCall.h"
#include "reports/ExportHtml.h"
#include "reports/PdfFinish.h"
#include "reports/PlantFactors.h"
#include "reports/ReportExport.h"
#include "reports/ReportValues.h"
#include "reports/ScriptText.h"
#include "reports/WordProcessorDriver.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CZelComboBox;
using guikit::LoadString;

using merulin::Log;
namespace disp = merulin::disp;
namespace plant = merulin::plant;
namespace report = merulin::report;

namespace {

// The engine refuses to start as root unless its sandbox is off.
void PrepareWebEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) {
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    Log(4, "CVokFormReportDlg - running as root: the web engine's sandbox is switched off");
  }
  // The engine's start-up report (its GL and command-line settings) is
  // for the engine's developers, not the program's users; a rule of the
  // user's own (QT_LOGGING_RULES) still brings it back.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

CPatternEdit* Decimal(QWidget* parent, int id, int decimals) {
  auto* edit = new CPatternEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->SetType(4, decimals);
  edit->SetDouble(0.0);
  edit->setAlignment(Qt::AlignRight);
  edit->setMinimumWidth(80);
  return edit;
}

QString Key(CZelComboBox* list) {
  QString key;
  return list->GetCurKey(key) ? key : QString();
}

// The margins of the printed and PDF pages, in mm: those of the word
// processors' exports. The templates lay their pages out for them.
const QMarginsF kPrintMargins(20, 20, 20, 20);

// Before the page is printed or written as PDF: a print rule that leaves
// out the parts marked NOEXPORT, as the export does, and the page's
// orientation as its "Orientation" meta tag gives it (true: landscape).
const char* const kPrintScript = R"(
(function () {
  if (!document.getElementById('hm-print-rule')) {
    var s = document.createElement('style');
    s.id = 'hm-print-rule';
    s.textContent = '@media print { [noexport], [class~="noexport" i] { display: none !important; } }';
    (document.head || document.documentElement).appendChild(s);
  }
  var landscape = false;
  document.querySelectorAll('meta').forEach(function (m) {
    if ((m.getAttribute('name') || '').toLowerCase() === 'orientation')
      landscape = (m.getAttribute('content') || '').toLowerCase() === 'landscape';
  });
  return landscape;
})()
)";

// A report the template did not say was ready within the making's time.
const QString kNotReady = QString::fromUtf8("Der Bericht war nach zwei Minuten noch nicht fertig erstellt.");

}  // namespace

// While the report is made, exported or printed: the wait cursor and a
// note in the main window's status bar. An export or print also tells the
// host (it offers the report's commands only while the page is not busy);
// while a report is made, "Aktualisieren" is off.
class CVokFormReportDlg::Busy {
 public:
  enum class Work { Making, Writing };
  Busy(CVokFormReportDlg& page, const QString& note, Work work = Work::Writing) : page_(page), work_(work) {
    if (work_ == Work::Writing) page_.busy_ = true;
    else page_.refresh_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (auto* main = qobject_cast<QMainWindow*>(page_.window())) {
      bar_ = main->statusBar();
      bar_->showMessage(note);
    }
    if (work_ == Work::Writing && page_.busyHook_) page_.busyHook_();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~Busy() {
    if (work_ == Work::Writing) page_.busy_ = false;
    else page_.refresh_->setEnabled(true);
    if (bar_) bar_->clearMessage();
    QApplication::restoreOverrideCursor();
    if (work_ == Work::Writing && page_.busyHook_) page_.busyHook_();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  CVokFormReportDlg& page_;
  Work work_;
  QPointer<QStatusBar> bar_;
};

// The page as the export flow reaches it.
class CVokFormReportDlg::Page : public report::ExportPage {
 public:
  explicit Page(CVokFormReportDlg& dialog) : dialog_(dialog) {}
  QWidget* Widget() override { return &dialog_; }
  QVariant Evaluate(const QString& script) override {
    return CScriptCaller::Evaluate(dialog_.browser_->page(), script);
  }
  QPageLayout PrintLayout() override { return dialog_.PreparePrinting(); }
  QByteArray EnginePdf(const QPageLayout& layout, const QPageRanges& ranges, QString& error) override {
    return dialog_.EnginePdf(layout, ranges, error);
  }
  // Titled with the report and the element it was made for (the element
  // list's current row may be another by now).
  report::PdfFinish Finish() override {
    report::PdfFinish finish;
    const std::string& code = dialog_.loadedFor_.active;
    finish.title = dialog_.browser_->page()->title() + (code.empty() ? QString() : " " + QString::fromStdString(code));
    finish.creator = LoadString(57344) + " " + QString::fromStdString(dialog_.host_.GetAppVersion());
    finish.lead = dialog_.FooterLead();
    return finish;
  }
  QString ReportPath() override { return dialog_.loadedReport_; }
  std::string TemplateFolder() override { return dialog_.host_.GetProgramFolder() + "system/template"; }
  std::string TempFolder() override { return dialog_.host_.GetTempPath(); }
  std::shared_ptr<void> Busy(const QString& note) override {
    return std::make_shared<CVokFormReportDlg::Busy>(dialog_, note);
  }
  void Failure(const QString& what, const QString& file, const QString& reason) override {
    dialog_.ReportFailure(what, file, reason);
  }

 private:
  CVokFormReportDlg& dialog_;
};

CVokFormReportDlg::CVokFormReportDlg(ReportHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  PrepareWebEngine();
  setObjectName("1507");
  // Plant.
  auto* plantGroup = new QGroupBox("Anlagentechnik", this);
  auto* pg = new QGridLayout(plantGroup);
  sources_ = new CZelComboBox(plantGroup);
  sources_->setObjectName("1062");
  systems_ = new CZelComboBox(plantGroup);
  systems_->setObjectName("1063");
  auto* factors = new QPushButton("Kennwerte", plantGroup);
  factors->setObjectName("1042");
  factors->setToolTip(LoadString(61541));
  pg->addWidget(new QLabel(QString::fromUtf8("Energieträger:"), plantGroup), 0, 0);
  pg->addWidget(sources_, 0, 1, 1, 2);
  pg->addWidget(new QLabel("Heizungsanlage:", plantGroup), 1, 0);
  pg->addWidget(systems_, 1, 1, 1, 2);
  pg->addWidget(factors, 2, 2, Qt::AlignRight);
  pg->setColumnStretch(1, 1);
  // Element.
  auto* elementGroup = new QGroupBox(QString::fromUtf8("Ergänzende Bauteildaten"), this);
  auto* eg = new QGridLayout(elementGroup);
  area_ = Decimal(elementGroup, 1059, 2);
  usages_ = new CZelComboBox(elementGroup);
  usages_->setObjectName("1064");
  usages_->setMinimumWidth(200);
  eg->addWidget(new QLabel(QString::fromUtf8("Bauteilfläche:"), elementGroup), 0, 0);
  eg->addWidget(area_, 0, 1);
  eg->addWidget(new QLabel(QString::fromUtf8("m²"), elementGroup), 0, 2);
  eg->addWidget(new QLabel("Verwendung:", elementGroup), 1, 0);
  eg->addWidget(usages_, 1, 1, 1, 2);
  eg->setColumnStretch(1, 1);
  // Prices.
  auto* priceGroup = new QGroupBox("Energiepreise", this);
  auto* prg = new QGridLayout(priceGroup);
  energyCost_ = Decimal(priceGroup, 1465, 3);
  unit_ = new QLabel("EUR/l", priceGroup);
  unit_->setObjectName("1466");
  // Wide enough for the longest price unit the plant tables give.
  unit_->setMinimumWidth(unit_->fontMetrics().horizontalAdvance(QStringLiteral("EUR/kWh")) + 4);
  growth_ = Decimal(priceGroup, 1433, 2);
  prg->addWidget(new QLabel(QString::fromUtf8("Energieträgerkosten:"), priceGroup), 0, 0);
  prg->addWidget(energyCost_, 0, 1);
  prg->addWidget(unit_, 0, 2);
  prg->addWidget(new QLabel("Energiepreissteigerung:", priceGroup), 1, 0);
  prg->addWidget(growth_, 1, 1);
  prg->addWidget(new QLabel("% p.a.", priceGroup), 1, 2);
  // Economy.
  auto* ecoGroup = new QGroupBox("Wirtschaftlichkeit", this);
  auto* ecg = new QGridLayout(ecoGroup);
  invest_ = Decimal(ecoGroup, 1463, 2);
  sowieso_ = Decimal(ecoGroup, 1467, 2);
  rest_ = Decimal(ecoGroup, 1469, 2);
  rest_->setReadOnly(true);
  rate_ = Decimal(ecoGroup, 1430, 2);
  const struct {
    const char* label;
    CPatternEdit* edit;
    const char* unit;
  } eco[] = {{"Investitiossumme:", invest_, "EUR"},
             {"Sowieso-Kosten:", sowieso_, "EUR"},
             {"Restinvestitionen:", rest_, "EUR"},
             {"Kapitalzins:", rate_, "% p.a."}};
  int row = 0;
  for (const auto& e : eco) {
    ecg->addWidget(new QLabel(e.label, ecoGroup), row, 0);
    ecg->addWidget(e.edit, row, 1);
    ecg->addWidget(new QLabel(e.unit, ecoGroup), row++, 2);
  }
  // Reports.
  reports_ = new CZelComboBox(this);
  reports_->setObjectName("1040");
  auto* refresh = refresh_ = new QPushButton("Aktualisieren", this);
  refresh->setObjectName("1041");
  refresh->setToolTip(LoadString(61538));
  auto* reportRow = new QHBoxLayout;
  reportRow->addWidget(new QLabel("Berichtsauswahl:", this));
  reportRow->addWidget(reports_, 1);
  reportRow->addWidget(refresh);

  browser_ = new QWebEngineView(this);
  browser_->setObjectName("1099");
  browser_->setMinimumSize(420, 300);
  globals_ = std::make_unique<CScriptGlobals>(browser_->page());

  auto* left = new QVBoxLayout;
  left->addWidget(plantGroup);
  left->addWidget(elementGroup);
  left->addWidget(priceGroup);
  left->addWidget(ecoGroup);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addLayout(reportRow);
  right->addWidget(browser_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);

  // A report after the user changed an input is made anew once typing
  // has paused.
  remake_ = new QTimer(this);
  remake_->setSingleShot(true);
  remake_->setInterval(400);
  connect(remake_, &QTimer::timeout, this, [this] { FollowChoice(false, true); });

  // Initialisation: the seven energy sources (row 0), usages, reports.
  for (const plant::EnergySource& s : plant::EnergySources())
    sources_->AddItem(QString::fromUtf8(s.text), QString::fromLatin1(s.key));
  sources_->setCurrentIndex(0);
  FillUsageList();
  FillReportList();

  // The user's changes of the report's inputs: each is stored, and a
  // report made before follows them.
  connect(sources_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    OnSelchangeListenergysource();
    InputChanged();
  });
  connect(systems_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    OnSelchangeListsystemtype();
    InputChanged();
  });
  connect(usages_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    OnSelchangeListelementusage();
    StoreUsage();
    InputChanged();
  });
  connect(reports_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListreport();
  });
  // A typed value is taken as a whole when its field is left or Enter is
  // pressed: read as a number (report::ReadNumber), checked against its
  // range, then stored and shown formatted, or refused. No keystroke is
  // refused on the way ("1e400" is not taken as "1400"): the field shows
  // all that was typed, and a refusal names it.
  for (CPatternEdit* e : {area_, rate_, invest_, energyCost_, growth_, sowieso_}) {
    e->SetCheckedWhenTaken(true);
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      if (!filling_) typed_.insert(e);
    });
    connect(e, &QLineEdit::editingFinished, this, [this, e] { TakeEdit(e); });
  }
  connect(factors, &QPushButton::clicked, this, [this] { OnButtonFactor(); });
  connect(refresh, &QPushButton::clicked, this, [this] { OnButtonRefresh(); });
  connect(browser_, &QWebEngineView::loadFinished, this, [this](bool ok) { OnDocumentComplete(ok); });
}

CVokFormReportDlg::~CVokFormReportDlg() {
  alive_.reset();
  // The web view goes after this dialog's members, with the widgets: what
  // it signals while it goes must not reach them.
  browser_->disconnect(this);
  making_.reset();
}

void CVokFormReportDlg::keyPressEvent(QKeyEvent* event) {
  // Enter neither closes nor activates anything on this page.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QWidget::keyPressEvent(event);
}

void CVokFormReportDlg::FillUsageList() {
  const bool was = std::exchange(filling_, true);
  usages_->ResetContent();
  for (const auto& [text, key] : report::UsageRows(host_.GetSimCountry())) usages_->AddItem(text, key);
  filling_ = was;
}

void CVokFormReportDlg::FillReportList() {
  const bool was = std::exchange(filling_, true);
  const QString kept = Key(reports_);
  reports_->ResetContent();
  for (const auto& [name, path] : host_.Templates())
    reports_->AddItem(QString::fromStdString(name), QString::fromStdString(path));
  if (!reports_->SelectKey(kept) && reports_->count() > 0) reports_->setCurrentIndex(0);
  filling_ = was;
  OnSelchangeListreport();
}

void CVokFormReportDlg::OnUpdatePage(int hint) {
  if (hint == 4) {
    FillReportList();
  } else if (hint == 7) {
    FillUsageList();
    OnSelchangeListelementusage();
  }
  // Another element (1), another catalogue (5) or country (7), or the
  // catalogue's elements changed (0): the page on screen shows the
  // element's area and usage, and no report of what was chosen before.
  // Hint 1 comes while the element is being changed (the active element
  // follows it): the page empties, and makes the report when it is shown.
  // Another catalogue on screen shows its plant and economy values (or
  // stores those shown where it has none), as being shown does: a report
  // made now gives what the page shows.
  if (hint == 0 || hint == 1 || hint == 5 || hint == 7) {
    if (hint == 5 && isVisible()) ShowStoredValues();
    else if (hint != 0 && isVisible()) TakeElementValues();
    FollowChoice(hint == 0 || hint == 5, hint != 1);
  } else if (hint == 6 || hint == 8) {
    // Katalogeigenschaften or Grundeinstellungen taken: a report of an
    // older revision is stale.
    FollowChoice(false, true);
  }
}

bool CVokFormReportDlg::Autoload() { return AppProfile().GetDword("UserSettings", "AutoloadReport", 0) != 0; }

namespace {

// The name (short name) of an element given with a reference, which it
// releases; "" for none.
std::string NameOf(IDispatch* element) {
  std::string text;
  if (!element) return text;
  try {
    text = disp::Text(disp::Get(element, "ConfigType"));
  } catch (const std::exception&) {
    text = "?";
  }
  element->Release();
  return text;
}

}  // namespace

CVokFormReportDlg::Choice CVokFormReportDlg::CurrentChoice() const {
  const auto name = [](IDispatch* element) { return NameOf(element); };
  Choice choice;
  choice.active = name(host_.GetElementActive());
  choice.variant = name(host_.GetElementVariant());
  choice.country = host_.GetSimCountry();
  choice.revision = host_.Revision();
  choice.area = elementArea_;
  choice.factor = usageFactor_;
  choice.usage = Key(usages_);
  choice.usageText = bothHeated_ || usages_->currentIndex() < 0 ? QString() : usages_->currentText();
  host_.GetCurSystem(choice.system);
  host_.GetCurInvest(choice.invest);
  return choice;
}

bool CVokFormReportDlg::IsReportLoaded() const { return !loadedReport_.isEmpty() && CurrentChoice() == loadedFor_; }

void CVokFormReportDlg::FollowChoice(bool changed, bool remake) {
  FollowActiveElement();
  if (loadedReport_.isEmpty() || busy_ || (!changed && CurrentChoice() == loadedFor_)) return;
  if (remake && isVisible() && Autoload() && !host_.GetCurCfg().empty())
    SetCurrentReport(Key(reports_));
  else
    EmptyReport();
}

void CVokFormReportDlg::InputChanged() {
  if (loadedReport_.isEmpty() || busy_ || CurrentChoice() == loadedFor_) return;
  if (isVisible() && Autoload()) {
    // Made anew once typing has paused; the report's commands are off
    // meanwhile (IsReportLoaded).
    remake_->start();
    if (busyHook_) busyHook_();
  } else {
    FollowChoice(false, false);
  }
}

void CVokFormReportDlg::EmptyReport() {
  remake_->stop();
  pending_ = false;
  making_.reset();
  loadedReport_.clear();
  loadedFor_ = {};
  unready_ = false;
  ++request_;
  globals_->Clear();
  Load(BlankPage());
  if (busyHook_) busyHook_();
}

QUrl CVokFormReportDlg::BlankPage() {
  // An empty page of its own, as a file among the program's temporary
  // files. The engine shows a local file in the process that shows the
  // reports, so the next report starts at once; an empty page given as
  // text would move the view to a process of its own and the next report
  // to yet another one, which takes seconds to start.
  const std::string temp = host_.GetTempPath();
  if (temp.empty()) return {};
  const QString path = QString::fromStdString(temp + "/leer.htm");
  if (!QFileInfo::exists(path)) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title></title></head><body></body></html>\n") < 0 ||
        !file.commit())
      return {};
  }
  return QUrl::fromLocalFile(path);
}

void CVokFormReportDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowStoredValues();
  // A report made for another element, variant, country or inputs is
  // made anew or emptied.
  FollowChoice(false, true);
  LoadAutomatically();
}

void CVokFormReportDlg::ShowStoredValues() {
  // The plant and economy values are stored again as the page shows
  // them; being looked at does not change the catalogue.
  const bool wasShowing = std::exchange(showing_, true);
  ReportHost::System system;
  ReportHost::Invest invest;
  host_.GetCurSystem(system);
  host_.GetCurInvest(invest);
  if (!system.energySource.empty()) {
    const bool was = std::exchange(filling_, true);
    sources_->SelectKey(QString::fromStdString(system.energySource));
    filling_ = was;
  }
  OnSelchangeListenergysource();
  if (!system.systemType.empty()) {
    const bool was = std::exchange(filling_, true);
    systems_->SelectKey(QString::fromStdString(system.systemType));
    filling_ = was;
  }
  OnSelchangeListsystemtype();
  TakeElementValues();
  {
    const bool was = std::exchange(filling_, true);
    invest_->SetDouble(invest.invest);
    sowieso_->SetDouble(invest.sowieso);
    rate_->SetDouble(invest.rate);
    energyCost_->SetDouble(invest.energyCost);
    growth_->SetDouble(invest.growth);
    filling_ = was;
  }
  OnChangeInvest();
  showing_ = wasShowing;
}

void CVokFormReportDlg::TakeElementValues() {
  const bool was = std::exchange(filling_, true);
  valuesOf_ = NameOf(host_.GetElementActive());
  IDispatch* element = host_.GetElementActive();
  if (element) {
    try {
      com::Variant area = disp::Get(element, "DefaultArea");
      com::Variant real;
      elementArea_ = SUCCEEDED(real.ChangeType(VT_R8, &area)) ? real.dblVal : 0.0;
      area_->SetDouble(elementArea_);
      const std::string type = disp::Text(disp::Get(element, "ConfigType"));
      const std::string stored =
          disp::Text(disp::Get(disp::GetObject(element, "MaterialLayerSet").get(), "UsageType"));
      // The element's own usage gives the default row. One without a usage
      // has no row and no factor, never the previous one's. One inside the
      // heated envelope has none whatever is chosen: its list is disabled.
      const merulin::Usage* usage = merulin::UsageOf(host_.GetSimCountry(), stored, type);
      bothHeated_ = merulin::BothSidesHeated(usage);
      QString key = bothHeated_ ? QString() : report::UsageKeyOf(host_.GetSimCountry(), stored, type);
      // The row the user chose for the element in this country, where its
      // list has it; else the default of its usage.
      const QString chosen =
          bothHeated_ ? QString() : report::ChosenUsageKey(host_.GetSimCountry(), host_.GetElementUsage());
      if (!chosen.isEmpty() && usages_->SelectKey(chosen))
        key = chosen;
      else if (key.isEmpty() || !usages_->SelectKey(key))
        usages_->setCurrentIndex(-1);
      usageFactor_ = report::UsageFactor(key, 0.0);
      usages_->setEnabled(!bothHeated_);
    } catch (const std::exception&) {
      Log(3, "CVokFormReportDlg::OnShowWindow - unexpected error");
    }
    element->Release();
  } else {
    area_->SetDouble(0.0);
    elementArea_ = 0.0;
    bothHeated_ = false;
    usages_->setCurrentIndex(-1);
    usageFactor_ = 0.0;
    usages_->setEnabled(true);
  }
  filling_ = was;
}

bool CVokFormReportDlg::FollowActiveElement() {
  if (NameOf(host_.GetElementActive()) == valuesOf_) return true;
  Log(4, "CVokFormReportDlg - the element values are read anew for the active element");
  TakeElementValues();
  return false;
}

void CVokFormReportDlg::OnSelchangeListenergysource() {
  try {
    const bool was = std::exchange(filling_, true);
    const QString kept = Key(systems_);
    systems_->ResetContent();
    const QString source = Key(sources_);
    for (const auto& [text, key] : plant::HeatingSystemsOf(source)) systems_->AddItem(text, key);
    QString price, energy;
    if (plant::UnitsOf(source, price, energy)) {
      unit_->setText(price);
      energyUnit_ = energy;
    }
    if (!systems_->SelectKey(kept) && systems_->count() > 0) systems_->setCurrentIndex(0);
    filling_ = was;
    OnSelchangeListsystemtype();
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnSelchangeListenergysource");
  }
}

void CVokFormReportDlg::OnSelchangeListsystemtype() {
  try {
    ReportHost::System system;
    system.energySource = Key(sources_).toStdString();
    system.systemType = Key(systems_).toStdString();
    const plant::Figures f = plant::FiguresOf(QString::fromStdString(system.systemType));
    system.primary = f.primary;
    system.final = f.final;
    system.co2 = f.co2;
    system.heatValue = f.heatValue;
    if (!host_.SaveCurSystem(system, showing_ ? ReportHost::Store::Show : ReportHost::Store::Change) && !showing_)
      TellRefused(Refused::System,
                  QString::fromUtf8("Die Anlagentechnik (Energieträger „%1“, Heizungsanlage „%2“) wurde")
                      .arg(sources_->currentText(), systems_->currentText()));
    else
      refused_.erase(Refused::System);
    OnChangeInvest();
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnSelchangeListsystemtype");
  }
}

const CVokFormReportDlg::Limits* CVokFormReportDlg::LimitsOf(const CPatternEdit* edit) const {
  // The ranges a plausible value lies in: an element's area above 0 up to
  // 100000 m², money up to 100 million EUR, an interest rate up to 20 %,
  // an energy price up to 100 EUR per unit, a price growth from -10 % to
  // 30 % a year.
  static const Limits kArea{"Die Bauteilfläche", 0, true, 100000, 2};
  static const Limits kInvest{"Die Investitionssumme", 0, false, 100000000, 2};
  static const Limits kSowieso{"Die Sowieso-Kosten", 0, false, 100000000, 2, true};
  static const Limits kRate{"Der Kapitalzins", 0, false, 20, 2};
  static const Limits kEnergyCost{"Die Energieträgerkosten", 0, false, 100, 3};
  static const Limits kGrowth{"Die Energiepreissteigerung", -10, false, 30, 2};
  if (edit == area_) return &kArea;
  if (edit == invest_) return &kInvest;
  if (edit == sowieso_) return &kSowieso;
  if (edit == rate_) return &kRate;
  if (edit == energyCost_) return &kEnergyCost;
  if (edit == growth_) return &kGrowth;
  return nullptr;
}

QString CVokFormReportDlg::UnitOf(const CPatternEdit* edit) const {
  if (edit == area_) return QString::fromUtf8("m²");
  if (edit == invest_ || edit == sowieso_) return "EUR";
  if (edit == energyCost_) return unit_->text();
  return "% p.a.";
}

bool CVokFormReportDlg::Acceptable(CPatternEdit* edit, double& value, QString* why) const {
  const Limits* limits = LimitsOf(edit);
  if (!limits) return false;
  const QString typed = edit->text();
  const bool formula = report::IsFormula(typed);
  const std::optional<double> read =
      formula ? report::ReadFormula(typed, limits->decimals, why) : report::ReadNumber(typed, limits->decimals);
  if (!read) return false;
  value = *read;
  if ((limits->lowOpen ? value > limits->low : value >= limits->low) && value <= limits->high) return true;
  if (why && formula)
    *why = QString::fromUtf8("die Formel ergibt %1").arg(QString::number(value, 'f', limits->decimals));
  return false;
}

void CVokFormReportDlg::ShowTaken(CPatternEdit* edit, double value) {
  typed_.erase(edit);
  const bool was = std::exchange(filling_, true);
  edit->SetDouble(value);
  filling_ = was;
}

void CVokFormReportDlg::RestoreEdit(CPatternEdit* edit) {
  typed_.erase(edit);
  double stored = elementArea_;
  if (edit != area_) {
    ReportHost::Invest invest;
    host_.GetCurInvest(invest);
    stored = edit == invest_ ? invest.invest
             : edit == sowieso_ ? invest.sowieso
             : edit == rate_ ? invest.rate
             : edit == energyCost_ ? invest.energyCost
                                   : invest.growth;
  }
  const bool was = std::exchange(filling_, true);
  edit->SetDouble(stored);
  if (edit == invest_ || edit == sowieso_) rest_->SetDouble(report::RestInvest(invest_->GetDouble(), sowieso_->GetDouble()));
  filling_ = was;
}

bool CVokFormReportDlg::TakeEdit(CPatternEdit* edit) {
  if (filling_ || !typed_.count(edit)) return true;
  // A formula is read here, its numbers as typed numbers are (Acceptable):
  // the field's own evaluation would give 0 for one that does not compute.
  double value = 0;
  if (!Acceptable(edit, value)) {
    RefuseEdit(edit);
    return false;
  }
  // Shown as taken ("7,5" reads "7.50"), and so read by what stores it.
  ShowTaken(edit, value);
  if (edit == area_)
    OnChangeElementarea();
  else
    OnChangeInvest();
  InputChanged();
  return true;
}

void CVokFormReportDlg::RefuseEdit(CPatternEdit* edit) {
  const Limits& limits = *LimitsOf(edit);
  const QString typed = edit->text();
  // Why a formula was refused; for a number, what it was read as where a
  // point before three digits was meant to group thousands ("10.000").
  QString why, advice;
  double value = 0;
  Acceptable(edit, value, &why);
  if (const std::optional<double> meant = report::MeantAsThousands(typed, limits.decimals);
      !report::IsFormula(typed) && meant && *meant >= limits.low && *meant <= limits.high)
    advice = " " + report::ThousandsAdvice(typed, limits.decimals);
  // The field shows the stored value again before the message is shown
  // (its focus leaving for the message takes nothing).
  RestoreEdit(edit);
  const QString unit = UnitOf(edit);
  Log(4, "CVokFormReportDlg - refused: " + typed.toStdString());
  const QString allowed =
      QString::fromUtf8("erlaubt sind Zahlen %1 %2 bis %3 %4 mit höchstens %5 Nachkommastellen (Komma oder Punkt)")
          .arg(limits.lowOpen ? QString::fromUtf8("über") : "von", QString::number(limits.low, 'f', 0),
               QString::number(limits.high, 'f', 0), unit, QString::number(limits.decimals));
  const QString reason = why.isEmpty() ? allowed + "." + advice
                                       : why + ". " + allowed.left(1).toUpper() + allowed.mid(1) +
                                             QString::fromUtf8(", auch als Formel mit „=“ davor.");
  hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                    QString::fromUtf8("%1 „%2“ %3 nicht übernommen: %4\n\nDas Feld zeigt wieder den gespeicherten "
                                      "Wert %5 %6, und ein Bericht gibt diesen Wert wieder.")
                        .arg(QString::fromUtf8(limits.what), typed, limits.plural ? "wurden" : "wurde", reason,
                             QString::number(edit->GetDouble(), 'f', limits.decimals), unit)
                        .toStdString(),
                    QMessageBox::Warning);
}

void CVokFormReportDlg::OnChangeInvest() {
  try {
    // Only values in their ranges are stored: a field holding another
    // (not yet taken) shows the stored one again, one holding a value to
    // take shows it as taken.
    for (CPatternEdit* e : {invest_, sowieso_, rate_, energyCost_, growth_}) {
      double value = 0;
      if (!typed_.count(e)) continue;
      if (Acceptable(e, value))
        ShowTaken(e, value);
      else
        RestoreEdit(e);
    }
    ReportHost::Invest invest;
    invest.invest = invest_->GetDouble();
    invest.sowieso = sowieso_->GetDouble();
    invest.rate = rate_->GetDouble();
    invest.energyCost = energyCost_->GetDouble();
    invest.growth = growth_->GetDouble();
    invest.energyCostUnit = unit_->text().toStdString();
    const bool was = std::exchange(filling_, true);
    rest_->SetDouble(report::RestInvest(invest.invest, invest.sowieso));
    filling_ = was;
    if (!host_.SaveCurInvest(invest, showing_ ? ReportHost::Store::Show : ReportHost::Store::Change) && !showing_) {
      const QString refused =
          QString::fromUtf8("Die Werte der Wirtschaftlichkeit (Investitionssumme %1 EUR, Sowieso-Kosten %2 EUR, "
                            "Kapitalzins %3 %, Energieträgerkosten %4 %5, Energiepreissteigerung %6 %) wurden")
              .arg(invest_->text(), sowieso_->text(), rate_->text(), energyCost_->text(), unit_->text(),
                   growth_->text());
      // The fields show what the catalogue holds, as a report does.
      for (CPatternEdit* e : {invest_, sowieso_, rate_, energyCost_, growth_}) RestoreEdit(e);
      TellRefused(Refused::Invest, refused);
    } else {
      refused_.erase(Refused::Invest);
    }
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnChangeInvest");
  }
}

void CVokFormReportDlg::OnChangeElementarea() {
  // Only an area the user typed and that lies in its range reaches here:
  // the document stores a different area and marks the catalogue changed.
  // One the catalogue does not take leaves the stored one, in the field
  // and in the report.
  const double area = area_->GetDouble();
  const QString typed = area_->text();
  // Typed while the page showed another element's values: not stored
  // with the active one.
  if (!FollowActiveElement()) return;
  if (!host_.SaveElementArea(area)) {
    RestoreEdit(area_);
    TellRefused(Refused::Area, QString::fromUtf8("Die Bauteilfläche %1 m² wurde").arg(typed));
  } else {
    elementArea_ = area;
    refused_.erase(Refused::Area);
  }
}

void CVokFormReportDlg::TellRefused(Refused what, const QString& value) {
  Log(3, "CVokFormReportDlg - not stored: " + value.toStdString());
  // Told once until a value of the kind is stored again: each key typed
  // stores anew.
  if (!refused_.insert(what).second) return;
  hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                    QString::fromUtf8("%1 nicht in den Katalog übernommen.\n\nGrund: der Katalog nimmt den Wert "
                                      "nicht an (ist ein Gebäude und ein Bauteil gewählt?). Ein Bericht gibt den "
                                      "bisher gespeicherten Wert wieder.")
                        .arg(value)
                        .toStdString(),
                    QMessageBox::Warning);
}

void CVokFormReportDlg::StoreUsage() {
  // Chosen while the page showed another element's values: not stored
  // with the active one. An element inside the heated envelope has no
  // usage to keep. The choice is this country's; the other country's
  // choice for the element stays.
  if (!FollowActiveElement() || bothHeated_) return;
  if (!host_.SaveElementUsage(
          report::ChosenUsageText(host_.GetSimCountry(), Key(usages_), host_.GetElementUsage())))
    TellRefused(Refused::Usage, QString::fromUtf8("Die Verwendung „%1“ wurde").arg(usages_->currentText()));
  else
    refused_.erase(Refused::Usage);
}

void CVokFormReportDlg::OnSelchangeListelementusage() {
  // Both sides heated: no factor, whatever row is chosen.
  usageFactor_ = bothHeated_ ? 0.0 : report::UsageFactor(Key(usages_), usageFactor_);
}

void CVokFormReportDlg::OnSelchangeListreport() {
  LoadAutomatically();
  // Without automatic loading (or when it could not load) the report of
  // the kind chosen before goes.
  if (!loadedReport_.isEmpty() && Key(reports_) != loadedReport_) EmptyReport();
}

void CVokFormReportDlg::LoadAutomatically() {
  // Automatic loading makes a report for an element only: without one
  // (a new catalogue at the start) the page stays empty without a word;
  // "Aktualisieren" asks for an element.
  if (Autoload() && Key(reports_) != loadedReport_ && !host_.GetCurCfg().empty()) OnButtonRefresh();
}

void CVokFormReportDlg::OnButtonRefresh() {
  if (busy_) return;
  if (host_.GetCurCfg().empty()) {
    hmqt::ShowMessage(this, LoadString(57344).toStdString(), LoadString(61539).toStdString());
    return;
  }
  // Busy until the template has filled the page (EndMaking).
  if (!making_) making_ = std::make_unique<Busy>(*this, QString::fromUtf8("Bericht wird erstellt …"), Busy::Work::Making);
  SetCurrentReport(Key(reports_));
  if (loadedReport_.isEmpty()) EndMaking();
}

void CVokFormReportDlg::EndMaking() {
  pending_ = false;
  making_.reset();
}

void CVokFormReportDlg::GiveUpMaking() {
  const bool asked = making_ != nullptr && !awaiting_;  // "Aktualisieren", no hand-out waiting
  unready_ = true;
  EndMaking();
  Log(3, "CVokFormReportDlg - the report " + loadedReport_.toStdString() + " did not say it was ready within " +
             std::to_string(makingLimit_ / 1000) + " s: it is not handed out");
  if (asked)
    hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                      QString::fromUtf8("%1\n\nBericht: %2\n\nDrucken, Druckvorschau und Export geben ihn nicht aus; "
                                        "„Aktualisieren“ erstellt ihn neu.")
                          .arg(kNotReady, loadedReport_)
                          .toStdString(),
                      QMessageBox::Warning);
}

void CVokFormReportDlg::AwaitMade(int request) {
  // A report asked for since has its own wait: the document looked at
  // may still be the one before it, ready.
  if (!pending_ || request != request_) return;
  browser_->page()->runJavaScript(
      "document.body ? document.body.getAttribute('data-ready') : null",
      [alive = std::weak_ptr<CVokFormReportDlg*>(alive_), request](const QVariant& ready) {
        const std::shared_ptr<CVokFormReportDlg*> held = alive.lock();
        if (!held || !(*held)->pending_ || (*held)->request_ != request) return;
        CVokFormReportDlg* self = *held;
        // Made only when the template says so. One that has not said so
        // within its time (two minutes) is not made: nothing hands it out
        // (ReadyToHandOut), whether it never says so or stalls.
        if (ready.toString() == "1") {
          self->EndMaking();
          return;
        }
        if (self->makingSince_.elapsed() > self->makingLimit_) {
          self->GiveUpMaking();
          return;
        }
        QTimer::singleShot(100, self, [alive, request] {
          if (const std::shared_ptr<CVokFormReportDlg*> again = alive.lock()) (*again)->AwaitMade(request);
        });
      });
}

QString CVokFormReportDlg::FooterLead() {
  // The element as the template names it on its body ("data-element"),
  // else the code of the element the report was made for.
  QString element = CScriptCaller::Evaluate(browser_->page(),
                                            "document.body ? document.body.getAttribute('data-element') : null")
                        .toString()
                        .simplified();
  if (element.isEmpty()) element = QString::fromStdString(loadedFor_.active);
  const QString report = (browser_->page()->title() + " " + element).simplified();
  return (report.isEmpty() ? QString() : report + QString::fromUtf8(" · ")) + ReportDate();
}

QString CVokFormReportDlg::ReportDate() const { return madeOn_.toString("d.M.yyyy"); }

void CVokFormReportDlg::SetCurrentReport(const QString& path) {
  FollowActiveElement();
  loadedReport_ = path;
  loadedFor_ = CurrentChoice();
  ++request_;
  // Being made until the template says it is ready: a hand-out waits.
  pending_ = !path.isEmpty();
  unready_ = false;
  makingSince_.start();
  madeOn_ = QDate::currentDate();
  // Published before the document is made: the script injected at its
  // creation turns them into globals.
  try {
    PublishGlobals();
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::SetCurrentReport - unexpeced error");
  }
  Load(path.isEmpty() ? BlankPage() : QUrl::fromLocalFile(path));
}

void CVokFormReportDlg::Load(const QUrl& url) {
  // Asked for again while the same document is still loading: the load
  // under way serves, since the values it gets are read once it has
  // loaded. The same file loaded again meanwhile may end both loads in
  // one completion, on a document that is not yet the report, and the
  // report would stay empty.
  if (loading_ && url == loadingUrl_ && loadingSince_.elapsed() < 30000) return;
  loading_ = true;
  loadingUrl_ = url;
  loadingSince_.start();
  if (url.isEmpty()) browser_->setHtml(QString());
  else browser_->load(url);
}

void CVokFormReportDlg::OnDocumentComplete(bool ok) {
  Log(6, "CVokFormReportDlg::OnDocumentCompleteBrowserctrl");
  // A load given up for a newer one, or ended while a newer one is under
  // way (the report made anew meanwhile): the newer one ends the making.
  if (browser_->page()->isLoading()) return;
  loading_ = false;
  if (!ok || loadedReport_.isEmpty()) {
    EndMaking();
    return;
  }
  if (!caller_.SetDocument(browser_->page())) {
    Log(3, "CVokFormReportDlg::SetCurrentReport - " + caller_.GetError().toStdString());
    EndMaking();
    if (filled_) filled_();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The page answers after this handler: the rest runs then, unless
  // another report has been asked for meanwhile (its load ends its own).
  caller_.FunctionExists("fktGenerateReport", [alive = std::weak_ptr<CVokFormReportDlg*>(alive_),
                                               request = request_](bool exists) {
    const std::shared_ptr<CVokFormReportDlg*> held = alive.lock();
    if (!held || (*held)->request_ != request) {
      QApplication::restoreOverrideCursor();
      return;
    }
    CVokFormReportDlg* self = *held;
    try {
      if (!exists) {
        Log(4, "CVokFormReportDlg::SetCurrentReport - no support for fktGenerateReport");
      } else {
        self->SetValueGlobals();
        Log(6, "CVokFormReportDlg::OnDocumentCompleteBrowserctrl - fktGenerateReport");
        self->caller_.CallFunction("fktGenerateReport");
      }
    } catch (const std::exception&) {
      Log(3, "CVokFormReportDlg::OnDocumentCompleteBrowserctrl - unexpeced error");
    }
    QApplication::restoreOverrideCursor();
    if (!exists)
      self->EndMaking();
    else
      self->AwaitMade(request);
    if (self->filled_) self->filled_();
  });
}

void CVokFormReportDlg::PublishGlobals() {
  // Each name keeps its adapter, which stands for the current object: a
  // document still loading may already hold it.
  const std::pair<const char*, IDispatch*> objects[] = {
      {"ChartGenerator", host_.GetChartGenerator()}, {"ConfigManager", host_.GetConfigManager()},
      {"oProject", host_.GetProject()},              {"oBuilding", host_.GetBuilding()},
      {"oElementActive", host_.GetElementActive()},  {"oElementVariant", host_.GetElementVariant()}};
  for (const auto& [name, object] : objects) {
    if (!object) {
      globals_->Remove(name);
      continue;
    }
    globals_->SetGlobalObject(name, object);
    object->Release();
  }
  // The program's own values for the report (the element's calculation
  // and diagrams), which the model's objects do not hold; it asks the
  // host at each call.
  if (globals_->Published("mainApp")) return;
  auto* target = new CReportTarget(host_);
  globals_->PublishObject("mainApp", target);
}

void CVokFormReportDlg::SetValueGlobals() {
  const hmqt::Profile profile = AppProfile();
  // The page's inputs as they were when the report was asked for (what
  // loadedFor_ records), not as they may be by the time the page loaded.
  const ReportHost::System& system = loadedFor_.system;
  const ReportHost::Invest& invest = loadedFor_.invest;
  // The customer: the project team's first member.
  QString customer[6];  // name, street, postal code, city, company, last name
  bool haveCustomer = false;
  if (IDispatch* project = host_.GetProject()) {
    try {
      const auto members = disp::GetObject(disp::GetObject(project, "ProjectTeam").get(), "TeamMembers");
      if (disp::Int(disp::Get(members.get(), "Count")) > 0) {
        const auto member = disp::GetObject(members.get(), "GetAt", {LONG(0)});
        customer[0] = QString::fromStdString(disp::Text(disp::Get(member.get(), "Name")));
        const auto attributes = disp::GetObject(member.get(), "AdditionalAttributes");
        const char* names[] = {"STREET", "POSTALCODE", "CITY", "COMPANY", "LASTNAME"};
        for (int i = 0; i < 5; ++i)
          if (disp::Int(disp::Call(attributes.get(), "FindFirst", {names[i]})) >= 0)
            customer[i + 1] = QString::fromStdString(
                disp::Text(disp::Get(disp::GetObject(attributes.get(), "GetFirst", {names[i]}).get(), "Value")));
        haveCustomer = true;
      }
    } catch (const std::exception&) {
      project->Release();
      throw;
    }
    project->Release();
  }
  // The client's company and name as written; none without a client.
  const QString company = customer[4], fullName = report::WrittenName(customer[0], customer[5]);
  if (!haveCustomer)
    for (int i = 0; i < 4; ++i) customer[i] = "<<nicht gesetzt>>";
  const std::array<int, 10> climate = report::ClimateValues(host_.GetDiffusionSettings());
  // The building type as the catalogue's data name it.
  QString buildingType;
  if (IDispatch* building = host_.GetBuilding()) {
    try {
      buildingType = report::BuildingTypeText(
          QString::fromStdString(disp::Text(disp::MemberOrAttribute(building, "CodeUseType"))));
    } catch (const std::exception&) {
      Log(3, "CVokFormReportDlg::SetValueGlobals - unexpected error reading the building type");
    }
    building->Release();
  }

  for (const report::ReportVariable& v : report::ReportVariables()) {
    const QString name = QLatin1String(v.name);
    if (name.startsWith("sUser")) {
      caller_.SetStringVariable(
          name, QString::fromStdString(profile.GetString("UserSettings", "User" + name.mid(5).toStdString(), "")));
      continue;
    }
    static const char* const kCustomer[] = {"sCustomerName", "sCustomerStreet", "sCustomerPostalcode",
                                            "sCustomerCity"};
    bool done = false;
    for (int i = 0; i < 4 && !done; ++i)
      if (name == QLatin1String(kCustomer[i])) done = caller_.SetStringVariable(name, customer[i]) || true;
    for (int i = 0; i < 10 && !done; ++i)
      if (name == QLatin1String(report::kClimateNames[i])) done = caller_.SetIntVariable(name, climate[i]) || true;
    if (done) continue;
    if (name == "nFGT") caller_.SetIntVariable(name, host_.GetFGT());
    else if (name == "dFx") caller_.SetDoubleVariable(name, loadedFor_.factor, v.decimals);
    else if (name == "dDefaultArea") caller_.SetDoubleVariable(name, loadedFor_.area, v.decimals);
    else if (name == "dInvest") caller_.SetDoubleVariable(name, invest.invest, v.decimals);
    else if (name == "dSowieso") caller_.SetDoubleVariable(name, invest.sowieso, v.decimals);
    else if (name == "dInvestRate") caller_.SetDoubleVariable(name, invest.rate, v.decimals);
    else if (name == "dEnergyCost") caller_.SetDoubleVariable(name, invest.energyCost, v.decimals);
    else if (name == "sEnergyCostUnit") caller_.SetStringVariable(name, QString::fromStdString(invest.energyCostUnit));
    else if (name == "sEnergyUnit") caller_.SetStringVariable(name, energyUnit_);
    else if (name == "dGrowRate") caller_.SetDoubleVariable(name, invest.growth, v.decimals);
    else if (name == "sEnergysource") caller_.SetStringVariable(name, QString::fromStdString(system.energySource));
    else if (name == "sSystemtype") caller_.SetStringVariable(name, QString::fromStdString(system.systemType));
    else if (name == "sSystemtypeText")
      caller_.SetStringVariable(name, plant::SystemTypeText(QString::fromStdString(system.systemType)));
    else if (name == "dP") caller_.SetDoubleVariable(name, system.primary, v.decimals);
    else if (name == "dE") caller_.SetDoubleVariable(name, system.final, v.decimals);
    else if (name == "dCO2") caller_.SetDoubleVariable(name, system.co2, v.decimals);
    else if (name == "dHeatValue") caller_.SetDoubleVariable(name, system.heatValue, v.decimals);
    else if (name == "sTempPath") caller_.SetStringVariable(name, QString::fromStdString(host_.GetTempPath()));
    else if (name == "sAppName") caller_.SetStringVariable(name, LoadString(57344));
    else if (name == "sAppVersion") caller_.SetStringVariable(name, QString::fromStdString(host_.GetAppVersion()));
    else if (name == "sSimCountry") caller_.SetStringVariable(name, QString::fromStdString(host_.GetSimCountry()));
    else if (name == "sBuildingType") caller_.SetStringVariable(name, buildingType);
    else if (name == "sCustomerCompany") caller_.SetStringVariable(name, company);
    else if (name == "sCustomerFullname") caller_.SetStringVariable(name, fullName);
    else if (name == "sReportDate") caller_.SetStringVariable(name, ReportDate());
    else if (name == "sUsage")
      caller_.SetStringVariable(name, loadedFor_.usageText);
  }
}

void CVokFormReportDlg::OnButtonFactor() {
  try {
    ReportHost::System system;
    host_.GetCurSystem(system);
    CPlantFactorsDlg dlg(system.primary, system.final, system.co2, this);
    hmqt::ExecDialog(dlg);
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnButtonFactor - unexpected error");
  }
}

QPageLayout CVokFormReportDlg::PreparePrinting() {
  const bool landscape = CScriptCaller::Evaluate(browser_->page(), kPrintScript).toBool();
  return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     kPrintMargins, QPageLayout::Millimeter);
}

void CVokFormReportDlg::ReportFailure(const QString& what, const QString& file, const QString& reason) {
  Log(3, "CVokFormReportDlg - " + what.toStdString() + " " + file.toStdString() + ": " + reason.toStdString());
  hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                    QString::fromUtf8("%1\n\nDatei: %2\nGrund: %3").arg(what, file, reason).toStdString(),
                    QMessageBox::Warning);
}

void CVokFormReportDlg::OnFilePrint() {
  if (!ReadyToHandOut(QString::fromUtf8("Drucken"), true)) return;
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // The printer's paper in the report's orientation with the report's
  // margins, which the print dialog offers for change.
  const QPageLayout layout = PreparePrinting();
  printer->setPageOrientation(layout.orientation());
  printer->setPageMargins(layout.margins(), layout.units());
  if (!hmqt::RunPrintDialog(this, *printer)) return;
  // The report the dialog was opened for is still the one to print.
  if (!ReadyToHandOut(QString::fromUtf8("Drucken"), true)) return;
  if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
    PrintTold(*printer);
    return;
  }
  Busy busy(*this, QString::fromUtf8("Bericht wird gedruckt …"));
  PrintTold(*printer);
}

bool CVokFormReportDlg::PrintTold(QPrinter& printer) {
  // The preview draws on its own engine, a picture of each page.
  const bool preview = printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
  // Printed to a PDF file ("Drucken" or the preview's print button), the
  // page writes the file itself: the pictures of the pages would lose
  // the text and make the file many megabytes large.
  if (!preview && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    Page page(*this);
    report::PrintToFile(page, printer.outputFileName(), printer.pageLayout(), printer.pageRanges());
    return true;
  }
  QString unfinished;
  bool printed = false;
  try {
    printed = PrintPages(printer, unfinished);
  } catch (const std::exception& e) {
    lastError_ = report::UnexpectedFailure(QString::fromUtf8(e.what()));
  } catch (...) {
    lastError_ = report::UnexpectedFailure(QString::fromUtf8("unbekannte Ausnahme"));
  }
  if (printed && unfinished.isEmpty()) return true;
  const QString reason = printed ? unfinished : lastError_;
  if (preview) {
    ReportFailure(printed ? QString::fromUtf8("Die Druckvorschau zeigt den Bericht ohne Seitenzahlen und ohne Titel.")
                          : QString::fromUtf8("Die Druckvorschau ließ sich nicht erstellen."),
                  loadedReport_, reason);
    return printed;
  }
  const QString lacking = QString::fromUtf8("Der Bericht wurde ohne Seitenzahlen und ohne Titel gedruckt.");
  // A print into a file (from the preview's print dialog) names the file.
  if (const QString file = printer.outputFileName(); !file.isEmpty()) {
    ReportFailure(printed ? lacking : QString::fromUtf8("Der Bericht wurde nicht in die Datei gedruckt."), file, reason);
    return printed;
  }
  // A print that did not reach the printer is told with the printer's name.
  const QString name =
      printer.printerName().isEmpty() ? QString::fromUtf8("(kein Drucker gewählt)") : printer.printerName();
  Log(3, "CVokFormReportDlg::PrintTold - on " + name.toStdString() + ": " + reason.toStdString());
  hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                    QString::fromUtf8("%1\n\nDrucker: %2\nGrund: %3")
                        .arg(printed ? lacking : QString::fromUtf8("Der Bericht wurde nicht gedruckt."), name, reason)
                        .toStdString(),
                    QMessageBox::Warning);
  return printed;
}

void CVokFormReportDlg::OnFilePreview() {
  if (!ReadyToHandOut(QString::fromUtf8("Druckvorschau"), true)) return;
  // The printer as "Drucken" sets it up; the preview shows the pages
  // printed on it.
  QPrinter printer(QPrinter::HighResolution);
  const QPageLayout layout = PreparePrinting();
  printer.setPageOrientation(layout.orientation());
  printer.setPageMargins(layout.margins(), layout.units());
  QPrintPreviewDialog preview(&printer, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintTold(*p); });
  hmqt::ExecDialog(preview);
}

bool CVokFormReportDlg::PrintPages(QPrinter& printer, QString& unfinished) {
  lastError_.clear();
  unfinished.clear();
  QByteArray pdf;
  Page source(*this);
  if (!report::FinishedPdf(source, printer.pageLayout(), printer.pageRanges(), pdf, lastError_, &unfinished))
    return false;
  QTemporaryFile file(QDir::tempPath() + "/merulin-print-XXXXXX.pdf");
  if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
    lastError_ = QString::fromUtf8("Die Druckseiten ließen sich nicht zwischenspeichern (%1).").arg(file.errorString());
    return false;
  }
  QPdfDocument document;
  if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1) {
    lastError_ = QString::fromUtf8("Die Druckseiten ließen sich nicht lesen.");
    return false;
  }
  // Each page fills the paper: the PDF's pages are the paper with its
  // margins. Drawn as pictures of at most 300 dpi.
  printer.setFullPage(true);
  QPainter painter;
  const QString refused =
      QString::fromUtf8("der Drucker hat den Druckauftrag nicht angenommen (ist er eingerichtet und erreichbar?)");
  if (!painter.begin(&printer)) {
    // Into a file: what keeps the file from being written, where known.
    const std::string obstacle =
        printer.outputFileName().isEmpty() ? std::string() : report::WriteObstacle(printer.outputFileName().toStdString());
    lastError_ = obstacle.empty() ? refused : QString::fromStdString(obstacle);
    return false;
  }
  const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
  const double scale = std::min(1.0, 300.0 / std::max(1, printer.resolution()));
  for (int page = 0; page < document.pageCount(); ++page) {
    if (page > 0) printer.newPage();
    // The page's picture is transparent where the page draws nothing (its
    // margins): laid on white paper first, so that a printer or a PDF file
    // gets no mask whose edge shows as a frame round the text.
    const QImage drawn = document.render(page, QSize(int(paper.width() * scale), int(paper.height() * scale)));
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, drawn);
    painter.drawImage(QRect(QPoint(0, 0), paper.size()), image);
  }
  if (painter.end()) return true;
  lastError_ = refused;
  return false;
}

bool CVokFormReportDlg::SaveAsPdf(const QString& path) {
  lastError_.clear();
  if (!ReadyToHandOut(QString::fromUtf8("Als PDF speichern"), false)) return false;
  Page page(*this);
  return report::WritePdf(page, path, PreparePrinting(), {}, lastError_);
}

QByteArray CVokFormReportDlg::EnginePdf(const QPageLayout& layout, const QPageRanges& ranges, QString& error) {
  // The engine's answer may come after the wait has been given up: it
  // finds the state, not this frame.
  struct State {
    QByteArray pdf;
    bool done = false;
    QPointer<QEventLoop> loop;
  };
  auto state = std::make_shared<State>();
  QEventLoop loop;
  state->loop = &loop;
  browser_->page()->printToPdf(
      [state](const QByteArray& pdf) {
        state->pdf = pdf;
        state->done = true;
        if (state->loop) state->loop->quit();
      },
      layout, ranges);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (!state->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  state->loop = nullptr;
  if (!state->done) {
    error = QString::fromUtf8("Das PDF war nach 60 Sekunden noch nicht fertig.");
    return {};
  }
  if (state->pdf.isEmpty()) {
    error = QString::fromUtf8("Die Seite ließ sich nicht als PDF ausgeben.");
    return {};
  }
  return state->pdf;
}

void CVokFormReportDlg::OnFileExport() {
  if (!ReadyToHandOut(QString::fromUtf8("Export"), true)) return;
  Page page(*this);
  report::ExportReport(page);
}

bool CVokFormReportDlg::ReadyToHandOut(const QString& command, bool tell) {
  if (busy_) return false;
  lastError_.clear();
  const bool shown = !loadedReport_.isEmpty();
  // A value still being typed (the focus still in its field, the command
  // given by shortcut or toolbar) is taken first; one refused was told,
  // and nothing goes out.
  for (CPatternEdit* e : {area_, energyCost_, growth_, invest_, sowieso_, rate_})
    if (!TakeEdit(e)) return false;
  FollowActiveElement();
  // With automatic loading a report waiting to be made anew (the pause
  // after typing) or no longer the current choice's is made now.
  if (!loadedReport_.isEmpty() && !busy_ && Autoload() && isVisible() && !host_.GetCurCfg().empty() &&
      (remake_->isActive() || !(CurrentChoice() == loadedFor_))) {
    remake_->stop();
    SetCurrentReport(Key(reports_));
    if (busyHook_) busyHook_();
  }
  QString why;
  if (!AwaitReport() || unready_) {
    why = kNotReady;
  } else if (loadedReport_.isEmpty() && !shown) {
    why = QString::fromUtf8("Es ist kein aktueller Bericht erstellt: Eingaben des Berichts wurden geändert oder es "
                            "wurde noch keiner erstellt.");
  } else if (loadedReport_.isEmpty() || !IsReportLoaded()) {
    why = QString::fromUtf8("Der Bericht auf der Seite ist nicht mehr aktuell: Eingaben des Berichts wurden geändert, "
                            "seit er erstellt wurde.");
  } else {
    return true;
  }
  lastError_ = why;
  Log(4, "CVokFormReportDlg - " + command.toStdString() + " not done: " + why.toStdString());
  if (tell)
    hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                      QString::fromUtf8("„%1“ wurde nicht ausgeführt, es wurde nichts ausgegeben.\n\n%2\n\nErstellen "
                                        "Sie den Bericht mit „Aktualisieren“ und wählen Sie dann wieder „%1“.")
                          .arg(command, why)
                          .toStdString(),
                      QMessageBox::Information);
  return false;
}

bool CVokFormReportDlg::AwaitReport() {
  if (!pending_) return !unready_;
  // The wait cursor and the note while the report is made. The note's
  // own event processing may see the report made (EndMaking): then there
  // is nothing to wait for and the note goes again.
  if (!making_) {
    auto busy = std::make_unique<Busy>(*this, QString::fromUtf8("Bericht wird erstellt …"), Busy::Work::Making);
    if (!pending_) return !unready_;
    making_ = std::move(busy);
  }
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(50);
  connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
    if (!pending_) loop.quit();
  });
  poll.start();
  // The making gives up at its limit (AwaitMade); a load that never ends
  // is waited for a little longer.
  const qint64 left = std::max<qint64>(0, makingLimit_ - makingSince_.elapsed());
  QTimer::singleShot(std::chrono::milliseconds(left + 5000), &loop, &QEventLoop::quit);
  const bool was = std::exchange(awaiting_, true);
  if (pending_) loop.exec(QEventLoop::ExcludeUserInputEvents);
  awaiting_ = was;
  return !pending_ && !unready_;
}
