// The example tables of the extended settings: a read-only list control
// (control 769) of examples, the value of one column taken from the row
// that last had the focus, OK enabled only after that. A double click is
// OK. The list's column layout (and, where given, the window placement)
// is restored from the dialog's profile section at start and stored on OK.
//
// DUTableDlg: example supplements dU of inverted roofs (resizable, the
// list grows with the window). CUnheatedRoomsDlg: resistances Ru of roof
// spaces, with the text on other unheated rooms and their formula.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"

namespace hmqt {
class ControlHost;
}
class QPushButton;

class CExampleTableDlg : public guikit::CResizeDialog {
 public:
  struct Column {
    const char* name;
    long width;
    long dataType;  // DataType_*
    int decimals;   // -1: none set
  };
  // One cell per column: a number (I4 or R8 column) or a text.
  struct Cell {
    double number;
    const char* text;
  };
  struct Table {
    int templateId;
    const char* caption;
    const char* section;         // the list's profile section
    const char* placement;       // window placement section, or null
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    int valueColumn;             // the column the chosen value comes from
  };

  explicit CExampleTableDlg(const Table& table, QWidget* parent = nullptr);
  ~CExampleTableDlg() override;

  // The chosen value: 0 until a row had the focus.
  double m_dValue = 0.0;

  hmqt::ControlHost* ListHost() const { return host_; }
  // The list's events, as the control delivers them.
  void OnFocusChanged(long row, long column);
  void OnItemDblClick(long row, long column);

 protected:
  void OnInitDialog() override;
  void accept() override;
  // Where a derived dialog adds what goes below the list.
  QWidget* Below() const { return below_; }

 private:
  class Sink;
  const Table& table_;
  hmqt::ControlHost* host_;
  QWidget* below_;
  com::ComPtr<Sink> sink_;
};

class DUTableDlg : public CExampleTableDlg {
 public:
  explicit DUTableDlg(QWidget* parent = nullptr);
};

class CUnheatedRoomsDlg : public CExampleTableDlg {
 public:
  explicit CUnheatedRoomsDlg(QWidget* parent = nullptr);
};
