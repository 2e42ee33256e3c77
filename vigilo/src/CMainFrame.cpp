#include "CMainFrame.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QStatusTipEvent>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <poll.h>

#include <chrono>
#include <cmath>

#include "CBufferSizeDialog.h"
#include "CVigiloView.h"
#include "corelet/CDateTime.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"
#include "hmqt/FileFolders.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "hmqt/XStatusBar.h"
#include "vigilo/core/CCommandLine.h"
#include "vigilo/core/CVigiloDoc.h"

namespace vigilo {

const char* const CMainFrame::LevelNames[8] = {"EMERGENCY", "ALERT",  "CRITICAL", "ERROR",
                                               "WARNING",   "NOTICE", "INFO",     "DEBUG"};

namespace {

using hmqt::XStatusBar;

constexpr const char* kWindowSize = "WindowSize";
constexpr const char* kToolBar = "ToolBar";
// The tool bar's saved state (the sections below "ToolBar\").
constexpr const char* kBarState = "ToolBar\\Summary";
constexpr int kBarStateVersion = 1;

// Placement values: "VertPos" is the left edge and "HorizPos" the top edge,
// read and written in that sense; the height is spelt "Hight".
struct Placement {
  const char* name;
  int fallback;
};
constexpr Placement kLeft{"VertPos", 50};
constexpr Placement kTop{"HorizPos", 50};
constexpr Placement kWidth{"Width", 500};
constexpr Placement kHeight{"Hight", 410};

// The status-bar prompts of the monitor's own commands: the prompt, then
// after a line feed the tool tip.
struct Prompt {
  int id;
  const char* text;
};
constexpr Prompt kPrompts[] = {
    {ID_CLEAR, "Alle Nachrichten löschen\nNachrichten Löschen"},
    {ID_COPY_ALL, "Kopiere Alle Nachrichten in die Zwischenablage\nAlles Kopieren"},
    {ID_PRIORITY, "Ändert Nachrichtenfilter nach Wichtigkeitsstufe"},
    {ID_SHOW_DATE, "Blendet Datum aus oder ein"},
    {ID_SHOW_LEVEL, "Blendet Nachrichtenstufe ein oder aus"},
    {ID_SHOW_TIME, "Blendet Zeit aus oder ein"},
    {ID_REFRESH, "Synchronisiert Nachrichtenspeicher und Fenster\naktualisieren"},
    {ID_UTC, "Coordinated Universal Time "},
    {ID_NORMAL_TIME, "Local time ( Winterzeit )"},
    {ID_FILE_SAVE, "Speichert die Nachrichten\nSpeichern"},
    {ID_EDIT_COPY, "Kopiert die Auswahl in die Zwischenablage\nKopieren"},
    {ID_APP_ABOUT, "Zeigt Programminformationen an\nInfo"},
    {ID_APP_EXIT, "Beendet das Programm\nBeenden"},
};

// The prompt of a command, then after a line feed its tool tip; "" when it
// has none.
const char* PromptOf(int id) {
  for (const Prompt& p : kPrompts)
    if (p.id == id) return p.text;
  return "";
}

// The panes of the status bar: prompts, clock, receive indicator.
constexpr int kPromptPane = 0;
constexpr int kClockPane = 1;
constexpr int kIndicatorPane = 2;
// Longest time one wake-up of the socket keeps reading a stream of lines.
constexpr int kReadBurstMs = 50;
constexpr std::uint32_t kCentred =
    hmqt::XSB_TEXT | hmqt::XSB_DT_CENTER | hmqt::XSB_DT_VCENTER | hmqt::XSB_DT_SINGLELINE;

}  // namespace

std::string CMainFrame::OwnWindowName(const CCommandLine& line) {
  return std::string(CCommandLine::ProgramName) + " " + line.RegistryKey();
}

CMainFrame::CMainFrame(const CCommandLine& line, QWidget* parent)
    : QMainWindow(parent), profile_(line.ProfileBase()), monitorKey_(line.MonitorKey()) {
  setObjectName("VigiloMainFrame");
  // The window name is read below the program key the monitor log was
  // initialised with, where the senders read it too. Where none is set the
  // monitor stores its own there, so that a program that logs under the key
  // finds it from its next start on with nothing else to set.
  zel::CRegistryKey monitoring("Monitoring");
  monitoring.get("WindowName", windowName_);
  if (windowName_.empty()) {
    windowName_ = OwnWindowName(line);
    monitoring.set("WindowName", windowName_);
  }
  doc_ = std::make_unique<CVigiloDoc>(line.ProfileKey());

  setGeometry(int(profile_.GetDword(kWindowSize, kLeft.name, kLeft.fallback)),
              int(profile_.GetDword(kWindowSize, kTop.name, kTop.fallback)),
              int(profile_.GetDword(kWindowSize, kWidth.name, kWidth.fallback)),
              int(profile_.GetDword(kWindowSize, kHeight.name, kHeight.fallback)));
  utc_ = profile_.GetDword(kToolBar, "UTC", 0) != 0;
  normalTime_ = profile_.GetDword(kToolBar, "NormalTime", 1) != 0;

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new CVigiloView(*doc_, profile_, central);
  layout->addWidget(view_);
  statusBar_ = new XStatusBar(central);
  layout->addWidget(statusBar_);
  setCentralWidget(central);
  doc_->SetRefreshHandler([this] { view_->UpdateFromDocument(); });

  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  if (auto state = profile_.GetBinary(kBarState, "State"))
    restoreState(QByteArray(reinterpret_cast<const char*>(state->data()), int(state->size())), kBarStateVersion);

  setWindowTitle(QString::fromStdString(windowName_));
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
  timer_->start(TimerMs);
  StartReceiving();
}

CMainFrame::~CMainFrame() {
  // The view writes its font settings and must not outlive the document.
  delete view_;
  view_ = nullptr;
  doc_.reset();
}

QAction* CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, void (CMainFrame::*handler)()) {
  auto* action = new QAction(text, this);
  action->setData(id);
  const QStringList parts = QString::fromUtf8(PromptOf(id)).split('\n');
  action->setStatusTip(parts.value(0));
  if (parts.size() > 1) action->setToolTip(parts.value(1));
  if (menu) menu->addAction(action);
  if (handler) connect(action, &QAction::triggered, this, handler);
  actions_[id] = action;
  return action;
}

void CMainFrame::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&Datei");
  AddCommand(file, ID_FILE_SAVE, "S&peichern\tStrg+S", &CMainFrame::Save)->setShortcut(QKeySequence::Save);
  AddCommand(file, ID_FILE_SAVE_AS, "Speichern &unter...", &CMainFrame::SaveAs);
  file->addSeparator();
  AddCommand(file, ID_FILE_PRINT, "&Drucken...\tStrg+P", nullptr)->setShortcut(QKeySequence::Print);
  AddCommand(file, ID_FILE_PRINT_PREVIEW, "Seitenan&sicht", nullptr);
  AddCommand(nullptr, ID_FILE_PRINT_DIRECT, "Direkt drucken", nullptr);
  for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_DIRECT})
    connect(actions_[id], &QAction::triggered, this, [this, id] { Print(id); });
  file->addSeparator();
  AddCommand(file, ID_APP_EXIT, "&Beenden", nullptr);
  connect(actions_[ID_APP_EXIT], &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu("&Bearbeiten");
  AddCommand(edit, ID_CLEAR, "&Lösche Nachrichten\tStrg+L", nullptr);
  connect(actions_[ID_CLEAR], &QAction::triggered, this, [this] { doc_->Clear(); });
  QAction* copy = AddCommand(edit, ID_EDIT_COPY, "&Kopieren\tStrg+C", nullptr);
  copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
  connect(copy, &QAction::triggered, this, [this] { view_->copy(); });
  AddCommand(edit, ID_COPY_ALL, "&Alles Kopieren\tStrg+A", nullptr);
  connect(actions_[ID_COPY_ALL], &QAction::triggered, this, [this] { view_->CopyAll(); });

  QMenu* show = menuBar()->addMenu("&Ansicht");
  AddCommand(show, ID_VIEW_TOOLBAR, "&Symbolleiste", nullptr);
  AddCommand(show, ID_VIEW_STATUS_BAR, "S&tatusleiste", nullptr);
  AddCommand(show, ID_UTC, "&UTC", nullptr);
  AddCommand(show, ID_NORMAL_TIME, "&Normalzeit", nullptr);

  QMenu* extras = menuBar()->addMenu("Extras");
  AddCommand(extras, ID_FONT, "Font ...", nullptr);
  connect(actions_[ID_FONT], &QAction::triggered, this, [this] { view_->ChooseFont(); });
  AddCommand(extras, ID_NORMAL_FONT, "Normal Font", nullptr);
  connect(actions_[ID_NORMAL_FONT], &QAction::triggered, this,
          [this] { view_->ApplyFont(CVigiloView::NormalFont()); });
  AddCommand(extras, ID_BUFFER_SIZE, "Puffergröße", &CMainFrame::BufferSizeDialog);
  AddCommand(extras, ID_SHOW_DATE, "Zeige Datum", nullptr);
  AddCommand(extras, ID_SHOW_TIME, "Zeige Zeit", nullptr);
  AddCommand(extras, ID_SHOW_LEVEL, "Zeige Filter", nullptr);

  QMenu* help = menuBar()->addMenu("&?");
  AddCommand(help, ID_APP_ABOUT, "&Info über Vigilo...", &CMainFrame::About);

  // The toggling commands show their flag as the check mark.
  struct Toggle {
    int id;
    std::function<bool()> get;
    std::function<void(bool)> set;
  };
  const Toggle toggles[] = {
      {ID_UTC, [this] { return utc_; }, [this](bool on) { utc_ = on; }},
      {ID_NORMAL_TIME, [this] { return normalTime_; }, [this](bool on) { normalTime_ = on; }},
      {ID_SHOW_DATE, [this] { return doc_->ShowDate(); }, [this](bool on) { doc_->SetShowDate(on); }},
      {ID_SHOW_TIME, [this] { return doc_->ShowTime(); }, [this](bool on) { doc_->SetShowTime(on); }},
      {ID_SHOW_LEVEL, [this] { return doc_->ShowLevel(); }, [this](bool on) { doc_->SetShowLevel(on); }},
  };
  for (const Toggle& t : toggles) {
    QAction* action = actions_[t.id];
    action->setCheckable(true);
    action->setChecked(t.get());
    connect(action, &QAction::triggered, this, [action, t] {
      t.set(!t.get());
      action->setChecked(t.get());
    });
  }
}

void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar("Symbolleiste");
  toolBar_->setObjectName("ToolBar");
  toolBar_->setIconSize(QSize(16, 16));
  AddCommand(nullptr, ID_REFRESH, "Aktualisieren", nullptr);
  connect(actions_[ID_REFRESH], &QAction::triggered, this, [this] { doc_->Refresh(); });
  QStyle* s = style();
  const struct {
    int id;
    QStyle::StandardPixmap icon;
  } icons[] = {{ID_FILE_SAVE, QStyle::SP_DialogSaveButton},  {ID_CLEAR, QStyle::SP_TrashIcon},
               {ID_REFRESH, QStyle::SP_BrowserReload},        {ID_EDIT_COPY, QStyle::SP_FileIcon},
               {ID_COPY_ALL, QStyle::SP_FileDialogListView},  {ID_APP_ABOUT, QStyle::SP_MessageBoxQuestion},
               {ID_APP_EXIT, QStyle::SP_DialogCloseButton}};
  for (const auto& i : icons) actions_[i.id]->setIcon(s->standardIcon(i.icon));


  toolBar_->addAction(actions_[ID_FILE_SAVE]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[ID_CLEAR]);
  toolBar_->addAction(actions_[ID_REFRESH]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[ID_EDIT_COPY]);
  toolBar_->addAction(actions_[ID_COPY_ALL]);
  toolBar_->addSeparator();
  // "Filter:" only labels the priority list; its text is never read.
  filter_ = new QLineEdit("Filter:", toolBar_);
  filter_->setObjectName(QString::number(ID_FILTER));
  filter_->setAlignment(Qt::AlignRight);
  filter_->setFixedWidth(50);
  filter_->setFocusPolicy(Qt::NoFocus);
  filter_->setFrame(false);
  filter_->setReadOnly(true);
  toolBar_->addWidget(filter_);
  toolBar_->addSeparator();
  priority_ = new QComboBox(toolBar_);
  priority_->setObjectName(QString::number(ID_PRIORITY));
  priority_->setFixedWidth(140);
  priority_->setStatusTip(QString::fromUtf8(PromptOf(ID_PRIORITY)));
  for (const char* name : LevelNames) priority_->addItem(name);
  // A stored priority outside 0 to 7 shows INFO; the filter keeps it until
  // a level is picked.
  const int stored = doc_->WindowPriority();
  priority_->setCurrentIndex(stored >= 0 && stored <= 7 ? stored : 6);
  connect(priority_, &QComboBox::activated, this, [this](int index) {
    zel::CMonitor::getMonitor()->setWindowPriority(index);
    doc_->SetWindowPriority(index);
  });
  toolBar_->addWidget(priority_);
  toolBar_->addSeparator();
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[ID_APP_ABOUT]);
  toolBar_->addAction(actions_[ID_APP_EXIT]);

  QAction* toggleBar = actions_[ID_VIEW_TOOLBAR];
  toggleBar->setCheckable(true);
  toggleBar->setChecked(true);
  connect(toggleBar, &QAction::toggled, toolBar_, &QWidget::setVisible);
  connect(toolBar_, &QToolBar::visibilityChanged, toggleBar, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
  statusBar_->Create(this, {0, 1, 2}, hmqt::SBPS_STRETCH);
  // The face "system" names a fixed-size screen font elsewhere, which
  // ignores the requested size of 1 point; here it takes the size of the
  // application's font, so the clock stays readable.
  const int tenths = int(std::lround(QApplication::font().pointSizeF() * 10));
  hmqt::XPaneInfo& prompt = statusBar_->GetPaneInfo(kPromptPane);
  prompt.SetMode(hmqt::XSB_TEXT | hmqt::XSB_DT_VCENTER | hmqt::XSB_DT_SINGLELINE);

  statusBar_->SetPaneWidth(kClockPane, 65);
  hmqt::XPaneInfo& clock = statusBar_->GetPaneInfo(kClockPane);
  clock.SetMode(kCentred);
  clock.SetFont("system", tenths);
  clock.SetText("time", "time");

  statusBar_->SetPaneWidth(kIndicatorPane, 20);
  hmqt::XPaneInfo& rcv = statusBar_->GetPaneInfo(kIndicatorPane);
  rcv.SetMode(kCentred);
  rcv.SetFont("system", tenths);
  rcv.SetFgColor(0xFA0000, 0x00FA00);  // blue, then green
  rcv.SetBkColor(0x00FF00, 0xFF0000);  // on green, then on blue
  rcv.SetText("rcv", "rcv");
  SetIndicator(true);

  QAction* toggleBar = actions_[ID_VIEW_STATUS_BAR];
  toggleBar->setCheckable(true);
  toggleBar->setChecked(true);
  connect(toggleBar, &QAction::toggled, statusBar_, &QWidget::setVisible);
}

void CMainFrame::StartReceiving() {
  if (windowName_.empty()) {
    idlePrompt_ = "Kein Fenstername unter \"Monitoring\" gesetzt: es werden keine Meldungen empfangen.";
  } else {
    receiver_ = std::make_unique<zel::CMonitorReceiver>(windowName_);
    if (receiver_->isOpen()) {
      idlePrompt_ = "Bereit";
      notifier_ = new QSocketNotifier(receiver_->fd(), QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, &CMainFrame::ReadWaiting);
    } else {
      idlePrompt_ = "Ein anderer Monitor empfängt bereits die Meldungen von \"" + windowName_ +
                    "\": dieses Fenster empfängt keine.";
      receiver_.reset();
    }
  }
  ShowIdlePrompt();
}

bool CMainFrame::IsReceiving() const { return receiver_ && receiver_->isOpen(); }

void CMainFrame::ShowIdlePrompt() { statusBar_->SetPaneText(kPromptPane, idlePrompt_); }

void CMainFrame::ReadWaiting() {
  if (!receiver_) return;
  const auto each = [this](const char* data, std::size_t size) {
    doc_->AppendMessage(data, size);
    // Each line flips the indicator: a steady stream blinks it.
    SetIndicator(!receiveFlag_);
  };
  // The socket queues only a few lines, and a sender keeps the rest until
  // there is room. While lines keep coming, take them here rather than one
  // queue-full per turn of the event loop, for at most a short while so the
  // window stays responsive.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadBurstMs);
  while (receiver_->readDatagrams(each) > 0 && std::chrono::steady_clock::now() < until) {
    pollfd p{receiver_->fd(), POLLIN, 0};
    if (::poll(&p, 1, 1) <= 0) break;
  }
}

void CMainFrame::SetIndicator(bool on) {
  receiveFlag_ = on;
  statusBar_->SetPaneStyle(kIndicatorPane, on ? hmqt::SBPS_NORMAL : hmqt::SBPS_DISABLED);
}

void CMainFrame::OnTimer() {
  doc_->RefreshIfPending();
  if (receiveFlag_) {
    // The indicator goes dark on the ninth tick of lit time.
    if (ticks_++ > 7) {
      ticks_ = 0;
      SetIndicator(false);
    }
  }
  zel::CDateTime now;
  now.SetCurrentTime(utc_, normalTime_);
  if (!clockStarted_) {
    clockStarted_ = true;
    clockShown_ = now.GetDATE();
  } else if (std::fabs(now.GetDATE() - clockShown_) * 86400.0 > 0.5) {
    clockShown_ = now.GetDATE();
    const std::string text = now.Format_special("%H:%M:%S");
    statusBar_->GetPaneInfo(kClockPane).SetText(text, text);
    statusBar_->update();
  }
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (tip.isEmpty())
      ShowIdlePrompt();
    else
      statusBar_->SetPaneText(kPromptPane, tip.toStdString());
    return true;
  }
  return QMainWindow::event(event);
}

namespace {

// The save dialog, started in the folder of the last save; a name without
// an extension gets ".txt" (the chooser completes it by its filter).
std::optional<std::string> AskFileName(QWidget* parent, const hmqt::Profile& profile) {
  hmqt::FileChoice choice;
  choice.mode = hmqt::FileChoice::Mode::Save;
  choice.caption = "Speichern unter";
  choice.filter = "Text Dateien (*.txt);;Alle Dateien (*.*)";
  return hmqt::ChooseFile(parent, choice, hmqt::FileFolder(profile, "Folders", "Saved"));
}

}  // namespace

void CMainFrame::Save() { ReportSave(doc_->Save([this] { return AskFileName(this, profile_); })); }

void CMainFrame::SaveAs() { ReportSave(doc_->SaveAs([this] { return AskFileName(this, profile_); })); }

void CMainFrame::ReportSave(CVigiloDoc::SaveResult result) {
  // Right after the save, so the save helper's finding is this save's.
  if (result == CVigiloDoc::SaveResult::Failed)
    hmqt::ShowMessage(this, "Vigilo", hmqt::SaveFailureText("Das Protokoll", doc_->FailedFile()),
                      QMessageBox::Warning);
}

void CMainFrame::BufferSizeDialog() {
  CBufferSizeDialog dialog(doc_->BufferSize(), this);
  if (hmqt::ExecDialog(dialog) == QDialog::Accepted) doc_->SetBufferSize(dialog.Size());
}

void CMainFrame::Print(int id) {
  QPrinter printer;
  if (id == ID_FILE_PRINT_PREVIEW) {
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, view_, [this](QPrinter* p) { view_->print(p); });
    hmqt::ExecDialog(preview);
    return;
  }
  if (id == ID_FILE_PRINT && !hmqt::RunPrintDialog(this, printer)) return;
  view_->print(&printer);
}

void CMainFrame::About() {
  std::string text = "Vigilo\nVersion ";
  text += CVigiloDoc::Version;
  hmqt::ShowMessage(this, "Info über Vigilo", text);
}

void CMainFrame::SavePlacement() {
  const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  profile_.SetDword(kWindowSize, kLeft.name, std::uint32_t(r.left()));
  profile_.SetDword(kWindowSize, kTop.name, std::uint32_t(r.top()));
  profile_.SetDword(kWindowSize, kHeight.name, std::uint32_t(r.height()));
  profile_.SetDword(kWindowSize, kWidth.name, std::uint32_t(r.width()));
  profile_.SetDword(kToolBar, "UTC", utc_ ? 1 : 0);
  profile_.SetDword(kToolBar, "NormalTime", normalTime_ ? 1 : 0);
  const QByteArray state = saveState(kBarStateVersion);
  profile_.SetBinary(kBarState, "State", std::vector<std::uint8_t>(state.begin(), state.end()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  SavePlacement();
  QMainWindow::closeEvent(event);
}

}  // namespace vigilo
