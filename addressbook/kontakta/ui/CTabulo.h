// The host side of the list control: a widget over the control made by its
// class id, its stored settings, and the members the address book's
// windows use, each calling the control's dispatch interface by its
// dispatch id (through the generated client).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/Variant.h"
#include "hmqt/ControlHost.h"
#include "tabulo.h"

namespace kontakta {

class CTabulo {
 public:
  // The settings a dialog keeps with the control.
  struct Settings {
    bool editRow = true, hGrid = true, vGrid = true;
    long gsType = 0;
    bool showSelAlways = true, readOnly = false, singleSelect = false, noHeader = false,
         allowColumnRemoval = false, buttonBar = true, buttonNew = true, buttonDelete = true,
         buttonCopy = false, buttonUp = true, buttonDown = true, vScrollBar = true, hScrollBar = true;
  };

  // The host widget goes into parent under the control id's name.
  CTabulo(QWidget* parent, int controlId);
  // Makes the control by class id with the settings and connects the sink
  // to its events; the failing step's HRESULT.
  HRESULT Create(const Settings& settings, IDispatch* sink);
  // Takes the control down (sinks first) while the window still lives.
  void Destroy();
  hmqt::ControlHost* Host() const { return host_; }

  LONG GetRowCount();
  com::Variant GetSelectedRows();
  void SetSelectedRows(const VARIANT& rows);
  LONG GetSelectedRowCount();
  // The positions of the selected rows (empty when none).
  std::vector<LONG> SelectedPositions();
  // The selected row's position when exactly one row is selected, else -1.
  LONG SelectedRow();

  com::ComPtr<ITabuColumn> AddColumn(const QString& name, LONG width, LONG dataType, LONG columnType);
  // Appends an empty row (both arguments missing).
  com::ComPtr<ITabuRow> AddRow();
  void DeleteRow(LONG position);
  com::ComPtr<ITabuRow> GetRow(LONG position);
  void SortColumn(LONG column, bool ascending);
  bool SetSelectedRow(LONG row);
  com::ComPtr<ITabuRow> GetRowWithId(const std::string& id);
  bool ExportExcel(bool newMap, bool onlySelected, const QString& title, const QString& comments);
  bool CopyToClipboard(bool onlySelected);
  void StoreProfile(const QString& section);
  void RestoreProfile(const QString& section);

  // Row members (ITabuRow).
  static std::string RowId(ITabuRow* row);
  static void SetRowId(ITabuRow* row, const std::string& id);
  static com::Variant Value(ITabuRow* row, LONG column);
  // A cell's text; "" when the cell holds no text.
  static std::string TextValue(ITabuRow* row, LONG column);
  static void SetValue(ITabuRow* row, LONG column, const VARIANT& value);
  static void SetText(ITabuRow* row, LONG column, const std::string& text);
  static LONG Position(ITabuRow* row);

  // A VARIANT holding an array of texts, as a column's ComboList takes it.
  static com::Variant TextArray(const std::vector<QString>& texts);
  // A VARIANT holding an array of 4-byte integers.
  static com::Variant PositionArray(const std::vector<LONG>& positions);

 private:
  com::ComPtr<ITabuRow> RowOf(IDispatch* object);
  hmqt::ControlHost* host_;
  _DTabuloClient client_;
};

}  // namespace kontakta
