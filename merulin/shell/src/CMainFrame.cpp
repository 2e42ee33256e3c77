#include "shell/CMainFrame.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

#include "com/oleauto.h"
#include "com/unknown.h"
#include "corelet/CMonitor.h"
#include "guikit/AddressBookHelp.h"
#include "guikit/AppProfile.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "hmqt/UserText.h"
#include "hmqt/XStatusBar.h"
#include "guikit/Pictures.h"
#include "guikit/Strings.h"

using guikit::AppProfile;
using guikit::LoadNamedPicture;
using guikit::LoadPicture;
using guikit::LoadString;

namespace {

// A program started on its own (StartOnItsOwn): the read end of the pipe
// on which it reports its start, and the file that holds what it wrote to
// its standard error until then. -1 where there is none.
struct Started {
  int report = -1;
  int errors = -1;
};

// Starts program with args as a process of its own that outlives this one
// and inherits nothing of it but the standard streams: every other
// descriptor (the web engine's sockets and shared memory, files, the
// display connection) is closed before the program runs, so that nothing
// this program holds stays open while the other one runs, and the helpers
// that wait for their end of such a socket end with this program.
//
// The program gets two descriptors of its start instead, named in its
// environment: FRESHET_READY_FD (3), a pipe on which it writes 'A' once it
// runs, then 'R' once it has started its work or 'C' when it ended after
// telling the user why, and closes it; FRESHET_STDERR_FD (4), the
// standard error it is to take back then. Until then its standard error
// goes into a file of this process, so that a program that cannot even
// load (a library missing) is told with the loader's own words. Nothing
// when the program could not be started.
std::optional<Started> StartOnItsOwn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "FRESHET_READY_FD=", 17) != 0 && std::strncmp(*e, "FRESHET_STDERR_FD=", 18) != 0)
      variables.emplace_back(*e);
  variables.emplace_back("FRESHET_READY_FD=3");
  variables.emplace_back("FRESHET_STDERR_FD=4");
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  // The exec's result comes back through a pipe that exec closes.
  int exec[2], ready[2];
  if (::pipe2(exec, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    ::close(exec[0]);
    ::close(exec[1]);
    return std::nullopt;
  }
  const int errors = ::memfd_create("freshet-start-errors", MFD_CLOEXEC);
  const auto closeAll = [&] {
    for (int fd : {exec[0], exec[1], ready[0], ready[1], errors})
      if (fd >= 0) ::close(fd);
  };
  if (errors < 0) {
    closeAll();
    return std::nullopt;
  }
  const pid_t middle = ::fork();
  if (middle < 0) {
    closeAll();
    return std::nullopt;
  }
  if (middle == 0) {
    // Only calls safe after fork in a program with threads from here on.
    ::setsid();
    const pid_t child = ::fork();
    if (child != 0) ::_exit(child < 0 ? 1 : 0);
    // Out of the way of the numbers they get, then in place: 3 and 4 stay
    // open across exec, the exec's report (5) does not.
    const int r = ::fcntl(ready[1], F_DUPFD_CLOEXEC, 10);
    int e = ::fcntl(2, F_DUPFD_CLOEXEC, 10);
    if (e < 0) e = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int x = ::fcntl(exec[1], F_DUPFD_CLOEXEC, 10), m = ::fcntl(errors, F_DUPFD_CLOEXEC, 10);
    if (r < 0 || e < 0 || x < 0 || m < 0 || ::dup2(r, 3) < 0 || ::dup2(e, 4) < 0 || ::dup2(x, 5) < 0 ||
        ::dup2(m, 2) < 0)
      ::_exit(127);
    ::fcntl(5, F_SETFD, FD_CLOEXEC);
    if (::syscall(SYS_close_range, 6u, ~0u, 0u) != 0) {
      const long limit = std::min<long>(::sysconf(_SC_OPEN_MAX), 1L << 16);
      for (int fd = 6; fd < limit; ++fd) ::close(fd);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    const int error = errno;
    ssize_t written = ::write(5, &error, sizeof error);
    (void)written;
    ::_exit(127);
  }
  ::close(exec[1]);
  ::close(ready[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n = 0;
  do n = ::read(exec[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(exec[0]);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0)) {
    ::close(ready[0]);
    ::close(errors);
    return std::nullopt;
  }
  return Started{ready[0], errors};
}

// The last lines a program wrote to its standard error before it ended
// (at most about 500 characters, whole lines).
std::string LastErrorLines(int file) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n; (n = ::pread(file, buffer, sizeof buffer, at)) > 0 && text.size() < (1u << 20); at += n)
    text.append(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.size() > 500) {
    const auto line = text.find('\n', text.size() - 500);
    text = text.substr(line == std::string::npos ? text.size() - 500 : line + 1);
  }
  return text;
}

constexpr const char* kSection = "MainFrame";
constexpr const char* kUpdater = "Freshet";
constexpr const char* kDeliveredUpdater = "Freshet.ex_";
// The journal of an installation the updater has not committed: while it
// stands, the delivered updater may belong to files the next start of the
// updater rolls back.
constexpr const char* kInstallJournal = ".freshet-journal";
constexpr const char* kHelpDocument = "Merulin_ErsteSchritte.pdf";

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }



int ReadInt(const hmqt::Profile& p, const char* section, const char* name, int fallback) {
  return static_cast<int>(p.GetDword(section, name, static_cast<std::uint32_t>(fallback)));
}

struct MenuEntry {
  const char* menu;  // a new menu begins where this is set
  int id;            // 0: a separator
  const char* text;
  const char* keys;  // shortcuts, ";" between several
};

const MenuEntry kMenu[] = {
    {"&Datei", CMainFrame::ID_FILE_NEW, "&Neuer Katalog", "Ctrl+N"},
    {nullptr, CMainFrame::ID_FILE_OPEN, "Ö&ffnen...", "Ctrl+O"},
    {nullptr, CMainFrame::ID_FILE_SAVE, "S&peichern", "Ctrl+S"},
    {nullptr, CMainFrame::ID_FILE_SAVE_AS, "Speichern &unter...", ""},
    {nullptr, 0, nullptr, nullptr},
    {nullptr, CMainFrame::ID_KATALOGEIGENSCHAFTEN, "&Katalogeigenschaften", ""},
    {nullptr, CMainFrame::ID_GRUNDEINSTELLUNGEN, "&Grundeinstellungen", ""},
    {nullptr, 0, nullptr, nullptr},
    {nullptr, CMainFrame::ID_FILE_MRU, "Letzte Datei", ""},
    {nullptr, CMainFrame::ID_FILE_MRU + 1, "", ""},
    {nullptr, CMainFrame::ID_FILE_MRU + 2, "", ""},
    {nullptr, CMainFrame::ID_FILE_MRU_LAST, "", ""},
    {nullptr, 0, nullptr, nullptr},
    {nullptr, CMainFrame::ID_APP_EXIT, "&Beenden", ""},
    {"&Ansicht", CMainFrame::ID_VIEW_TOOLBAR, "&Symbolleiste", ""},
    {nullptr, CMainFrame::ID_KLEINE_SYMBOLE, "&Kleine Symbole", ""},
    {nullptr, CMainFrame::ID_VIEW_STATUS_BAR, "S&tatusleiste", ""},
    {"&Stammdaten", CMainFrame::ID_ADRESSEN, "&Adressen", ""},
    {nullptr, CMainFrame::ID_MATERIALDATEN, "&Materialdaten", ""},
    {nullptr, CMainFrame::ID_BAUTEILE, "&Bauteile", ""},
    {nullptr, CMainFrame::ID_TEXTUREN, "&Texturen", ""},
    {"&?", CMainFrame::ID_HILFE, "&Hilfe", ""},
    {nullptr, CMainFrame::ID_START_UPDATER, "&Freshet starten ...", ""},
    {nullptr, 0, nullptr, nullptr},
    {nullptr, CMainFrame::ID_APP_ABOUT, "Inf&o über ...", ""},
};

// Accelerators of commands without a menu entry of their own.
const MenuEntry kAccelerators[] = {
    {nullptr, CMainFrame::ID_FILE_PRINT, "", "Ctrl+P"},
    {nullptr, 57643, "", "Ctrl+Z;Alt+Backspace"},
    {nullptr, 57635, "", "Ctrl+X;Shift+Del"},
    {nullptr, 57634, "", "Ctrl+C;Ctrl+Ins"},
    {nullptr, 57637, "", "Ctrl+V;Shift+Ins"},
    {nullptr, 57680, "", "F6"},
    {nullptr, 57681, "", "Shift+F6"},
};

// Commands whose dialogs other parts of the program connect.
const int kLaterCommands[] = {CMainFrame::ID_MATERIALDATEN, CMainFrame::ID_BAUTEILE, CMainFrame::ID_TEXTUREN,
                              CMainFrame::ID_GRUNDEINSTELLUNGEN, CMainFrame::ID_KATALOGEIGENSCHAFTEN};

// The longest path a recent-file entry shows, in characters: longer ones
// keep their first folder and as many of their last parts as fit, the
// folders between them shown as "…", so the menu fits the screen.
constexpr int kRecentFileChars = 50;

QString ShortenedPath(const QString& path) {
  if (path.size() <= kRecentFileChars) return path;
  const QString ellipsis = QString::fromUtf8("…");
  QStringList parts = path.split('/');
  QString name = parts.takeLast();
  // "/home/…/": the root's empty part and the first folder.
  const QString head =
      parts.isEmpty() ? QString() : (parts.size() > 1 ? parts[0] + '/' + parts[1] : parts[0]) + '/' + ellipsis + '/';
  // A name too long by itself keeps its beginning and its end.
  const int room = kRecentFileChars - static_cast<int>(head.size());
  if (name.size() > room) name = name.left((room - 1) / 2) + ellipsis + name.right(room - 1 - (room - 1) / 2);
  if (parts.isEmpty()) return name;
  QString tail = name;
  for (int i = static_cast<int>(parts.size()) - 1; i > 1; --i) {
    const QString longer = parts[i] + '/' + tail;
    if (head.size() + longer.size() > kRecentFileChars) break;
    tail = longer;
  }
  return head + tail;
}

// "&1 <path>": the entry's number as its mnemonic, the path's own "&"
// doubled so that it is shown; a long path shortened.
QString RecentFileText(int number, const std::string& path) {
  return QStringLiteral("&%1 %2").arg(number).arg(hmqt::ShownAsTyped(ShortenedPath(QString::fromStdString(path))));
}

QList<QKeySequence> Keys(const char* keys) {
  QList<QKeySequence> out;
  for (const QString& k : QString(keys).split(';', Qt::SkipEmptyParts)) out << QKeySequence(k);
  return out;
}

// A delivered file may replace the updater only when it is a regular file
// (no link) of the folder's owner that neither group nor others can write.
bool TrustedDelivery(const std::string& folder, const std::string& file, std::string& reason) {
  struct stat f {}, d {};
  if (lstat(file.c_str(), &f) != 0 || !S_ISREG(f.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  if (stat(folder.c_str(), &d) != 0 || f.st_uid != d.st_uid) {
    reason = "not owned by the program folder's owner";
    return false;
  }
  if (f.st_mode & (S_IWGRP | S_IWOTH)) {
    reason = "writable by group or others";
    return false;
  }
  return true;
}

// Copies source beside target under a temporary name, flushes it, gives it
// mode and renames it over target.
bool ReplaceFile(const std::string& source, const std::string& target, mode_t mode) {
  const int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  std::string temp = target + ".XXXXXX";
  const int out = mkstemp(temp.data());
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  ok = ok && fchmod(out, mode) == 0 && fsync(out) == 0;
  ok = (close(out) == 0) && ok;
  close(in);
  ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

CMainFrame::CMainFrame(Owner& owner, QWidget* parent) : QMainWindow(parent), owner_(owner) {}

QRect CMainFrame::ScreenGeometry() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect CMainFrame::WorkArea() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize CMainFrame::GetDialogTemplateSize() {
  static const QSize size = [] {
    // Dialog units: x · (average character width) / 4, y · (height) / 8 of
    // the dialog font.
    const QFontMetrics fm(QApplication::font());
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int cx = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    const int cy = fm.height();
    return QSize(650 * cx / 4 + 10, 366 * cy / 8 + 95);
  }();
  return size;
}

bool CMainFrame::Create() {
  setWindowIcon(QIcon(QPixmap::fromImage(LoadPicture(128))));
  BuildMenu();
  toolbar_ = new COOExToolBar(this);
  if (!toolbar_->LoadToolBar({ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_PREVIEW, ID_FILE_PRINT, ID_EXPORT, 0,
                              ID_HILFE}))
    return false;
  addToolBar(Qt::TopToolBarArea, toolbar_);
  // The toolbar's buttons are the menu's commands where the menu has them.
  for (QAction* a : toolbar_->actions()) {
    const int id = a->objectName().toInt();
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    if (QAction* menu = Action(id)) {
      connect(menu, &QAction::enabledChanged, a, &QAction::setEnabled);
      a->setEnabled(menu->isEnabled());
    } else {
      actions_[id] = a;
    }
  }
  const hmqt::Profile profile = AppProfile();
  const int iconMode = ReadInt(profile, kSection, "IconMode", 1);
  ReplaceUpdater();
  toolbar_->SetImages(0, LoadPicture(138));
  toolbar_->SetImages(1, LoadPicture(136));
  toolbar_->SetImages(2, LoadPicture(141));
  toolbar_->SetImages(3, LoadPicture(139));
  toolbar_->SetImages(4, LoadPicture(137));
  toolbar_->SetImages(5, LoadPicture(140));
  toolbar_->ApplyImageLists();
  if (!BuildStatusBar()) return false;
  // The report's web view and the 3D view draw through the graphics card,
  // and a window made without knowing of such a view is made anew, and
  // moved, the first time one shows. A hidden one from the start has the
  // window made for them, where the platform can draw so at all.
  // Whether the platform makes OpenGL contexts is asked once: making one
  // to find out costs time, and the answer holds while the program runs.
  static const bool canDrawOnCard = [] {
    QOpenGLContext context;
    return context.create();
  }();
  if (canDrawOnCard) {
    auto* drawsOnCard = new QOpenGLWidget(this);
    drawsOnCard->setObjectName("drawsOnCard");
    drawsOnCard->setGeometry(0, 0, 1, 1);
    drawsOnCard->hide();
  }
  toolbar_->SetShowText(true);
  toolbar_->SetIconMode(iconMode);
  Action(ID_KLEINE_SYMBOLE)->setChecked(iconMode == 0);
  logo_ = new CHotBitmapButton(toolbar_);
  SetLogoBitmap(iconMode);
  // The window starts with the document form's size, as far as the screen
  // has room; below that the view scrolls its pages.
  FitMinimumSize();
  resize(StartSize());
  ShowCountry();
  Action(ID_START_UPDATER)->setEnabled(!updaterPath_.empty());
  RestorePlacement();
  OnUpdateFrameTitle(true);
  return true;
}

void CMainFrame::BuildMenu() {
  // Every command, in a menu or not, runs through RunCommand.
  const auto enlist = [this](QAction* a, const MenuEntry& e) {
    a->setObjectName(QString::number(e.id));
    a->setShortcuts(Keys(e.keys));
    const int id = e.id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_[id] = a;
  };
  QMenu* menu = nullptr;
  for (const MenuEntry& e : kMenu) {
    if (e.menu) {
      menu = menuBar()->addMenu(e.menu);
      connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
    }
    if (e.id == 0)
      menu->addSeparator();
    else
      enlist(menu->addAction(e.text), e);
  }
  for (const MenuEntry& e : kAccelerators) {
    auto* a = new QAction(this);
    addAction(a);
    enlist(a, e);
  }
  Action(ID_FILE_MRU)->setEnabled(false);
  for (int id = ID_FILE_MRU; id <= ID_FILE_MRU_LAST; ++id) {
    if (id != ID_FILE_MRU) Action(id)->setVisible(false);
    handlers_[id] = [this, id] {
      auto it = recentFiles_.find(id);
      if (it == recentFiles_.end()) return;
      const std::string path = it->second;  // the list may change while it opens
      owner_.OpenRecentFile(path);
      UpdateCommandStates();
    };
  }
  Action(ID_KLEINE_SYMBOLE)->setCheckable(true);
  Action(ID_VIEW_TOOLBAR)->setCheckable(true);
  Action(ID_VIEW_TOOLBAR)->setChecked(true);
  Action(ID_VIEW_STATUS_BAR)->setCheckable(true);
  Action(ID_VIEW_STATUS_BAR)->setChecked(true);
  for (int id : kLaterCommands) Action(id)->setEnabled(false);
  offered_[ID_KATALOGEIGENSCHAFTEN] = false;  // until the program connects it
  offered_[ID_ADRESSEN] = true;
  handlers_[ID_ADRESSEN] = [this] { OnStammdatenAdressen(); };
  handlers_[ID_APP_EXIT] = [this] { close(); };
  handlers_[ID_VIEW_TOOLBAR] = [this] { toolbar_->setVisible(Action(ID_VIEW_TOOLBAR)->isChecked()); };
  handlers_[ID_VIEW_STATUS_BAR] = [this] { statusBar()->setVisible(Action(ID_VIEW_STATUS_BAR)->isChecked()); };
  handlers_[ID_KLEINE_SYMBOLE] = [this] { OnAnsichtKleineSymbole(); };
  handlers_[ID_HILFE] = [this] { OnHelpHilfe(); };
  handlers_[ID_START_UPDATER] = [this] { OnStartUpdater(); };
}

bool CMainFrame::BuildStatusBar() {
  // The owner-painted bar fills the frame's status-bar host, whose own
  // message area and size grip stay unused.
  QStatusBar* host = statusBar();
  host->setSizeGripEnabled(false);
  host->setContentsMargins(0, 0, 0, 0);
  statusBar_ = new hmqt::XStatusBar(host);
  statusBar_->setObjectName("59393");
  host->addWidget(statusBar_, 1);
  // Pane 0 the message, then the key indicators and the country; each
  // indicator's own text gives its pane the width.
  const std::pair<unsigned, const char*> panes[] = {
      {0, ""}, {59137, "UF"}, {59138, "NUM"}, {59139, "RF"}, {61568, "Land"}};
  std::vector<unsigned> ids;
  for (const auto& pane : panes) ids.push_back(pane.first);
  if (!statusBar_->Create(this, ids)) return false;
  for (int i = 1; i < 5; ++i) {
    statusBar_->SetPaneText(i, panes[i].second);
    statusBar_->SetPaneWidth(i, statusBar_->fontMetrics().horizontalAdvance(panes[i].second) + 4);
    statusBar_->GetPaneInfo(i).SetMode(i < 4 ? 0x100001 : 0x20400000);
  }
  statusBar_->SetPaneStyle(4, hmqt::SBPS_NORMAL);
  // Pane 1 black on white while enabled; its disabled colours the defaults.
  statusBar_->GetPaneInfo(1).SetFgColor(0x000000);
  statusBar_->GetPaneInfo(1).SetBkColor(0xFFFFFF);
  // The country pane's text names a flag picture.
  statusBar_->SetPictureSource([](const QString& name) { return QPixmap::fromImage(LoadNamedPicture(name)); });
  SetMessageText(LoadString(57345));
  return true;
}

void CMainFrame::SetMessageText(const QString& text) {
  if (statusBar_) statusBar_->SetPaneText(0, text.toStdString());
}

QString CMainFrame::MessageText() const {
  return statusBar_ ? QString::fromStdString(statusBar_->GetPaneText(0)) : QString();
}

QAction* CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

bool CMainFrame::IsCommandEnabled(int id) const {
  QAction* a = Action(id);
  return a && a->isEnabled();
}

void CMainFrame::ConnectCommand(int id, std::function<void()> handler, bool enabled) {
  if (handler) handlers_[id] = std::move(handler);
  if (auto it = offered_.find(id); it != offered_.end()) {
    it->second = enabled;
    UpdateCommandStates();
  } else if (QAction* a = Action(id)) {
    a->setEnabled(enabled);
  }
}

void CMainFrame::UpdateCommandStates() {
  const bool document = owner_.HasActiveDocument();
  const std::pair<int, bool> states[] = {{ID_KATALOGEIGENSCHAFTEN, document && owner_.HasProject()},
                                         {ID_ADRESSEN, document}};
  for (const auto& [id, state] : states)
    if (QAction* a = Action(id)) a->setEnabled(offered_[id] && state);
  // The recent files take the place of the greyed "Letzte Datei".
  const std::vector<std::string> files = owner_.GetRecentFiles();
  recentFiles_.clear();
  for (int i = 0; ID_FILE_MRU + i <= ID_FILE_MRU_LAST; ++i) {
    QAction* a = Action(ID_FILE_MRU + i);
    const bool listed = i < static_cast<int>(files.size()) && !files[static_cast<std::size_t>(i)].empty();
    if (listed) {
      recentFiles_[ID_FILE_MRU + i] = files[static_cast<std::size_t>(i)];
      a->setText(RecentFileText(i + 1, files[static_cast<std::size_t>(i)]));
      a->setStatusTip(QString::fromStdString(files[static_cast<std::size_t>(i)]));
    } else {
      a->setText(i == 0 ? QStringLiteral("Letzte Datei") : QString());
      a->setStatusTip(QString());
    }
    a->setEnabled(listed);
    a->setVisible(listed || i == 0);
  }
}

void CMainFrame::RunCommand(int id) {
  // The document may have changed since the menu was last opened.
  if (offered_.count(id) != 0) UpdateCommandStates();
  if (!IsCommandEnabled(id)) return;
  auto it = handlers_.find(id);
  if (it != handlers_.end() && it->second) it->second();
}

// -- updater -------------------------------------------------------------------

void CMainFrame::ReplaceUpdater() {
  const std::string folder = owner_.GetProgramFolder();
  const std::string updater = folder + kUpdater, delivered = folder + kDeliveredUpdater;
  struct stat st {};
  if (lstat(delivered.c_str(), &st) == 0) {
    Log(zel::LEVEL_INFO, "CMainFrame::OnCreate - Freshet Update found.");
    std::string reason;
    struct stat old {};
    const mode_t mode = stat(updater.c_str(), &old) == 0 ? (old.st_mode & 07777) : (st.st_mode & 0755);
    struct stat journal {};
    if (lstat((folder + kInstallJournal).c_str(), &journal) == 0) {
      Log(zel::LEVEL_WARNING, "CMainFrame::OnCreate - Freshet update not put in place: an installation was interrupted");
    } else if (!TrustedDelivery(folder, delivered, reason)) {
      Log(zel::LEVEL_WARNING, "CMainFrame::OnCreate - Freshet update refused: " + reason);
    } else if (ReplaceFile(delivered, updater, mode)) {
      unlink(delivered.c_str());
    } else {
      // A folder this user may not write (an installation of another
      // account): the updater, run with the rights that installed the
      // set, puts its new version in place itself.
      Log(zel::LEVEL_WARNING, std::string("CMainFrame::OnCreate - Freshet update not put in place: ") +
                                  std::strerror(errno));
    }
  }
  updaterPath_ = access(updater.c_str(), F_OK) == 0 ? updater : std::string();
}

CMainFrame::UpdaterStart CMainFrame::AwaitUpdaterStart(int report) {
  UpdaterStart outcome = UpdaterStart::Ended;
  bool alive = false;
  QEventLoop loop;
  QSocketNotifier notifier(report, QSocketNotifier::Read);
  QTimer silence;
  silence.setSingleShot(true);
  // An updater that never reports (one from before the report) is taken
  // as started once it has run for a while.
  connect(&silence, &QTimer::timeout, &loop, [&] {
    if (alive) return;
    outcome = UpdaterStart::Unreported;
    loop.quit();
  });
  connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
    char words[16];
    const ssize_t n = ::read(report, words, sizeof words);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (words[i] == 'A') alive = true;
      if (words[i] == 'R' || words[i] == 'C') {
        outcome = words[i] == 'R' ? UpdaterStart::Ready : UpdaterStart::Declined;
        loop.quit();
        return;
      }
    }
    if (n <= 0) loop.quit();  // ended without a word of its start
  });
  silence.start(updaterStartWait_);
  // The window waits, and takes no input, while the updater starts and
  // asks what it has to ask before it goes to work.
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  loop.exec();
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  return outcome;
}

bool CMainFrame::OnStartUpdater() {
  // The updater named is the one the program folder should hold, also
  // when it is missing there.
  const std::string updater = updaterPath_.empty() ? owner_.GetProgramFolder() + kUpdater : updaterPath_;
  const auto cannotStart = [this, &updater](const std::string& why) {
    Log(zel::LEVEL_ERROR, "CMainFrame::OnStartUpdater - cannot start " + updater + (why.empty() ? "" : ": " + why));
    hmqt::ShowMessage(this, LoadString(57344).toStdString(),
                      "Freshet konnte nicht gestartet werden: " + updater + (why.empty() ? "" : "\n\n" + why),
                      QMessageBox::Warning);
  };
  // An updater that cannot run is told before the user is asked about
  // unsaved work for it.
  if (updaterPath_.empty() || access(updaterPath_.c_str(), X_OK) != 0) {
    cannotStart("");
    return false;
  }
  // The updater replaces the program's files: the unsaved work is asked
  // about first, and after "Abbrechen" nothing is started or recorded and
  // the program goes on as it was. The window's close below then finds
  // nothing left to ask. An updater that did not start leaves changes
  // given up for it marked unsaved.
  bool tried = false, declined = false;
  std::string failure;
  const auto start = [this, &tried, &failure, &declined] {
    tried = true;
    // The updater updates the folder its command line names: this one's,
    // whichever folder another copy of Merulin started since has named.
    const std::optional<Started> started =
        StartOnItsOwn(updaterPath_, {"-Merulin3", "-Ordner=" + owner_.GetProgramFolder()});
    if (!started) return false;
    // The window stays until the updater has started: one that cannot
    // load, or ends before it goes to work, is told here, and what it asks
    // first (a folder it cannot write) is asked while this program still
    // runs.
    const UpdaterStart outcome = AwaitUpdaterStart(started->report);
    if (outcome == UpdaterStart::Ended) {
      failure = LastErrorLines(started->errors);
      if (failure.empty()) failure = "das Programm endete, bevor es bereit war.";
    }
    if (outcome == UpdaterStart::Unreported)
      Log(zel::LEVEL_WARNING, "CMainFrame::OnStartUpdater - the updater did not report its start");
    declined = outcome == UpdaterStart::Declined;
    if (declined) Log(zel::LEVEL_INFO, "CMainFrame::OnStartUpdater - the updater ended after telling why");
    ::close(started->report);
    ::close(started->errors);
    return outcome == UpdaterStart::Ready || outcome == UpdaterStart::Unreported;
  };
  if (!(owner_.HasActiveDocument() ? owner_.LeaveFor(start) : start())) {
    // An updater that ended after telling the user why needs no word more.
    if (tried && !declined) cannotStart(failure);
    return false;
  }
  // The day of the update is recorded by the updater once it has checked
  // the installation against its server ("UserSettings"/"LastUpdate"): a
  // run that did not reach the server leaves the reminder reminding.
  close();
  return true;
}

// -- help ------------------------------------------------------------------------

void CMainFrame::OnHelpHilfe() {
  try {
    const std::string document = owner_.GetProgramFolder() + kHelpDocument;
    // A help file that is missing or unreadable is named as such; else
    // the desktop found no program for it.
    std::string reason;
    if (access(document.c_str(), F_OK) != 0)
      reason = "die Datei ist nicht vorhanden";
    else if (access(document.c_str(), R_OK) != 0)
      reason = "keine Berechtigung, die Datei zu lesen";
    else if (!hmqt::OpenWithDesktop(document))
      reason = "es ist kein Programm zum Anzeigen von PDF-Dateien eingerichtet.\n"
               "Bitte installieren Sie ein Programm zum Anzeigen von PDF-Dateien";
    if (!reason.empty()) {
      Log(zel::LEVEL_WARNING, "CMainFrame::OnHelpHilfe - cannot open " + document);
      hmqt::ShowMessage(this, LoadString(57344).toStdString(), hmqt::OpenFailureText("Die Hilfe", document, reason),
                        QMessageBox::Warning);
    }
  } catch (...) {
    Log(zel::LEVEL_ERROR, "CMainFrame::OnHelpHilfe");
  }
}

// -- addresses -------------------------------------------------------------------

void CMainFrame::OnStammdatenAdressen() {
  IDispatch* book = nullptr;
  try {
    book = owner_.GetAdressManager();
  } catch (...) {
    book = nullptr;
  }
  HRESULT hr = E_FAIL;
  if (book) {
    // The book's help shows this program's guide (or says why it cannot).
    guikit::AddressBookHelp help([this] { OnHelpHilfe(); });
    if (!help.Connect(book))
      Log(zel::LEVEL_WARNING, "CMainFrame::OnStammdatenAdressen - the address book's help is not connected");
    std::u16string name = u"OpenWindow";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    hr = book->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (SUCCEEDED(hr)) {
      DISPPARAMS none{};
      VARIANT result;
      VariantInit(&result);
      hr = book->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
      VariantClear(&result);
    }
    help.Disconnect();
    book->Release();
  }
  if (FAILED(hr)) {
    Log(zel::LEVEL_ERROR, book ? "CMainFrame::OnStammdatenAdressen - the address book cannot be opened"
                               : "CMainFrame::OnStammdatenAdressen - no address book");
    hmqt::ShowMessage(this, LoadString(57344).toStdString(), "Das Adressbuch kann nicht geöffnet werden.",
                      QMessageBox::Warning);
  }
}

// -- icon mode, logo, country, title -----------------------------------------------

void CMainFrame::SetLogoBitmap(int iconMode) {
  if (logo_) logo_->SetBitmap(LoadPicture(iconMode != 0 ? 975 : 976));
}

void CMainFrame::OnAnsichtKleineSymbole() {
  hmqt::Profile profile = AppProfile();
  const int mode = ReadInt(profile, kSection, "IconMode", 1) != 0 ? 0 : 1;
  toolbar_->SetIconMode(mode);
  profile.SetDword(kSection, "IconMode", static_cast<std::uint32_t>(mode));
  SetLogoBitmap(mode);
  Action(ID_KLEINE_SYMBOLE)->setChecked(mode == 0);
  FitMinimumSize();
}

void CMainFrame::RepositionToolbarButton() {
  if (logo_) logo_->Reposition();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RepositionToolbarButton();
}

bool CMainFrame::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (!framed_ && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    FitFrameOnce();
  return handled;
}

void CMainFrame::FitFrameOnce() {
  // The start size could not count the title bar and borders: the window
  // manager adds them once it frames the shown window. Then, once, the
  // window with its frame is held inside the work area.
  const QSize decoration = Decoration();
  if (decoration.width() <= 0 && decoration.height() <= 0) return;
  framed_ = true;
  if (windowState() != Qt::WindowNoState) return;
  const QRect work = WorkArea();
  const QSize fitted = size().boundedTo(work.size() - decoration).expandedTo(minimumSize());
  if (fitted != size()) resize(fitted);
  HoldInWorkArea();
}

void CMainFrame::HoldInWorkArea() {
  const QRect work = WorkArea();
  const QSize frame = size() + Decoration().expandedTo(QSize(0, 0));
  const QPoint at(std::max(work.left(), std::min(pos().x(), work.right() + 1 - frame.width())),
                  std::max(work.top(), std::min(pos().y(), work.bottom() + 1 - frame.height())));
  if (at != pos()) move(at);
}

void CMainFrame::ShowCountry() {
  if (!statusBar_) return;
  const std::string country = owner_.GetSimCountry(true);
  if (country != "GERMANY" && country != "AUSTRIA") return;
  statusBar_->GetPaneInfo(4).SetText(country, "");
  statusBar_->update();
}

void CMainFrame::OnUpdateFrameTitle(bool addToTitle) {
  const QString app = LoadString(57344);
  QString name;
  if (addToTitle && owner_.HasActiveDocument()) name = QString::fromStdString(owner_.GetProjectTitle());
  setWindowTitle(name.isEmpty() ? app : app + " - " + name);
  UpdateCommandStates();
}

// -- placement -------------------------------------------------------------------

QSize CMainFrame::StartSize() const { return StartSize(WorkArea()); }

QSize CMainFrame::Decoration() const { return frameGeometry().size() - size(); }

QSize CMainFrame::StartSize(const QRect& workArea) const {
  // The work area less the title bar and borders the window manager adds
  // (known once the window has been shown).
  const QSize decoration = Decoration().expandedTo(QSize(0, 0));
  const QSize room = workArea.size() - decoration;
  // The bars with the whole view (its size hint: the pages unscrolled).
  return GetDialogTemplateSize().expandedTo(sizeHint()).boundedTo(room).expandedTo(minimumSize());
}

void CMainFrame::FitMinimumSize() {
  // The bars and the view as their layouts need them; the toolbar as wide
  // as its buttons with the logo beside them.
  QSize minimum = minimumSizeHint();
  if (toolbar_)
    minimum.setWidth(std::max(minimum.width(), toolbar_->sizeHint().width() + (logo_ ? logo_->width() + 8 : 0)));
  setMinimumSize(minimum);
  resize(size().expandedTo(minimum));
}

void CMainFrame::SetView(QWidget* view) {
  setCentralWidget(view);
  FitMinimumSize();
  // A window not shown yet starts as large as the view needs, still on
  // the work area.
  if (!isVisible()) {
    resize(StartSize());
    HoldInWorkArea();
  }
}

void CMainFrame::RestorePlacement() {
  const hmqt::Profile profile = AppProfile();
  int v[5];
  const char* names[5] = {"Status", "Top", "Left", "Bottom", "Right"};
  for (int i = 0; i < 5; ++i) {
    v[i] = ReadInt(profile, kSection, names[i], -1);
    if (v[i] == -1) return;  // the platform places the window
  }
  const QRect work = WorkArea();
  move(v[2] + work.left(), v[1] + work.top());
  // A placement kept on a larger or another screen, or past an edge, would
  // put the title bar above the screen or the bottom below it.
  HoldInWorkArea();
  if (v[0] == 3) setWindowState(windowState() | Qt::WindowMaximized);
  if (v[0] == 2 || v[0] == 6) setWindowState(windowState() | Qt::WindowMinimized);
}

void CMainFrame::StorePlacement() {
  hmqt::Profile profile = AppProfile();
  const QRect work = WorkArea();
  QRect normal = normalGeometry();
  if (!normal.isValid()) normal = geometry();
  const QRect frame(normal.topLeft() - (geometry().topLeft() - frameGeometry().topLeft()),
                    normal.size() + (frameGeometry().size() - geometry().size()));
  const int status = isMaximized() ? 3 : isMinimized() ? 2 : 1;
  profile.SetDword(kSection, "Status", static_cast<std::uint32_t>(status));
  profile.SetDword(kSection, "Top", static_cast<std::uint32_t>(frame.top() - work.top()));
  profile.SetDword(kSection, "Left", static_cast<std::uint32_t>(frame.left() - work.left()));
  profile.SetDword(kSection, "Bottom", static_cast<std::uint32_t>(frame.top() + frame.height() - work.top()));
  profile.SetDword(kSection, "Right", static_cast<std::uint32_t>(frame.left() + frame.width() - work.left()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (owner_.HasActiveDocument() && !owner_.QuerySaveModified()) {
    event->ignore();
    return;
  }
  StorePlacement();
  QMainWindow::closeEvent(event);
}
