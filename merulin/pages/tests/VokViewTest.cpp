// The document view: pages made at the first initial update, the hints
// routed to the pages, nested and early updates dropped, the lock, the
// project data asked for an unnamed catalogue, the report commands.

#include "PagesTestSupport.h"
#include "guikit/CXTabCtrl.h"
#include "pages/CVokView.h"
#include "quadrel.h"

namespace {

using merulin::CVokView;
using merulin::IVokPage;

// A page that notes what reached it ("u<hint>", "recalc") in a shared log.
class NotingPage : public QWidget, public IVokPage {
 public:
  NotingPage(QWidget* parent, std::string name, std::vector<std::string>& log)
      : QWidget(parent), name_(std::move(name)), log_(log) {}
  void OnUpdateDialog(int hint) override {
    log_.push_back(name_ + ":u" + std::to_string(hint));
    if (onUpdate) onUpdate(hint);
  }
  void Recalculate() override { log_.push_back(name_ + ":recalc"); }
  bool HasReport() const override { return report; }
  void Print() override { log_.push_back(name_ + ":print"); }
  std::function<void(int)> onUpdate;
  bool report = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class VokView : public pagestest::WithDocument {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    context.projectData = [this] { log.push_back("projectdata"); };
  }
  CVokView::Pages Noting() {
    CVokView::Pages pages;
    auto make = [this](const char* name, NotingPage*& out) {
      return [this, name, &out](CVokView&, QWidget* parent) -> QWidget* {
        out = new NotingPage(parent, name, log);
        return out;
      };
    };
    pages.main = make("main", main);
    pages.compare = make("compare", compare);
    pages.report = make("report", report);
    return pages;
  }
  void SetProjectName(const char* name) {
    IZelProject* project = doc.GetProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->put_Name(com::Bstr(name)), S_OK);
    project->Release();
  }
  std::vector<std::string> log;
  NotingPage* main = nullptr;
  NotingPage* compare = nullptr;
  NotingPage* report = nullptr;
};

TEST_F(VokView, UpdatesBeforeTheFirstInitialUpdateAndNestedOnesAreDropped) {
  CVokView view(context, Noting());
  doc.UpdateAllViews(CVokDoc::kCurrentConfiguration);
  view.OnInitialUpdate();  // its own hint 0 comes before the pages exist
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(view.Tabs()->GetItemCount(), 3);
  EXPECT_EQ(view.Tabs()->GetTabText(0), QString::fromUtf8("Bauteilbearbeitung"));
  EXPECT_EQ(view.Tabs()->GetTabText(1), QString::fromUtf8("Bauteilvergleich"));
  EXPECT_EQ(view.Tabs()->GetTabText(2), QString::fromUtf8("Berichte"));

  // A page that changes the document while it updates: the nested update
  // reaches nobody.
  main->onUpdate = [this](int hint) {
    if (hint == CVokDoc::kCurrentConfiguration) doc.UpdateAllViews(CVokDoc::kConfigurations);
  };
  doc.UpdateAllViews(CVokDoc::kCurrentConfiguration);
  EXPECT_EQ(log, (std::vector<std::string>{"main:u1", "compare:u1", "report:u1"}));

  // A later initial update passes hint 0 on and makes no pages.
  log.clear();
  view.OnInitialUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"main:u0", "compare:u0", "report:u0"}));
  EXPECT_EQ(view.Tabs()->GetItemCount(), 3);
}

TEST_F(VokView, HintsReachTheirPages) {
  CVokView view(context, Noting());
  view.OnInitialUpdate();
  SetProjectName("Haus");
  struct Case {
    int hint;
    std::vector<std::string> reached;
  } cases[] = {
      {CVokDoc::kProjectData, {"main:recalc", "report:u6"}},
      {CVokDoc::kTemplates, {"report:u4"}},
      {CVokDoc::kSettings, {"report:u8"}},
      {CVokDoc::kTextures, {"main:u2", "compare:u2", "report:u2"}},
      {CVokDoc::kCountry, {"main:u7", "compare:u7", "report:u7"}},
      {CVokDoc::kCatalogue, {"main:u5", "compare:u5", "report:u5"}},
  };
  for (const Case& c : cases) {
    log.clear();
    doc.UpdateAllViews(c.hint);
    EXPECT_EQ(log, c.reached) << c.hint;
  }
}

TEST_F(VokView, AnUnnamedCatalogueAsksForItsProjectDataAfterThePages) {
  CVokView view(context, Noting());
  view.OnInitialUpdate();
  SetProjectName("");
  doc.UpdateAllViews(CVokDoc::kCatalogue);
  EXPECT_EQ(log, (std::vector<std::string>{"main:u5", "compare:u5", "report:u5", "projectdata"}));
}

TEST_F(VokView, TheLockLeavesOnlyTheMainTab) {
  CVokView view(context, Noting());
  view.OnInitialUpdate();
  view.SetLock(true);
  EXPECT_FALSE(view.Tabs()->SelectTab(1));
  EXPECT_FALSE(view.Tabs()->SelectTab(2));
  EXPECT_TRUE(view.Tabs()->SelectTab(0));
  view.SetLock(false);
  EXPECT_TRUE(view.Tabs()->SelectTab(2));
  EXPECT_TRUE(view.Tabs()->SelectTab(1));
}

// Print, preview and export only on the report tab with a loaded report.
TEST_F(VokView, ReportCommandsFollowTheTabAndTheReport) {
  CVokView view(context, Noting());
  view.OnInitialUpdate();
  struct Case {
    int tab;
    bool loaded, enabled;
  } cases[] = {{0, true, false}, {1, true, false}, {2, false, false}, {2, true, true}};
  for (const Case& c : cases) {
    report->report = c.loaded;
    view.Tabs()->SelectTab(c.tab);
    EXPECT_EQ(view.IsReportCommandEnabled(), c.enabled) << c.tab;
  }
  log.clear();
  view.OnFilePrint();
  EXPECT_EQ(log, std::vector<std::string>{"report:print"});
}

}  // namespace
