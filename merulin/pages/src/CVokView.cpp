#include "pages/CVokView.h"

#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "com/Bstr.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/Strings.h"
#include "pages/CVokFormCompareDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "quadrel.h"
#include "shell/CMainFrame.h"

using guikit::CXTabCtrl;
using guikit::LoadString;

namespace merulin {

namespace {

// The pages' insets from the tab control's right and bottom edges.
constexpr int kPageRight = 6, kPageBottom = 7;

// The view's scroll area. QScrollArea brings the widget that gets the
// focus into view whenever the focus moves on to the next widget; Qt moves
// it on by itself too when the focus widget is disabled or hidden (a page
// that changes its mode after a save, or while a dialog is open), and the
// view then jumped by itself. Here only a move from a widget that could
// keep the focus (the user's Tab or Shift+Tab) scrolls; the scroll position
// stays where the focus widget went away.
class PageScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  bool focusNextPrevChild(bool next) override {
    const QWidget* from = window()->focusWidget();
    if (from && from->isVisible() && from->isEnabled()) return QScrollArea::focusNextPrevChild(next);
    return QWidget::focusNextPrevChild(next);
  }
};

// The report tab where the maker of the view gives none (the program's
// own pages, ApplicationPages, give the report page): an empty page.
class EmptyPage : public QWidget, public IVokPage {
 public:
  explicit EmptyPage(QWidget* parent) : QWidget(parent) {}
  void OnUpdateDialog(int) override {}
};

}  // namespace

CVokView::Pages CVokView::DefaultPages() {
  Pages pages;
  pages.main = [](CVokView& view, QWidget* parent) -> QWidget* {
    return new CVokFormMainDlg(view.Context(), &view, parent);
  };
  pages.compare = [](CVokView& view, QWidget* parent) -> QWidget* {
    return new CVokFormCompareDlg(view.Context(), parent);
  };
  pages.report = [](CVokView&, QWidget* parent) -> QWidget* { return new EmptyPage(parent); };
  return pages;
}

CVokView::CVokView(PageContext context, QWidget* parent) : CVokView(context, DefaultPages(), parent) {}

CVokView::CVokView(PageContext context, Pages pages, QWidget* parent)
    : ::CVokView(*context.document, parent), context_(std::move(context)), pages_(std::move(pages)) {
  setObjectName("101");
  // The tab control fills the view; where the view is smaller than the
  // pages' layout (a notebook's screen), it scrolls.
  scroll_ = new PageScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  tabs_ = new CXTabCtrl(scroll_);
  tabs_->setObjectName("1039");
  scroll_->setWidget(tabs_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(scroll_);
  tabs_->installEventFilter(this);
  tabs_->SetSelChangeHandler([this](int) {
    PlacePages();
    RefreshCommands();
  });
  // Ctrl+Tab and Ctrl+Shift+Tab step through the enabled tabs from
  // anywhere in the main window (the pages' own tab controls keep
  // Ctrl+Left and Ctrl+Right).
  const struct {
    QList<QKeySequence> keys;
    int direction;
  } steps[] = {{{QKeySequence(Qt::CTRL | Qt::Key_Tab)}, +1},
               {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
                -1}};
  for (const auto& step : steps) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(step.keys);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, direction = step.direction] { StepTab(direction); });
  }
  if (context_.frame) {
    // The frame may outlive the view: the handlers hold it weakly.
    QPointer<CVokView> self(this);
    context_.frame->ConnectCommand(CMainFrame::ID_FILE_PRINT, [self] {
      if (self) self->OnFilePrint();
    }, false);
    context_.frame->ConnectCommand(CMainFrame::ID_PREVIEW, [self] {
      if (self) self->OnFilePrintPreview();
    }, false);
    context_.frame->ConnectCommand(CMainFrame::ID_EXPORT, [self] {
      if (self) self->OnExport();
    }, false);
  }
}

CVokView::~CVokView() = default;

void CVokView::OnInitialUpdate() {
  OnUpdate(CVokDoc::kConfigurations);
  if (initialised_) return;
  CVokDoc& doc = GetDocument();
  doc.ReloadTextures();
  doc.ReloadTemplates();
  struct Made {
    const PageMaker& make;
    QWidget*& page;
    int caption;
  } made[] = {{pages_.main, main_, 61534}, {pages_.compare, compare_, 61535}, {pages_.report, report_, 61537}};
  for (Made& m : made) {
    if (!m.make) continue;
    m.page = m.make(*this, tabs_);
    if (m.page) tabs_->AddTab(m.page, LoadString(m.caption), 0);
  }
  // The tab control is never smaller than the largest page needs, with the
  // tab row and the insets of PlacePages: below that the view scrolls.
  QSize pages;
  for (const Made& m : made)
    if (m.page) pages = pages.expandedTo(m.page->minimumSize());
  tabs_->setMinimumSize(pages + QSize(4 + kPageRight, tabs_->GetPageOffset().y() + kPageBottom));
  SetLock(locked_);
  initialised_ = true;
  PlacePages();
  RefreshCommands();
}

bool CVokView::StepTab(int direction) {
  const int count = tabs_->GetItemCount();
  for (int step = 1; step < count; ++step) {
    const int index = ((tabs_->GetCurSel() + direction * step) % count + count) % count;
    if (!tabs_->IsTabEnabled(index)) continue;
    // The focus on the tab control, which frames the chosen tab (the
    // focus widget on the page left behind is hidden now).
    tabs_->setFocus(Qt::TabFocusReason);
    return tabs_->SelectTab(index);
  }
  return false;
}

QSize CVokView::sizeHint() const {
  // The pages whole, unscrolled: the tab control's minimum (the largest
  // page with the tab row) inside the view's margins.
  if (tabs_->minimumSize().isEmpty()) return ::CVokView::sizeHint();
  return tabs_->minimumSize().grownBy(layout()->contentsMargins());
}

IVokPage* CVokView::Page(int index) const { return dynamic_cast<IVokPage*>(PageWidget(index)); }

QWidget* CVokView::PageWidget(int index) const {
  switch (index) {
    case 0: return main_;
    case 1: return compare_;
    case 2: return report_;
    default: return nullptr;
  }
}

void CVokView::OnUpdate(int hint) {
  if (!initialised_ || updating_) return;
  updating_ = true;
  Guarded("CVokView::OnUpdate", [&] {
    if (hint == CVokDoc::kTemplates || hint == CVokDoc::kSettings) {
      if (IVokPage* report = Page(2)) report->OnUpdateDialog(hint);
    } else if (hint == CVokDoc::kProjectData) {
      if (IVokPage* main = Page(0)) main->Recalculate();
      if (IVokPage* report = Page(2)) report->OnUpdateDialog(hint);
    } else {
      for (int i = 0; i < 3; ++i)
        if (IVokPage* page = Page(i)) page->OnUpdateDialog(hint);
      if (hint == CVokDoc::kCatalogue) {
        IZelProject* project = GetDocument().GetProject();
        if (project) {
          BSTR name = nullptr;
          const bool unnamed = SUCCEEDED(project->get_Name(&name)) && com::BstrToUtf8(name).empty();
          SysFreeString(name);
          project->Release();
          if (unnamed) {
            if (context_.projectData)
              context_.projectData();
            else if (context_.frame)
              context_.frame->RunCommand(CMainFrame::ID_KATALOGEIGENSCHAFTEN);
          }
        }
      }
    }
  });
  updating_ = false;
  RefreshCommands();
}

bool CVokView::QueryLeaveElement(std::string* dropped) {
  auto* main = dynamic_cast<CVokFormMainDlg*>(main_);
  return !main || main->QueryLeaveElement(dropped);
}

void CVokView::PlacePages() {
  PlaceTabPages(*tabs_, kPageRight, kPageBottom);
}

void CVokView::resizeEvent(QResizeEvent* event) {
  ::CVokView::resizeEvent(event);
  PlacePages();
}

bool CVokView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_ && event->type() == QEvent::Resize) PlacePages();
  return ::CVokView::eventFilter(watched, event);
}

void CVokView::SetLock(bool lock) {
  locked_ = lock;
  Guarded("CVokView::SetLock", [&] {
    if (lock) {
      for (int i = 1; i < tabs_->GetItemCount(); ++i) tabs_->EnableTab(i, false);
    } else {
      tabs_->EnableAllTabs(true);
    }
  });
}

bool CVokView::IsReportCommandEnabled() const {
  const IVokPage* report = Page(2);
  return report && tabs_->GetCurSel() == 2 && report->HasReport();
}

void CVokView::OnFilePrint() {
  if (IVokPage* report = Page(2)) report->Print();
}

void CVokView::OnFilePrintPreview() {
  if (IVokPage* report = Page(2)) report->Preview();
}

void CVokView::OnExport() {
  if (IVokPage* report = Page(2)) report->Export();
}

void CVokView::RefreshCommands() {
  if (!context_.frame) return;
  const bool enabled = IsReportCommandEnabled();
  for (int id : {CMainFrame::ID_FILE_PRINT, CMainFrame::ID_PREVIEW, CMainFrame::ID_EXPORT})
    if (QAction* action = context_.frame->Action(id)) action->setEnabled(enabled);
}

}  // namespace merulin
