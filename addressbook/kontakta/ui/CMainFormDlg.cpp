#include "CMainFormDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <exception>

#include "BookFile.h"
#include "BookSaveTexts.h"
#include "CAddressManager.h"
#include "CPersonDetailDlg.h"
#include "DialogUnits.h"
#include "KontaktaStrings.h"
#include "corelet/CMonitor.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"

using guikit::CResizeDialog;

namespace kontakta {

using namespace addressbook;

namespace {

constexpr LONG kDataTypeBStr = 256;
constexpr LONG kSort = 1, kSortRequired = 129;

void Unexpected(const char* where, zel::typLogLevels level = zel::LEVEL_WARNING) {
  zel::CMonitor::getMonitor()->send(level, std::string("CMainFormDlg::") + where + " - unexpected error");
}

// Runs a handler; a failure is logged and the window stays usable.
template <class F>
void Guarded(const char* where, F&& body) {
  try {
    body();
  } catch (const std::exception&) {
    Unexpected(where);
  }
}

// The seven toolbar pictures (bitmap 203), drawn: save and close, new,
// delete, detail view, copy, export, help.
QIcon ToolIcon(int index) {
  QPixmap pixmap(16, 15);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  p.setPen(QPen(ink, 1));
  switch (index) {
    case 0:  // a disk
      p.setBrush(QColor(60, 90, 170));
      p.drawRect(1, 1, 13, 12);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 7, 5);
      break;
    case 1:  // a card with a plus
      p.setBrush(Qt::white);
      p.drawRect(1, 2, 10, 11);
      p.setPen(QPen(QColor(0, 140, 0), 2));
      p.drawLine(12, 3, 12, 11);
      p.drawLine(8, 7, 15, 7);
      break;
    case 2:  // a cross
      p.setPen(QPen(QColor(200, 30, 30), 2));
      p.drawLine(3, 3, 12, 12);
      p.drawLine(12, 3, 3, 12);
      break;
    case 3:  // a card with lines
      p.setBrush(QColor(255, 250, 205));
      p.drawRect(1, 1, 13, 12);
      for (int y : {4, 7, 10}) p.drawLine(4, y, 11, y);
      break;
    case 4:  // two pages
      p.setBrush(Qt::white);
      p.drawRect(1, 1, 8, 9);
      p.drawRect(6, 4, 8, 9);
      break;
    case 5:  // a table
      p.setBrush(QColor(220, 240, 220));
      p.drawRect(1, 2, 13, 11);
      p.drawLine(1, 6, 14, 6);
      p.drawLine(6, 2, 6, 13);
      break;
    default: {  // a question mark
      QFont f = p.font();
      f.setBold(true);
      f.setPixelSize(13);
      p.setFont(f);
      p.setPen(QColor(30, 60, 160));
      p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, "?");
    }
  }
  return QIcon(pixmap);
}

// The window icon (icon 203): an address book.
QIcon BookIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(QColor(170, 60, 50));
  p.drawRoundedRect(QRectF(5, 2, 22, 28), 2, 2);
  p.setBrush(QColor(250, 245, 225));
  p.drawRect(QRectF(9, 7, 14, 8));
  return QIcon(pixmap);
}

}  // namespace

class CMainFormDlg::Events : public _DTabuloEventsSink {
 public:
  explicit Events(CMainFormDlg* window) : window_(window) {}
  HRESULT ItemDblClick(LONG row, LONG, BOOL*) override {
    window_->EditRow(row);
    return S_OK;
  }
  HRESULT RowInserted(LONG row, BOOL*) override {
    window_->OnRowInserted(row);
    return S_OK;
  }
  HRESULT ItemEditEnd(LONG row, LONG column, VARIANT value, BOOL*) override {
    window_->OnItemEditEnd(row, column, value);
    return S_OK;
  }
  HRESULT EntryDelete(LONG row, BOOL*) override {
    window_->OnEntryDelete(row);
    return S_OK;
  }
  HRESULT EntryDeleteEnd(LONG row, BOOL*) override {
    window_->OnEntryDeleteEnd(row);
    return S_OK;
  }
  HRESULT HtmlHelp(LONG, LONG command) override {
    window_->OnListHelp(command);
    return S_OK;
  }
  HRESULT SelectionChanged(LONG, BOOL*) override {
    window_->OnIdleUpdate();
    return S_OK;
  }

 private:
  CMainFormDlg* window_;
};

CMainFormDlg::CMainFormDlg(CPersonCollection* book, CPerson* preset, CAddressManager* manager, QWidget* parent)
    : CResizeDialog(201, parent),
      book_(book),
      preset_(preset),
      manager_(manager),
      menu_(new QMenuBar(this)),
      toolbar_(new QToolBar(this)),
      list_(this, 201),
      events_(new Events(this)) {
  // A book that holds what its file does not (changed in this program and
  // not saved) has changes to save or to drop, also in a window opened
  // anew.
  modified_ = !BookChangesText(*book_).empty();
  setFont(DialogFont());
  setWindowTitle(Text(IDS_CAPTION));
  setWindowIcon(BookIcon());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowContextHelpButtonHint);
  setSizeGripEnabled(true);

  // Menu 203.
  QMenu* file = menu_->addMenu("&Datei");
  QAction* exit = file->addAction("&Beenden");
  exit->setObjectName(QString::number(ID_EXIT));
  exit->setStatusTip(Prompt(ID_EXIT));
  connect(exit, &QAction::triggered, this, [this] { OnCommand(ID_EXIT); });
  QMenu* help = menu_->addMenu("&?");
  QAction* helpItem = help->addAction("&Hilfe zu Adressbuch");
  connect(helpItem, &QAction::triggered, this, [this] { OnCommand(ID_HELP); });
  help->addSeparator();
  QAction* about = help->addAction(QString::fromUtf8("&Info über ..."));
  about->setObjectName(QString::number(ID_ABOUT));
  connect(about, &QAction::triggered, this, [this] { OnCommand(ID_ABOUT); });

  // Toolbar 203 (no tooltips).
  toolbar_->setIconSize(QSize(16, 15));
  toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const int commands[] = {ID_SAVE_AND_CLOSE, 0, ID_NEW, ID_DELETE, ID_DETAIL, 0, ID_COPY, ID_EXPORT, 0, ID_HELP};
  int image = 0;
  for (int command : commands) {
    if (command == 0) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = toolbar_->addAction(ToolIcon(image++), ShortName(command));
    action->setObjectName(QString::number(command));
    action->setStatusTip(Prompt(command));
    action->setToolTip(QString());
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  toolbar_->setToolTipDuration(0);

  // The dialog's 440 x 350 units hold the list; the toolbar's band comes
  // on top of them, the menu above it.
  const QSize client = DluSize(440, 350);
  resize(client.width(), client.height() + kToolbarBand + menu_->sizeHint().height());
  setMinimumSize(300, 200);

  idle_.setInterval(200);
  connect(&idle_, &QTimer::timeout, this, [this] { OnIdleUpdate(); });
}

CMainFormDlg::~CMainFormDlg() { list_.Destroy(); }

QAction* CMainFormDlg::Action(int command) const { return findChild<QAction*>(QString::number(command)); }

void CMainFormDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // The list control's settings kept with the dialog.
  CTabulo::Settings settings;
  settings.showSelAlways = false;
  settings.buttonBar = settings.buttonNew = settings.buttonDelete = false;
  settings.buttonCopy = settings.buttonUp = settings.buttonDown = false;
  if (FAILED(list_.Create(settings, events_.get()))) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CMainFormDlg::OnInitDialog - no list control");
    return;
  }
  list_.AddColumn(Text(101), 100, kDataTypeBStr, kSortRequired);
  for (int id = 102; id <= 106; ++id) list_.AddColumn(Text(id), 50, kDataTypeBStr, kSort);
  FillList();
  for (QWidget* grid : list_.Host()->findChildren<QWidget*>()) grid->installEventFilter(this);
  list_.RestoreProfile("MainFormDlg");
  resizeEvent(nullptr);
  OnIdleUpdate();
  idle_.start();
}

void CMainFormDlg::FillRow(ITabuRow* row, const CPerson& person, bool numbersOnlyWhenPresent) {
  CTabulo::SetText(row, 0, person.GetName());
  CTabulo::SetText(row, 1, person.GetCompany());
  CTabulo::SetText(row, 2, person.GetJobTitle());
  const CTelecommunicationCollection* numbers = person.GetTelecommunications();
  const int types[2] = {ZEL_TK_PHONE, ZEL_TK_FAX};
  for (int i = 0; i < 2; ++i) {
    const CTelecommunication* main = numbers->FindMain(types[i]);
    if (main != nullptr)
      CTabulo::SetText(row, 3 + i, main->GetNumber());
    else if (!numbersOnlyWhenPresent)
      CTabulo::SetText(row, 3 + i, std::string());
  }
  CTabulo::SetText(row, 5, person.GetEMail());
}

void CMainFormDlg::FillList() {
  for (long i = 0; i < book_->GetCount(); ++i) {
    const CPerson* person = book_->GetItem(i);
    com::ComPtr<ITabuRow> row = list_.AddRow();
    CTabulo::SetRowId(row.get(), person->GetId());
    FillRow(row.get(), *person, false);
  }
  list_.SetSelectedRows(CTabulo::PositionArray({0}));
}

void CMainFormDlg::OnFirstPaint() {
  try {
    if (preset_ == nullptr) return;
    com::ComPtr<ITabuRow> row = list_.GetRowWithId(preset_->GetId());
    if (!row) return;
    const LONG position = CTabulo::Position(row.get());
    list_.SetSelectedRow(position);
    EditRow(position);
  } catch (const std::exception&) {
    Unexpected("OnFirstPaint", zel::LEVEL_ERROR);
  }
}

void CMainFormDlg::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) CResizeDialog::resizeEvent(event);
  // The menu on top, the toolbar's band below it, the list in the rest.
  const int top = menu_->sizeHint().height();
  menu_->setGeometry(0, 0, width(), top);
  toolbar_->setGeometry(0, top, width(), kToolbarBand);
  list_.Host()->setGeometry(0, top + kToolbarBand, width(), std::max(0, height() - top - kToolbarBand));
}

void CMainFormDlg::OnIdleUpdate() {
  if (!list_.Host()->hasControl()) return;
  const LONG selected = list_.GetSelectedRowCount();
  if (QAction* a = Action(ID_DELETE)) a->setEnabled(selected >= 1);
  if (QAction* a = Action(ID_DETAIL)) a->setEnabled(selected == 1);
}

void CMainFormDlg::OnCommand(int command) {
  switch (command) {
    case ID_SAVE_AND_CLOSE:
    case ID_EXIT: OnClose(true); break;
    case ID_NEW: Guarded("OnNewEntry", [this] { OnNewEntry(); }); break;
    case ID_DELETE: Guarded("OnDelete", [this] { OnDeleteSelected(); }); break;
    case ID_DETAIL:
      Guarded("OnDetail", [this] {
        const LONG row = list_.SelectedRow();
        if (row >= 0) EditRow(row);
      });
      break;
    case ID_COPY: list_.CopyToClipboard(false); break;
    case ID_EXPORT: list_.ExportExcel(true, false, Text(IDS_CAPTION), QString()); break;
    case ID_SAVE_AND_END:
      switch (SaveBook(true)) {
        case Saved::Yes: done(1); break;
        case Saved::Dropped: done(2); break;
        case Saved::No: break;
      }
      break;
    case ID_ABOUT: OnAbout(); break;
    case ID_HELP:
      if (manager_ != nullptr) manager_->FireHtmlHelp(kHelpContext, 1);
      break;
    default: break;
  }
  OnIdleUpdate();
}

CMainFormDlg::Saved CMainFormDlg::SaveBook(bool pressedSave) {
  if (!modified_) return Saved::Yes;
  // Saved through the merge with what another program saved meanwhile.
  std::string before, failure;
  book_->WriteText(before);
  if (!SaveBookFile(this, *book_, "CMainFormDlg::SaveBook", failure)) {
    // The merge may have taken the other program's contacts before the
    // write failed or a question was cancelled: the list shows the book.
    std::string now;
    book_->WriteText(now);
    if (now != before) RefillList();
    if (failure.empty()) return Saved::No;  // a question cancelled
    // Said with the file and the reason (a file that could not be read
    // and not be copied aside is not replaced, and the text says why).
    // A user who asked to save is told that it was not done and stays
    // with the changes; one who closed the window chooses between staying
    // and leaving without saving, knowing what is not written.
    if (pressedSave) {
      const std::string changes = BookChangesText(*book_);
      hmqt::ShowMessage(this, Text(IDS_CAPTION).toStdString(),
                        failure + "\n\nIhre Änderungen sind nicht gespeichert und bleiben im Adressbuch" +
                            (changes.empty() ? std::string() : " (" + changes + ")") +
                            ". Speichern Sie erneut, wenn der Grund behoben ist; Esc schließt das Adressbuch ohne "
                            "Speichern.",
                        QMessageBox::Warning);
      return Saved::No;
    }
    return AskCloseWithoutSaving(failure + "\n\n") ? Saved::Dropped : Saved::No;
  }
  modified_ = false;
  // The file the book could not read was kept before it was replaced.
  const std::string kept = KeptBackupText(*book_);
  if (!kept.empty()) hmqt::ShowMessage(this, Text(IDS_CAPTION).toStdString(), kept, QMessageBox::Information);
  return Saved::Yes;
}

bool CMainFormDlg::AskCloseWithoutSaving(const std::string& failure) {
  const std::string changes = BookChangesText(*book_);
  // A file that could not be read whole is not what the book goes back
  // to: that is what it read of it.
  const std::string shownAfter =
      book_->IsFileUnread()
          ? "was es aus der Datei lesen konnte (die Datei selbst kann nicht gelesen werden: " +
                BookReadProblem(*book_) + ")"
          : std::string("was die Datei enthält");
  const std::string text =
      failure + "Das Adressbuch ohne Speichern schließen?\n\nIhre Änderungen werden dann nicht in die Datei \"" +
      book_->GetFileName() + "\" geschrieben" + (changes.empty() ? std::string() : " (" + changes + ")") +
      ", sondern verworfen: das Adressbuch zeigt danach wieder, " + shownAfter +
      ".\n\nJa: ohne Speichern schließen\nNein: im Adressbuch bleiben" +
      (failure.empty() ? std::string() : " (und erneut speichern, wenn der Grund behoben ist)");
  if (hmqt::AskQuestion(this, Text(IDS_CAPTION).toStdString(), text, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) != QMessageBox::Yes)
    return false;
  // Dropped: the book goes back to what its file holds (what it read of a
  // file it could not read whole), so that neither a reopened window nor a
  // later save of any program part brings the dropped contacts back.
  DropBookChanges(*book_);
  modified_ = false;
  return true;
}

void CMainFormDlg::RefillList() {
  for (LONG row = list_.GetRowCount() - 1; row >= 0; --row) list_.DeleteRow(row);
  pendingDeletes_.clear();
  FillList();
}

void CMainFormDlg::OnClose(bool pressedSave) {
  list_.StoreProfile("MainFormDlg");
  switch (SaveBook(pressedSave)) {
    case Saved::No:
      return;
    case Saved::Dropped:
      // Left without saving, as Escape leaves: nothing recorded.
      CResizeDialog::done(2);
      return;
    case Saved::Yes:
      break;
  }
  try {
    const LONG row = list_.SelectedRow();
    if (row >= 0) {
      com::ComPtr<ITabuRow> selected = list_.GetRow(row);
      const std::string id = CTabulo::RowId(selected.get());
      // A row always names a person of the book; a stranger is not recorded.
      if (book_->Lookup(id) != nullptr) book_->SetLastSelected(id);
    }
  } catch (const std::exception&) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR,
                                      "CMainFormDlg::OnClose - unexpected error setting last selected");
  }
  done(1);
}

void CMainFormDlg::closeEvent(QCloseEvent* event) {
  if (isVisible()) OnClose(false);
  // A book that could not be saved, and the user stays, keeps the window.
  if (isVisible())
    event->ignore();
  else
    event->accept();
}

void CMainFormDlg::reject() {
  // Escape: nothing saved; with changes not in the file the user is told
  // what is not written first.
  if (modified_ && !AskCloseWithoutSaving(std::string())) return;
  CResizeDialog::reject();
}

void CMainFormDlg::accept() {
  // Enter (the dialog's default OK) saves nothing: with changes it asks as
  // Escape does, so that nothing is left unsaved without a question.
  if (modified_) {
    reject();
    return;
  }
  CResizeDialog::accept();
}

bool CMainFormDlg::eventFilter(QObject* watched, QEvent* event) {
  // The list's grid takes every key it gets; Escape there leaves the
  // window as it does elsewhere in it (an edit in a cell has its own
  // editor, which takes its Escape itself).
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      reject();
      return true;
    }
  }
  return CResizeDialog::eventFilter(watched, event);
}

void CMainFormDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F1: OnCommand(ID_HELP); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;  // the dialog's default OK: nothing saved
    default: CResizeDialog::keyPressEvent(event);
  }
}

void CMainFormDlg::OnNewEntry() {
  com::ComPtr<ITabuRow> row = list_.AddRow();
  CTabulo::SetText(row.get(), 0, Text(IDS_NEW_ENTRY).toStdString());
  const LONG last = list_.GetRowCount() - 1;
  OnRowInserted(last);
  EditRow(last);
}

void CMainFormDlg::OnRowInserted(LONG rowIndex) {
  Guarded("OnRowInserted", [&] {
    com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
    if (!row) return;
    const std::string id = ids_.CreateId();
    CTabulo::SetRowId(row.get(), id);
    CPerson* person = book_->NewPerson(id);
    if (person == nullptr) return;
    CTelecommunicationCollection* numbers = person->GetTelecommunications();
    const struct {
      int type, place;
      bool main;
    } entries[] = {{ZEL_TK_PHONE, TK_PLACE_BUSINESS, true},
                   {ZEL_TK_PHONE, TK_PLACE_PRIVATE, false},
                   {ZEL_TK_PHONE, TK_PLACE_MOBILE, false},
                   {ZEL_TK_FAX, TK_PLACE_BUSINESS, true}};
    for (const auto& e : entries) {
      CTelecommunication* t = numbers->NewTelecommunication(ids_.CreateId());
      if (t == nullptr) continue;
      t->SetType(e.type);
      t->SetPlace(e.place);
      t->SetMainTC(e.main);
    }
    if (CAddress* address = person->GetAddresses()->NewAddress(ids_.CreateId())) {
      address->SetPlace(ADDRESS_PLACE_BUSINESS);
      address->SetMainAddress(true);
    }
    for (LONG column = 0; column <= 5; ++column) {
      const com::Variant v = CTabulo::Value(row.get(), column);
      if (v.vt != VT_BSTR) continue;
      const std::string text = com::BstrToUtf8(v.bstrVal);
      switch (column) {
        case 0: person->SetName(text); break;
        case 1: person->SetCompany(text); break;
        case 2: person->SetJobTitle(text); break;
        case 3:
        case 4:
          if (CTelecommunication* main = numbers->FindMain(column == 3 ? ZEL_TK_PHONE : ZEL_TK_FAX))
            main->SetNumber(text);
          break;
        default: person->SetEMail(text);
      }
    }
    modified_ = true;
  });
}

void CMainFormDlg::EditRow(LONG rowIndex) {
  Guarded("EditRow", [&] {
    com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
    if (!row) return;
    CPerson* person = book_->Lookup(CTabulo::RowId(row.get()));
    if (person == nullptr) return;
    CPersonDetailDlg detail(person, manager_, this);
    if (hmqt::ExecDialog(detail) == 1) {
      FillRow(row.get(), *person, true);
      modified_ = true;
    }
    // A new entry that never got a name leaves again.
    if (CTabulo::TextValue(row.get(), 0) == Text(IDS_NEW_ENTRY).toStdString()) {
      const LONG position = CTabulo::Position(row.get());
      RemovePersonOfRow(position);
      list_.DeleteRow(position);
    }
  });
}

void CMainFormDlg::OnItemEditEnd(LONG rowIndex, LONG column, const VARIANT& value) {
  if (rowIndex == -1) return;
  Guarded("OnItemEditEnd", [&] {
    com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
    CPerson* person = row ? book_->Lookup(CTabulo::RowId(row.get())) : nullptr;
    if (person != nullptr) {
      const bool isText = value.vt == VT_BSTR;
      const std::string text = isText ? com::BstrToUtf8(value.bstrVal) : std::string();
      switch (column) {
        case 0:
          if (isText) person->SetName(text);
          break;
        case 1:
          if (isText) person->SetCompany(text);
          break;
        case 2:
          if (isText) person->SetJobTitle(text);
          break;
        case 3:
        case 4:
          if (CTelecommunication* main =
                  person->GetTelecommunications()->FindMain(column == 3 ? ZEL_TK_PHONE : ZEL_TK_FAX))
            main->SetNumber(text);
          break;
        case 5:
          if (isText) person->SetEMail(text);
          break;
        default: break;
      }
    }
  });
  modified_ = true;
}

void CMainFormDlg::RemovePersonOfRow(LONG rowIndex) {
  com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
  if (!row) return;
  book_->DeletePerson(CTabulo::RowId(row.get()));
  modified_ = true;
}

void CMainFormDlg::OnEntryDelete(LONG rowIndex) {
  // Not vetoed; the person goes once the list has removed the row.
  Guarded("OnEntryDelete", [&] {
    com::ComPtr<ITabuRow> row = list_.GetRow(rowIndex);
    if (row) pendingDeletes_[rowIndex] = CTabulo::RowId(row.get());
  });
}

void CMainFormDlg::OnEntryDeleteEnd(LONG rowIndex) {
  auto it = pendingDeletes_.find(rowIndex);
  if (it == pendingDeletes_.end()) return;
  book_->DeletePerson(it->second);
  pendingDeletes_.erase(it);
  modified_ = true;
}

void CMainFormDlg::OnListHelp(LONG command) {
  if (manager_ != nullptr) manager_->FireListHtmlHelp(command);
}

void CMainFormDlg::OnDeleteSelected() {
  std::vector<LONG> rows = list_.SelectedPositions();
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());
  if (hmqt::AskQuestion(this, Text(IDS_CAPTION).toStdString(), Text(IDS_SURE).toStdString(),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        QMessageBox::Yes) != QMessageBox::Yes)
    return;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0) continue;
    RemovePersonOfRow(*it);
    list_.DeleteRow(*it);
  }
  modified_ = true;
}

void CMainFormDlg::OnAbout() {
  QDialog about(this);
  about.setObjectName("100");
  about.setWindowTitle(QString::fromUtf8("Info über Adressbuch"));
  about.setFont(DialogFont());
  about.setFixedSize(DluSize(200, 60));
  auto* icon = new QLabel(&about);
  icon->setPixmap(BookIcon().pixmap(32, 32));
  icon->setGeometry(Dlu(8, 10, 24, 24));
  auto* text = new QLabel("Adressbuch Version 2.4", &about);
  text->setGeometry(Dlu(40, 14, 110, 12));
  auto* ok = new QPushButton("OK", &about);
  ok->setObjectName("1");
  ok->setDefault(true);
  ok->setGeometry(Dlu(143, 40, 50, 14));
  connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
  hmqt::ExecDialog(about);
}

}  // namespace kontakta
