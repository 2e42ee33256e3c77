// The document view: the main window's central widget, one tab control
// (1039) holding the three pages "Bauteilbearbeitung", "Bauteilvergleich"
// and "Berichte". It passes the document's hints on to the pages, routes
// print, preview and export to the report page, and locks the tabs while
// no element is shown or one is edited. The tab control scrolls inside the
// view where the view is smaller than the pages' layout; the view keeps its
// scroll position when the focus widget goes away (only the user's Tab
// scrolls to the next one). Ctrl+Tab and Ctrl+Shift+Tab step through the
// enabled tabs, round.
//
// Hints: 4 and 8 reach only the report page, 6 the main page's
// recalculation and the report page, every other hint all three pages; after them, for 5, a
// project without a name asks for its project data. Updates before the
// first initial update and updates from inside an update are dropped.
#pragma once

#include <functional>

#include "app/CVokDoc.h"
#include "pages/PageContext.h"

class QScrollArea;

namespace guikit {
class CXTabCtrl;
}  // namespace guikit

namespace merulin {

class CVokView : public ::CVokView {
 public:
  // Makes a page as a child of the tab control; the widget must also be an
  // IVokPage. The default pages are the program's own.
  using PageMaker = std::function<QWidget*(CVokView& view, QWidget* parent)>;
  struct Pages {
    PageMaker main, compare, report;
  };
  static Pages DefaultPages();

  explicit CVokView(PageContext context, QWidget* parent = nullptr);
  CVokView(PageContext context, Pages pages, QWidget* parent = nullptr);
  ~CVokView() override;

  // The first call makes the pages; later ones do nothing but hint 0.
  void OnInitialUpdate();
  void OnUpdate(int hint) override;
  // The main page's question about an element being edited.
  bool QueryLeaveElement(std::string* dropped) override;
  // Lock: only the main page's tab can be chosen.
  void SetLock(bool lock);
  // Selects the next enabled tab in that direction (+1, -1), round from
  // the last to the first; false when there is none.
  bool StepTab(int direction);
  // The size that shows the pages whole, without scrolling.
  QSize sizeHint() const override;
  bool IsLocked() const { return locked_; }
  bool IsInitialised() const { return initialised_; }

  guikit::CXTabCtrl* Tabs() const { return tabs_; }
  // The area the tab control scrolls in where the view is smaller than the
  // pages' layout.
  QScrollArea* PageArea() const { return scroll_; }
  IVokPage* Page(int index) const;
  QWidget* PageWidget(int index) const;
  const PageContext& Context() const { return context_; }
  CVokDoc& Document() const { return GetDocument(); }

  // Print, preview and export: enabled on the report tab with a report.
  bool IsReportCommandEnabled() const;
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnExport();
  // Renews the three commands' enabled state in the main window.
  void RefreshCommands();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The pages follow the tab control's size (its layout may size it after
  // the view's own resize).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Every page on the tab control's page area.
  void PlacePages();
  PageContext context_;
  Pages pages_;
  QScrollArea* scroll_;
  guikit::CXTabCtrl* tabs_;
  QWidget* main_ = nullptr;
  QWidget* compare_ = nullptr;
  QWidget* report_ = nullptr;
  bool initialised_ = false;
  bool locked_ = false;
  bool updating_ = false;
};

}  // namespace merulin
