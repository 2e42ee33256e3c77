// One tab of the main page's element lists: the element configurations of
// one configuration type ("WallCfg", "SlabFloorCfg" or "RoofCfg") in a
// list control (372) with "Kürzel", "U-Wert" and "Beschreibung". The
// U-value is the one the element's page shows (worked out from the
// element's layers, three decimals). Every column is at least as wide as
// its header text; "Beschreibung" takes the rest of the list's width. The
// row the user selects becomes the document's current configuration;
// showing the tab makes its selection (or none) current. Selections made
// while the list is filled are not passed on. While the choice guard
// holds (the main page edits an element), the user's choice of another
// row is put to its handler once the list has finished its change (the
// page asks there whether the edited element may be left); when the
// handler refuses, the current configuration's row is selected again.
// Rows the program selects (SetSelectedConfig) are never put to it. Tab
// leaves the list (it does not walk on to the next row).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "com/ComPtr.h"
#include "com/oleauto.h"

class CVokDoc;
namespace hmqt {
class ControlHost;
}

namespace merulin {

class CTabKatalogDlg : public QWidget {
 public:
  CTabKatalogDlg(CVokDoc& document, std::string configType, QWidget* parent = nullptr);
  ~CTabKatalogDlg() override;

  // Makes the list and its three columns; false when the list control
  // cannot be made (level 3).
  bool OnInitDialog();
  void FillConfigList();
  // A row; the U-value shown with three decimals, or as the given text.
  void AddConfigRow(const std::string& name, double uValue, const std::string& description);
  void AddConfigRow(const std::string& name, const std::string& uText, const std::string& description);
  // The U-value text (a list cell's, see UValueCellText) shown in the row of that name (the first whose "Kürzel"
  // equals it exactly): the main page's, while it edits the element.
  // False when no row has the name.
  bool ShowUValue(const std::string& name, const std::string& uText);
  // The first row whose "Kürzel" equals name exactly is selected.
  bool SetSelectedConfig(const std::string& name);
  // The U-value text the row of that name shows ("" when no row has it).
  std::string UValueShown(const std::string& name);
  // "" when no row is selected.
  std::string GetSelectedCfg();
  // The first selected row, or null.
  com::ComPtr<IDispatch> GetSelectedRow();
  void OnSelectionChanged(long row);
  // guarded: whether the user's choices are put to the handler now;
  // handler: true lets the chosen name become current, false keeps the
  // current one.
  void SetChoiceGuard(std::function<bool()> guarded, std::function<bool(const std::string& chosen)> handler) {
    guarded_ = std::move(guarded);
    choice_ = std::move(handler);
  }
  void OnShowWindow(bool shown);
  // The last column takes the width the others leave in the list's rows
  // area (never less than its header text needs).
  void FitColumns();

  const std::string& ConfigType() const { return configType_; }
  hmqt::ControlHost* List() const { return host_; }
  bool IsFilling() const { return filling_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Sink;
  void WatchList();
  int ListClientWidth() const;
  std::string CellText(IDispatch* row, long column);
  // The first row whose "Kürzel" equals name exactly; -1 when none does.
  LONG RowOf(const std::string& name);
  CVokDoc& document_;
  std::string configType_;
  hmqt::ControlHost* host_;
  com::ComPtr<Sink> sink_;
  bool filling_ = false;
  // The user's choice, decided after the list's own change.
  void DecideChoice();
  std::function<bool()> guarded_;
  std::function<bool(const std::string&)> choice_;
  bool selecting_ = false;  // inside SetSelectedConfig
  bool deciding_ = false;   // a decision is queued
  QPointer<QWidget> grid_, bar_;
  bool fitQueued_ = false;
};

}  // namespace merulin
