#include "reports/CVokFormReportDlg.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QPageLayout>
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
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "com/Variant.h"
#include "corelet/CFileUtility.h"
#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "layers/DialogSupport.h"
#include "reports/CPlantFactorsDlg.h"
#include "reports/CReportTarget.h"
#include "reports/CScriptGlobals.h"
#include "reports/DispatchCall.h"
#include "reports/ExportHtml.h"
#include "reports/PdfFinish.h"
#include "reports/PlantFactors.h"
#include "reports/ReportValues.h"
#include "reports/ScriptText.h"
#include "reports/WordProcessorDriver.h"

using guikit::AppFileFolder;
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

// The document walk of the export, in the page: title, orientation,
// stylesheet links and style rules, IGNORETAG elements unwrapped after
// their children, picture sources as absolute addresses; the body's HTML
// afterwards. Before that, the body for the word processor: the page laid
// out at the printed text width (%1 and %2 px, portrait and landscape, at
// the page's 96 dpi), each table given the widths the page's layout gives
// it and its columns, each cell its alignment, shading, rules, padding and
// wrapping, each paragraph and classed span its colour, weight, size (and
// a paragraph its spacing) as the page's rules give them, as attributes the
// word processor reads. The word processor's own layout of a table without
// widths breaks words and figures inside; each column is given at least
// the width of its widest piece that must stay whole, measured in the page.
// Its HTML import keeps a cell's padding only beside a rule, a
// superscript only without class or style, and a Word file joins two
// tables with nothing between them: the body is dressed for that.
const char* const kWalkScript = R"(
(function (portraitWidth, landscapeWidth) {
  var r = {title: '', landscape: false, stylesheets: [], styles: '', body: '', wordBody: ''};
  var t = document.querySelector('title');
  if (t) r.title = t.textContent;
  document.querySelectorAll('meta').forEach(function (m) {
    if ((m.getAttribute('name') || '').toLowerCase() === 'orientation')
      r.landscape = (m.getAttribute('content') || '').toLowerCase() === 'landscape';
  });
  document.querySelectorAll('style').forEach(function (s) {
    if (s.id !== 'hm-print-rule') r.styles += s.textContent + '\n';
  });
  function colour(c) {
    var m = /rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)/.exec(c || '');
    if (!m || (m[4] !== undefined && Number(m[4]) === 0)) return '';
    return '#' + [m[1], m[2], m[3]].map(function (v) { return ('0' + Number(v).toString(16)).slice(-2); }).join('');
  }
  function px(v) { return Math.round(parseFloat(v) || 0); }
  // The widest piece of a cell's text that must stay on one line, in px
  // as the page sets it (its own fonts, a bold or raised part too), with
  // the cell's padding and rules: the whole text where the cell keeps one
  // line, else its widest word, a word ending at a hyphen or a blank (a
  // no-break space joins).
  function WidestPiece(cell, keep) {
    var cs = getComputedStyle(cell);
    var frame = ['Left', 'Right'].reduce(function (a, side) {
      return a + (parseFloat(cs['padding' + side]) || 0) + (parseFloat(cs['border' + side + 'Width']) || 0);
    }, 0);
    var range = document.createRange();
    var widest = 0;
    if (keep) {
      range.selectNodeContents(cell);
      widest = range.getBoundingClientRect().width;
    } else {
      var walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var piece = /[^ \t\r\n-]+-?|-/g, m;
        while ((m = piece.exec(node.data)) !== null) {
          range.setStart(node, m.index);
          range.setEnd(node, m.index + m[0].length);
          widest = Math.max(widest, range.getBoundingClientRect().width);
        }
      }
    }
    return widest + frame;
  }
  function dress(live, copy) {
    var cs = getComputedStyle(live);
    if (live.tagName === 'TABLE') {
      copy.setAttribute('width', String(Math.min(Math.ceil(live.getBoundingClientRect().width) + 2, textWidth)));
      copy.setAttribute('cellspacing', '0');
      copy.setAttribute('cellpadding', '0');
      copy.setAttribute('border', '0');
      // The columns' widths from the row with the most cells none of
      // which spans columns. The word processor sets each cell as the page
      // does (same font and size, same padding) but breaks a word that does
      // not fit its column inside the word, and lines at blanks even where
      // the page keeps a cell on one line. So no column is narrower than
      // the widest piece of its cells that must stay whole: a word of a
      // wrapping cell (a hyphen may end a line), the whole text of one the
      // page keeps on one line, each with the cell's padding and rules and
      // a little room for rounding. Where the text width allows, a column
      // gets the width the page gives it; else the wrapping columns give.
      var chosen = null;
      Array.prototype.forEach.call(live.rows, function (row) {
        var cells = Array.prototype.slice.call(row.cells);
        if (cells.some(function (c) { return c.colSpan > 1; })) return;
        if (!chosen || cells.length > chosen.length) chosen = cells;
      });
      if (chosen) {
        var laid = chosen.map(function (c) { return c.getBoundingClientRect().width; });
        var need = chosen.map(function () { return 0; });
        var wrap = chosen.map(function () { return false; });
        Array.prototype.forEach.call(live.rows, function (row) {
          if (row.cells.length !== chosen.length) return;
          Array.prototype.forEach.call(row.cells, function (c, i) {
            var keep = getComputedStyle(c).whiteSpace === 'nowrap';
            if (!keep) wrap[i] = true;
            // The rules the word processor's cells get beside their
            // padding (below), and room for its rounding.
            need[i] = Math.max(need[i], Math.ceil(WidestPiece(c, keep) + 2) + 3);
          });
        });
        var total = function (list) { return list.reduce(function (a, w) { return a + w; }, 0); };
        var want = laid.map(function (w, i) { return Math.max(need[i], Math.ceil(w) + (wrap[i] ? 2 : 4)); });
        var widths = want;
        if (total(want) > textWidth) {
          var room = textWidth - total(need), more = total(want) - total(need);
          if (room >= 0) {
            widths = need.map(function (n, i) { return n + Math.floor((want[i] - n) * room / more); });
          } else {
            // Not even the pieces fit: every column gives alike.
            var all = total(need);
            widths = need.map(function (n) { return Math.floor(n * textWidth / all); });
          }
        }
        copy.setAttribute('width', String(total(widths)));
        var group = document.createElement('colgroup');
        widths.forEach(function (w) {
          var col = document.createElement('col');
          col.setAttribute('width', String(w));
          group.appendChild(col);
        });
        copy.insertBefore(group, copy.firstChild);
      }
      return;
    }
    if (live.tagName === 'P' || live.tagName === 'SPAN') {
      // Text takes its colour, weight and size from the page's rules, a
      // paragraph its spacing: the word processor reads neither a rule
      // of two classes nor the page's paragraph spacing.
      var look = 'color: ' + (colour(cs.color) || '#000000') + '; font-weight: ' + cs.fontWeight +
                 '; font-size: ' + cs.fontSize;
      if (live.tagName === 'P') look += '; margin-top: ' + px(cs.marginTop) + 'px; margin-bottom: ' + px(cs.marginBottom) + 'px';
      copy.setAttribute('style', look);
      return;
    }
    var align = cs.textAlign === 'end' || cs.textAlign === 'right' ? 'right' :
                cs.textAlign === 'center' ? 'center' : 'left';
    copy.setAttribute('align', align);
    copy.setAttribute('valign', cs.verticalAlign === 'middle' || cs.verticalAlign === 'bottom' ? cs.verticalAlign : 'top');
    var shade = colour(cs.backgroundColor);
    if (shade) copy.setAttribute('bgcolor', shade);
    if (cs.whiteSpace === 'nowrap') copy.setAttribute('nowrap', '');
    var style = 'padding: ' + [cs.paddingTop, cs.paddingRight, cs.paddingBottom, cs.paddingLeft].map(px).join('px ') +
                'px; font-size: ' + cs.fontSize + '; font-weight: ' + cs.fontWeight;
    // The word processor keeps a cell's padding only on a side with a
    // rule: a side that has padding and no rule gets a rule in the cell's
    // own colour, which does not show.
    ['Top', 'Right', 'Bottom', 'Left'].forEach(function (side) {
      var width = parseFloat(cs['border' + side + 'Width']) || 0;
      if (width > 0 && cs['border' + side + 'Style'] !== 'none')
        style += '; border-' + side.toLowerCase() + ': ' + Math.max(1, px(width)) + 'px solid ' +
                 (colour(cs['border' + side + 'Color']) || '#000000');
      else if ((side === 'Left' || side === 'Right') && px(cs['padding' + side]) > 0)
        style += '; border-' + side.toLowerCase() + ': 1px solid ' + (shade || '#ffffff');
    });
    copy.setAttribute('style', style);
  }
  var body = document.body;
  var textWidth = r.landscape ? landscapeWidth : portraitWidth;
  if (body) {
    var kept = body.getAttribute('style');
    body.style.width = (r.landscape ? landscapeWidth : portraitWidth) + 'px';
    body.style.margin = '0';
    body.style.padding = '0';
    var word = body.cloneNode(true);
    var parts = 'table, th, td, p, span[class]';
    var live = body.querySelectorAll(parts), copies = word.querySelectorAll(parts);
    for (var i = 0; i < live.length && i < copies.length; ++i) dress(live[i], copies[i]);
    // A footnote mark is raised by its tag alone: a class or style on it
    // makes the word processor set it as plain text of its figure's run.
    word.querySelectorAll('sup, sub').forEach(function (e) {
      e.removeAttribute('class');
      e.removeAttribute('style');
    });
    // Two tables with nothing between them become one in a Word file (the
    // second one's columns forced on the first): a low paragraph parts
    // them.
    word.querySelectorAll('table').forEach(function (table) {
      var after = table;
      while (!after.nextElementSibling && after.parentElement && after.parentElement.tagName === 'DIV')
        after = after.parentElement;
      var next = after.nextElementSibling;
      while (next && next.tagName === 'DIV' && next.firstElementChild) next = next.firstElementChild;
      if (!next || next.tagName !== 'TABLE') return;
      var gap = document.createElement('p');
      gap.setAttribute('style', 'margin: 0; font-size: 2pt; line-height: 2pt');
      gap.innerHTML = '&nbsp;';
      table.parentNode.insertBefore(gap, table.nextSibling);
    });
    if (kept === null) body.removeAttribute('style'); else body.setAttribute('style', kept);
    word.removeAttribute('style');
    r.wordBody = word;
  }
  function prepare(e) {
    var unwrap = (e.getAttribute('IGNORETAG') || '').toLowerCase() === 'true';
    if (e.tagName === 'LINK' && (e.getAttribute('rel') || '').toLowerCase() === 'stylesheet')
      r.stylesheets.push(e.getAttribute('href') || '');
    else if (e.tagName === 'IMG')
      e.setAttribute('src', e.src);
    Array.prototype.slice.call(e.children).forEach(prepare);
    if (unwrap) e.outerHTML = e.innerHTML;
  }
  document.querySelectorAll('link').forEach(function (l) {
    if ((l.getAttribute('rel') || '').toLowerCase() === 'stylesheet' && !document.body.contains(l))
      r.stylesheets.push(l.getAttribute('href') || '');
  });
  if (body) {
    var word = r.wordBody;
    // Its IGNORETAG elements unwrapped and its pictures' addresses made
    // absolute as the page's own; its links are the page's.
    var links = r.stylesheets.length;
    var holder = document.createElement('div');
    holder.appendChild(word);
    prepare(word);
    r.stylesheets.length = links;
    r.wordBody = holder.innerHTML;
    prepare(body);
    r.body = body.outerHTML;
  }
  return JSON.stringify(r);
})(%1, %2)
)";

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

  // Initialisation: the seven energy sources (row 0), usages, reports.
  for (const plant::EnergySource& s : plant::EnergySources())
    sources_->AddItem(QString::fromUtf8(s.text), QString::fromLatin1(s.key));
  sources_->setCurrentIndex(0);
  FillUsageList();
  FillReportList();

  connect(sources_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListenergysource();
  });
  connect(systems_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListsystemtype();
  });
  connect(usages_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListelementusage();
  });
  connect(reports_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListreport();
  });
  connect(area_, &QLineEdit::textChanged, this, [this] {
    if (!filling_) OnChangeElementarea();
  });
  for (CPatternEdit* e : {rate_, invest_, energyCost_, growth_, sowieso_})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (!filling_) OnChangeInvest();
    });
  connect(factors, &QPushButton::clicked, this, [this] { OnButtonFactor(); });
  connect(refresh, &QPushButton::clicked, this, [this] { OnButtonRefresh(); });
  connect(browser_, &QWebEngineView::loadFinished, this, [this](bool ok) { OnDocumentComplete(ok); });
}

CVokFormReportDlg::~CVokFormReportDlg() { making_.reset(); }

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
}

void CVokFormReportDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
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
  {
    const bool was = std::exchange(filling_, true);
    IDispatch* element = host_.GetElementActive();
    if (element) {
      try {
        com::Variant area = disp::Get(element, "DefaultArea");
        com::Variant real;
        elementArea_ = SUCCEEDED(real.ChangeType(VT_R8, &area)) ? real.dblVal : 0.0;
        area_->SetDouble(elementArea_);
        const QString type = QString::fromStdString(disp::Text(disp::Get(element, "ConfigType")));
        const QString key = report::UsageOfConfigType(host_.GetSimCountry(), type);
        usageFactor_ = report::UsageFactor(key, usageFactor_);
        usages_->SelectKey(key);
      } catch (const std::exception&) {
        Log(3, "CVokFormReportDlg::OnShowWindow - unexpected error");
      }
      element->Release();
    } else {
      area_->SetDouble(0.0);
    }
    filling_ = was;
  }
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
  if (AppProfile().GetDword("UserSettings", "AutoloadReport", 0) != 0 && Key(reports_) != loadedReport_)
    OnButtonRefresh();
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
    host_.SaveCurSystem(system, showing_ ? ReportHost::Store::Show : ReportHost::Store::Change);
    OnChangeInvest();
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnSelchangeListsystemtype");
  }
}

void CVokFormReportDlg::OnChangeInvest() {
  try {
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
    host_.SaveCurInvest(invest, showing_ ? ReportHost::Store::Show : ReportHost::Store::Change);
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnChangeInvest");
  }
}

void CVokFormReportDlg::OnChangeElementarea() {
  // Only the user's typing reaches here (not the page's own filling): the
  // document stores a different area and marks the catalogue changed.
  elementArea_ = area_->GetDouble();
  host_.SaveElementArea(elementArea_);
}

void CVokFormReportDlg::OnSelchangeListelementusage() { usageFactor_ = report::UsageFactor(Key(usages_), usageFactor_); }

void CVokFormReportDlg::OnSelchangeListreport() {
  if (AppProfile().GetDword("UserSettings", "AutoloadReport", 0) != 0 && Key(reports_) != loadedReport_)
    OnButtonRefresh();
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

void CVokFormReportDlg::EndMaking() { making_.reset(); }

void CVokFormReportDlg::AwaitMade() {
  if (!making_) return;
  QPointer<CVokFormReportDlg> self(this);
  browser_->page()->runJavaScript(
      "document.body ? document.body.getAttribute('data-ready') : null", [self](const QVariant& ready) {
        if (!self || !self->making_) return;
        // A template that never says so is made when its requests for
        // the program's values have ended; the page gives up after two
        // minutes.
        if (ready.toString() == "1" || (ready.isNull() && self->quiet_.elapsed() > 1000) ||
            self->quiet_.elapsed() > 120000) {
          self->EndMaking();
          return;
        }
        QTimer::singleShot(100, self.data(), [self] {
          if (self) self->AwaitMade();
        });
      });
}

void CVokFormReportDlg::SetCurrentReport(const QString& path) {
  loadedReport_ = path;
  // Published before the document is made: the script injected at its
  // creation turns them into globals.
  try {
    PublishGlobals();
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::SetCurrentReport - unexpeced error");
  }
  browser_->load(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
}

void CVokFormReportDlg::OnDocumentComplete(bool ok) {
  Log(6, "CVokFormReportDlg::OnDocumentCompleteBrowserctrl");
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
  // The page answers after this handler: the rest runs then.
  QPointer<CVokFormReportDlg> self(this);
  caller_.FunctionExists("fktGenerateReport", [self](bool exists) {
    if (!self) return;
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
    if (!exists) {
      self->EndMaking();
    } else {
      self->quiet_.start();
      self->AwaitMade();
    }
    if (self->filled_) self->filled_();
  });
}

void CVokFormReportDlg::PublishGlobals() {
  globals_->Clear();
  const std::pair<const char*, IDispatch*> objects[] = {
      {"ChartGenerator", host_.GetChartGenerator()}, {"ConfigManager", host_.GetConfigManager()},
      {"oProject", host_.GetProject()},              {"oBuilding", host_.GetBuilding()},
      {"oElementActive", host_.GetElementActive()},  {"oElementVariant", host_.GetElementVariant()}};
  for (const auto& [name, object] : objects) {
    if (!object) continue;
    globals_->SetGlobalObject(name, object);
    object->Release();
  }
  // The program's own values for the report (the element's calculation
  // and diagrams), which the model's objects do not hold.
  auto* target = new CReportTarget(host_);
  target->SetAnsweredHook([this] { quiet_.start(); });
  globals_->PublishObject("mainApp", target);
}

void CVokFormReportDlg::SetValueGlobals() {
  const hmqt::Profile profile = AppProfile();
  ReportHost::System system;
  ReportHost::Invest invest;
  host_.GetCurSystem(system);
  host_.GetCurInvest(invest);
  // The customer: the project team's first member.
  QString customer[4];  // name, street, postal code, city
  bool haveCustomer = false;
  if (IDispatch* project = host_.GetProject()) {
    try {
      const auto members = disp::GetObject(disp::GetObject(project, "ProjectTeam").get(), "TeamMembers");
      if (disp::Int(disp::Get(members.get(), "Count")) > 0) {
        const auto member = disp::GetObject(members.get(), "GetAt", {LONG(0)});
        customer[0] = QString::fromStdString(disp::Text(disp::Get(member.get(), "Name")));
        const auto attributes = disp::GetObject(member.get(), "AdditionalAttributes");
        const char* names[] = {"STREET", "POSTALCODE", "CITY"};
        for (int i = 0; i < 3; ++i)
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
  if (!haveCustomer)
    for (QString& c : customer) c = "<<nicht gesetzt>>";
  const std::array<int, 10> climate = report::ClimateValues(host_.GetDiffusionSettings());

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
    else if (name == "dFx") caller_.SetDoubleVariable(name, usageFactor_, v.decimals);
    else if (name == "dDefaultArea") caller_.SetDoubleVariable(name, elementArea_, v.decimals);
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
  if (!IsReportLoaded() || busy_) return;
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // The printer's paper in the report's orientation with the report's
  // margins, which the print dialog offers for change.
  const QPageLayout layout = PreparePrinting();
  printer->setPageOrientation(layout.orientation());
  printer->setPageMargins(layout.margins(), layout.units());
  if (!hmqt::RunPrintDialog(this, *printer)) return;
  // Printed to a PDF file, the page writes the file itself: the web
  // view's printing hands a printer every page as one picture, its text
  // lost and the file many megabytes large.
  if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
    const QString printed = QString::fromUtf8("Der Bericht wurde nicht in die Datei gedruckt.");
    if (const std::string obstacle = report::WriteObstacle(printer->outputFileName().toStdString());
        !obstacle.empty()) {
      ReportFailure(printed, printer->outputFileName(), QString::fromStdString(obstacle));
      return;
    }
    Busy busy(*this, QString::fromUtf8("Bericht wird gedruckt …"));
    if (!WritePdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges()))
      ReportFailure(printed, printer->outputFileName(), lastError_);
    return;
  }
  Busy busy(*this, QString::fromUtf8("Bericht wird gedruckt …"));
  if (!PrintPages(*printer))
    ReportFailure(QString::fromUtf8("Der Bericht wurde nicht gedruckt."), printer->printerName(), lastError_);
}

void CVokFormReportDlg::OnFilePreview() {
  if (!IsReportLoaded()) return;
  // The printer as "Drucken" sets it up; the preview shows the pages
  // printed on it.
  QPrinter printer(QPrinter::HighResolution);
  const QPageLayout layout = PreparePrinting();
  printer.setPageOrientation(layout.orientation());
  printer.setPageMargins(layout.margins(), layout.units());
  QPrintPreviewDialog preview(&printer, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    if (!PrintPages(*p)) Log(3, "CVokFormReportDlg::OnFilePreview - " + lastError_.toStdString());
  });
  hmqt::ExecDialog(preview);
}

bool CVokFormReportDlg::PrintPages(QPrinter& printer) {
  lastError_.clear();
  QByteArray pdf;
  if (!FinishedPdf(printer.pageLayout(), printer.pageRanges(), pdf)) return false;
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
  if (!painter.begin(&printer)) {
    lastError_ = QString::fromUtf8("Der Drucker nimmt keinen Auftrag an.");
    return false;
  }
  const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
  const double scale = std::min(1.0, 300.0 / std::max(1, printer.resolution()));
  for (int page = 0; page < document.pageCount(); ++page) {
    if (page > 0) printer.newPage();
    const QImage image = document.render(page, QSize(int(paper.width() * scale), int(paper.height() * scale)));
    painter.drawImage(QRect(QPoint(0, 0), paper.size()), image);
  }
  return painter.end();
}

bool CVokFormReportDlg::SaveAsPdf(const QString& path) {
  lastError_.clear();
  if (!IsReportLoaded()) return false;
  return WritePdf(path, PreparePrinting(), {});
}

bool CVokFormReportDlg::WritePdf(const QString& path, const QPageLayout& layout, const QPageRanges& ranges) {
  lastError_.clear();
  QByteArray pdf;
  if (!FinishedPdf(layout, ranges, pdf)) return false;
  // Written as every other file of the program: through a temporary file,
  // with the permissions the user's umask gives.
  if (!zel::CFileUtility::saveFile(path.toStdString(), std::string_view(pdf.constData(), std::size_t(pdf.size())))) {
    lastError_ = QString::fromStdString(report::WriteFailure(path.toStdString()));
    return false;
  }
  return true;
}

bool CVokFormReportDlg::FinishedPdf(const QPageLayout& layout, const QPageRanges& ranges, QByteArray& pdf) {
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
    lastError_ = QString::fromUtf8("Das PDF war nach 60 Sekunden noch nicht fertig.");
    return false;
  }
  if (state->pdf.isEmpty()) {
    lastError_ = QString::fromUtf8("Die Seite ließ sich nicht als PDF ausgeben.");
    return false;
  }
  // Each page numbered, the document titled with the report and the
  // element.
  report::PdfFinish finish;
  const std::string code = host_.GetCurCfg();
  finish.title = browser_->page()->title() + (code.empty() ? QString() : " " + QString::fromStdString(code));
  finish.creator = LoadString(57344) + " " + QString::fromStdString(host_.GetAppVersion());
  QString why;
  pdf = report::FinishPdf(state->pdf, finish, why);
  if (pdf.isEmpty()) {
    Log(3, "CVokFormReportDlg::WritePdf - " + why.toStdString());
    pdf = state->pdf;
  }
  return true;
}

void CVokFormReportDlg::OnFileExport() {
  if (!IsReportLoaded() || busy_) return;
  try {
    Log(6, "CExportWord::ExportReport - starting export");
    // The text widths of the printed pages at the page's 96 dpi.
    const QVariant walked = CScriptCaller::Evaluate(
        browser_->page(), QString::fromLatin1(kWalkScript)
                              .arg(std::floor(report::ExportTextWidthCm(false) / 2.54 * 96))
                              .arg(std::floor(report::ExportTextWidthCm(true) / 2.54 * 96)));
    const QJsonObject found = QJsonDocument::fromJson(walked.toString().toUtf8()).object();
    report::ExportDocument doc;
    doc.title = found.value("title").toString();
    doc.landscape = found.value("landscape").toBool();
    for (const QJsonValue& s : found.value("stylesheets").toArray()) doc.stylesheets << s.toString();
    doc.styles = found.value("styles").toString();
    doc.body = found.value("body").toString();
    doc.wordBody = found.value("wordBody").toString();
    const std::string temp = host_.GetTempPath();
    const std::string templates = host_.GetProgramFolder() + "system/template";
    report::TakeInStylesheets(doc, loadedReport_, templates);
    auto drivers = report::AvailableDrivers();
    // The word processors' formats, the page's own PDF, the HTML file.
    std::vector<std::string> formats;
    for (const auto& d : drivers)
      for (const std::string& ext : d->Extensions()) {
        if (ext == ".htm") formats.push_back(".pdf");
        formats.push_back(ext);
      }
    std::string filter;
    for (const std::string& ext : formats)
      filter += (filter.empty() ? "" : ";;") + report::ExportFormatName(ext) + " (*" + ext + ")";
    hmqt::FileChoice choice;
    choice.mode = hmqt::FileChoice::Mode::Save;
    choice.caption = "Bericht exportieren";
    const std::string title = doc.title.isEmpty() ? std::string("Bericht") : doc.title.toStdString();
    const hmqt::FileFolder reports = AppFileFolder("Reports");
    const std::string folder = reports.Start();
    choice.folder = folder;
    choice.name = report::FreeExportName(folder, title, formats.front());
    choice.filter = filter;
    const auto target = hmqt::ChooseFile(this, choice, reports);
    if (!target) return;
    const QString targetName = QString::fromStdString(*target);
    const std::string ext = QString::fromStdString(std::filesystem::path(*target).extension().string()).toLower().toStdString();
    const QString notWritten = QString::fromUtf8("Der Bericht wurde nicht exportiert.");
    // A folder that takes no file is told before the work.
    if (const std::string obstacle = report::WriteObstacle(*target); !obstacle.empty()) {
      ReportFailure(notWritten, targetName, QString::fromStdString(obstacle));
      return;
    }
    Busy busy(*this, QString::fromUtf8("Bericht wird exportiert: %1 …").arg(targetName));
    if (ext == ".pdf") {
      if (!WritePdf(targetName, PreparePrinting(), {})) ReportFailure(notWritten, targetName, lastError_);
      return;
    }
    report::IWordProcessorDriver* driver = nullptr;
    for (const auto& d : drivers)
      for (const std::string& e : d->Extensions())
        if (!driver && e == ext) driver = d.get();
    if (!driver) {
      ReportFailure(notWritten, targetName,
                    QString::fromUtf8("Das Format „%1“ kann nicht geschrieben werden.").arg(QString::fromStdString(ext)));
      return;
    }
    std::error_code ec;
    if (!temp.empty()) std::filesystem::create_directories(temp, ec);
    const std::string file = report::CreateExportFile(temp);
    if (file.empty()) {
      Log(3, "CExportWord::ExportReport - directory dont exist: " + temp);
      ReportFailure(notWritten, targetName,
                    QString::fromUtf8("Im temporären Ordner %1 ließ sich keine Datei anlegen.").arg(QString::fromStdString(temp)));
      return;
    }
    // The HTML file the user gets, or the one the word processor reads.
    const bool html = ext == ".htm";
    const QString source = html ? report::BuildExportHtml(doc, loadedReport_)
                                : report::BuildWordProcessorHtml(doc, loadedReport_);
    std::vector<std::string> leftOut;
    const std::string content =
        report::EmbedPictures(source.toStdString(), {templates, temp}, report::ExportTextWidthCm(doc.landscape), &leftOut);
    if (!zel::CFileUtility::saveFile(file, content)) {
      Log(3, "CExportWord::ExportReport - can't write " + file);
      ReportFailure(notWritten, targetName,
                    QString::fromStdString("die vorbereitete Datei " + file + ": " + report::WriteFailure(file)));
      zel::CFileUtility::deleteFile(file);
      return;
    }
    const bool converted = driver->Convert(file, *target);
    zel::CFileUtility::deleteFile(file);
    if (!converted) {
      Log(3, "CExportWord::ExportReport - export failed: " + *target);
      ReportFailure(notWritten, targetName, QString::fromStdString(driver->LastError()));
      return;
    }
    if (!leftOut.empty()) {
      QStringList pictures;
      for (const std::string& p : leftOut) pictures << QString::fromStdString(p);
      ReportFailure(QString::fromUtf8("Der Bericht wurde ohne %1 exportiert.")
                        .arg(leftOut.size() == 1 ? QString::fromUtf8("ein Bild") : QString::fromUtf8("%1 Bilder").arg(leftOut.size())),
                    targetName, QString::fromUtf8("nicht lesbar oder außerhalb der Ordner des Programms: ") + pictures.join(", "));
    }
  } catch (const std::exception&) {
    Log(3, "CVokFormReportDlg::OnFileExport - unexpeced error");
  }
}
