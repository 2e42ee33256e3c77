// A layer page for the owners' tests that count calls or need no list
// control: a plain table of the grid columns, its share, its U-value and
// the main-layer marks; installed as the page makers while it lives. The
// tests of the real page's joining use the layer editing's page.
#pragma once

#include <QHeaderView>
#include <QTableWidget>

#include "layers/DiffusionSettings.h"
#include "pages/LayerPages.h"
#include "physics/CCalc6946.h"
#include "guikit/CResizeDialog.h"

namespace pagestest {

// One grid row: material, thickness in the unit, λ, µ1, µ2, Sd, hatching,
// texture, main mark.
struct Row {
  const char* material;
  double thickness, lambda, mue, mue2, sd;
  int displayType;
  const char* texture = "";
  bool main = false;
};

class FakeLayerPage : public QTableWidget, public merulin::ILayerPage {
 public:
  FakeLayerPage(CLayerPageHost& owner, std::string name, QWidget* parent)
      : QTableWidget(0, 13, parent), owner_(owner), name_(std::move(name)) {
    setHorizontalHeaderLabels({"Nr.", "Gruppe", "Material", "Dicke", "Lambda", "µ1", "µ2", "Dichte", "Sd",
                               "Schraffur", "Textur", "H", "R"});
    horizontalHeader()->setDefaultSectionSize(70);
  }
  void AddRow(const Row& r) {
    const int at = rowCount();
    insertRow(at);
    const QString cells[13] = {QString::number(at + 1), "", r.material, Num(r.thickness), Num(r.lambda),
                               Num(r.mue), Num(r.mue2), "", Num(r.sd),
                               guikit::CResizeDialog::GetDisplayTypeText(r.displayType), r.texture, r.main ? "1" : "0",
                               ""};
    for (int c = 0; c < 13; ++c) setItem(at, c, new QTableWidgetItem(cells[c]));
  }
  static QString Num(double v) { return QString::number(v, 'g', 12); }

  // ILayerPageStore
  bool Prepare() override { return true; }
  bool StoreMainLayer(IUnknown*) override { return true; }
  bool StoreLayer(IUnknown*) override { return true; }
  std::string GetLayerName() override { return name_; }
  // ILayerPage
  QWidget* Widget() override { return this; }
  void Create() override { ++created; }
  void SetLayerPart(double fraction) override { share = fraction; }
  double GetLayerPart() override { return share; }
  void CalcUValue(double, double) override { ++calculated; }
  int GetLayerCount() override { return rowCount(); }
  bool GetLayerValue(int row, double& d, double& lambda, int& type) override {
    if (row < 0 || row >= rowCount()) return false;
    d = GetCell(row, 3).toDouble() / 1000.0;
    lambda = GetCell(row, 4).toDouble();
    type = guikit::CResizeDialog::GetDisplayTypeIndex(GetCell(row, 9));
    return true;
  }
  QString GetCell(int row, int column) override {
    QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
  }
  void CopyLayers(ILayerPage& source) override {
    for (int r = 0; r < source.GetLayerCount(); ++r) {
      const int at = rowCount();
      insertRow(at);
      for (int c = 0; c < 13; ++c) setItem(at, c, new QTableWidgetItem(source.GetCell(r, c)));
    }
  }
  void ClearMainLayer() override { ++cleared; }

  double share = 1.0;
  int calculated = 0, cleared = 0, created = 0;

 private:
  CLayerPageHost& owner_;
  std::string name_;
};

// Installs makers of fake pages while it lives.
class FakePages {
 public:
  FakePages() : saved_(merulin::InstalledLayerPages()) {
    merulin::LayerPageMakers& m = merulin::InstalledLayerPages();
    m.empty = [](CLayerPageHost& owner, bool, const std::string& caption, bool, QWidget* parent) {
      return new FakeLayerPage(owner, caption, parent);
    };
    m.fromLayers = [](CLayerPageHost& owner, bool, IUnknown*, double share, bool,
                      const std::string& caption, QWidget* parent) {
      auto* page = new FakeLayerPage(owner, caption, parent);
      page->share = share;
      return page;
    };
    m.copy = [](CLayerPageHost& owner, merulin::ILayerPage& source, bool, QWidget* parent) {
      auto* page = new FakeLayerPage(owner, source.GetLayerName(), parent);
      page->share = source.GetLayerPart();
      page->CopyLayers(source);
      return page;
    };
  }
  ~FakePages() { merulin::InstalledLayerPages() = saved_; }

 private:
  merulin::LayerPageMakers saved_;
};

// The inside-insulated brick wall: plasterboard, mineral wool, brick,
// render (thicknesses in millimetres).
inline void FillBrickWall(FakeLayerPage& page) {
  page.AddRow({"Gipskartonplatte", 12.5, 0.25, 10, 10, 0, 8});
  page.AddRow({"Mineralwolle", 60, 0.048, 1, 1, 0, 2});
  page.AddRow({"Vollziegel", 240, 0.81, 10, 10, 0, 3});
  page.AddRow({"Außenputz", 20, 1.0, 35, 35, 0, 1});
}

}  // namespace pagestest
