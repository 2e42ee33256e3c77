/*
 * Shows a fixed table of example values in a COM list control and lets the user take the number of
 * one row. A Table supplies caption, columns, rows and the column that holds the value; the two
 * derived dialogs add their own widgets and size. OnInitDialog creates and fills the control, the
 * sink forwards its focus and double-click events, and the focus handler stores the number in
 * m_dValue and enables OK. Callers read m_dValue once the dialog was accepted.
 */
#include "layers/CExampleTableDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/ControlHost.h"
#include "layers/DialogSupport.h"
#include "tabulo.h"

using guikit::CResizeDialog;

// Hands the list's two events the dialog uses to it.
class CExampleTableDlg::Sink : public _DTabuloEventsSink {
 public:
  explicit Sink(CExampleTableDlg* dialog) : dialog_(dialog) {}
  HRESULT FocusChanged(LONG row, LONG column, BOOL*) override {
    if (dialog_) dialog_->OnFocusChanged(row, column);
    return S_OK;
  }
  HRESULT ItemDblClick(LONG row, LONG column, BOOL*) override {
    if (dialog_) dialog_->OnItemDblClick(row, column);
    return S_OK;
  }
  CExampleTableDlg* dialog_;
};

CExampleTableDlg::CExampleTableDlg(const Table& table, QWidget* parent)
    : CResizeDialog(table.templateId, parent), table_(table) {
  setWindowTitle(QString::fromUtf8(table.caption));
  host_ = new hmqt::ControlHost(this);
  host_->setObjectName("769");
  host_->setMinimumHeight(120);
  below_ = new QWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(host_, 1);
  layout->addWidget(below_);
  layout->addWidget(merulin::OkCancelButtons(this));
}

CExampleTableDlg::~CExampleTableDlg() {
  // The control may still hold the sink and send events while it is torn down, so the back pointer
  // is cleared before Destroy; from then on the sink only answers S_OK.
  if (sink_) sink_->dialog_ = nullptr;
  host_->Destroy();
}

void CExampleTableDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // OK stays disabled until OnFocusChanged has read a number. That also covers the early return
  // below, when the control could not be created and there is nothing to choose.
  merulin::OkButton(this)->setEnabled(false);
  if (host_->Create("TABULO.TabuloCtrl.1") != S_OK) {
    merulin::Log(3, std::string("CExampleTableDlg::OnInitDialog - list control not available"));
    return;
  }
  sink_ = new Sink(this);
  host_->Advise(static_cast<IDispatch*>(sink_.get()), DIID__DTabuloEvents);
  _DTabuloClient list(host_->dispatch());
  list.put_ReadOnly(TRUE);
  list.put_EditRow(FALSE);
  for (const Column& c : table_.columns) {
    com::ComPtr<IDispatch> column;
    list.AddColumn(com::Bstr(c.name), c.width, static_cast<DataType>(c.dataType), ColumnType_Readonly,
                   column.GetAddressOf());
    // A negative decimals value, here -1, leaves the column's format alone; 2 asks for two places.
    com::ComPtr<ITabuColumn> as;
    if (c.decimals >= 0 && column && column.As(as) == S_OK) as->put_DecimalPlace(c.decimals);
  }
  // COM's marker for an omitted optional argument, passed for the first two parameters of AddRow.
  com::Variant missing;
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  for (const std::vector<Cell>& cells : table_.rows) {
    com::ComPtr<IDispatch> added;
    list.AddRow(missing, missing, added.GetAddressOf());
    com::ComPtr<ITabuRow> row;
    if (!added || added.As(row) != S_OK) continue;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // Cells pair with columns by index, so a row must not have more cells than the table has
      // columns. The column's type decides which half of the cell counts: under an R8 column
      // {0.05, nullptr} gives the double 0.05, under a text column the text is used.
      const long type = table_.columns[i].dataType;
      if (type == DataType_I4)
        row->put_Value(static_cast<LONG>(i), com::Variant(static_cast<LONG>(cells[i].number)));
      else if (type == DataType_R8)
        row->put_Value(static_cast<LONG>(i), com::Variant(cells[i].number));
      else
        row->put_Value(static_cast<LONG>(i), com::Variant(cells[i].text));
    }
  }
  list.RestoreProfile(com::Bstr(table_.section));
  if (table_.placement != nullptr) RestoreWindowPlacement(table_.placement);
}

void CExampleTableDlg::OnFocusChanged(long row, long column) {
  // A cell: the list also reports a focus row without a column (-1) when
  // it first gets the keyboard focus.
  if (row < 0 || column < 0 || !host_->hasControl()) return;
  _DTabuloClient list(host_->dispatch());
  com::ComPtr<IDispatch> found;
  com::ComPtr<ITabuRow> at;
  if (list.GetRow(row, found.GetAddressOf()) != S_OK || !found || found.As(at) != S_OK) return;
  com::Variant value;
  // The number comes from the table's value column, not from the focused cell: in kDuTable a focus
  // on the first description still gives 0.05. A failure on the way leaves the earlier value and
  // the state of OK unchanged.
  if (at->get_Value(table_.valueColumn, &value) != S_OK) return;
  com::Variant real;
  if (VariantChangeType(&real, &value, 0, VT_R8) != S_OK) return;
  m_dValue = real.dblVal;
  merulin::OkButton(this)->setEnabled(true);
}

void CExampleTableDlg::OnItemDblClick(long, long) {
  if (merulin::OkButton(this)->isEnabled()) accept();
}

void CExampleTableDlg::accept() {
  // Column layout and window placement are stored on acceptance, not on Cancel. The test is needed
  // because the control may never have been created.
  if (host_->hasControl()) _DTabuloClient(host_->dispatch()).StoreProfile(com::Bstr(table_.section));
  if (table_.placement != nullptr) SaveWindowPlacement(table_.placement);
  CResizeDialog::accept();
}

namespace {

const CExampleTableDlg::Table kDuTable{
    1207,
    "Beispiele für U-Wert Zuschlagswerte Umkehrdächer",
    "DUTableDlg",
    "DUTableDlg",
    {{"Beschreibung", 390, DataType_BStr, -1}, {"Zuschlagswert dU [W/m²K]", 170, DataType_R8, 2}},
    {{{0, "Anteil Wärmedurchlasswiderstand raumseitig unter 10%"}, {0.05, nullptr}},
     {{0, "Anteil Wärmedurchlasswiderstand raumseitig 10% bis 50%"}, {0.03, nullptr}},
     {{0, "Anteil Wärmedurchlasswiderstand raumseitig über 50%"}, {0, nullptr}}},
    1};

// The null placement name turns off saving and restoring the window position, which suits the
// fixed size of this dialog. The value column is 2, counted from zero, so the row numbered 2
// yields 0.2.
const CExampleTableDlg::Table kRuTable{
    1513,
    "Wärmedurchlasswiderstand unbeheizter Räume (nach EN ISO 6946)",
    "RUTableDlg",
    nullptr,
    {{"Nr", 50, DataType_I4, -1}, {"Beschreibung des Daches", 770, DataType_BStr, -1},
     {"Ru [m²K/W]", 100, DataType_R8, 2}},
    {{{1, nullptr}, {0, "Ziegeldach ohne Pappe, Schalung oder Ähnliches"}, {0.06, nullptr}},
     {{2, nullptr},
      {0, "Plattendach oder Ziegeldach mit Pappe oder Schalung oder ähnlichem unter den Ziegeln"},
      {0.2, nullptr}},
     {{3, nullptr},
      {0, "Wie 2, jedoch mit Aluminiumverkleidung oder einer anderen Oberfläche mit geringem "
          "Emissionsgrad an der Dachunterseite"},
      {0.3, nullptr}},
     {{4, nullptr}, {0, "Dach mit Schalung und Pappe"}, {0.3, nullptr}}},
    2};

}  // namespace

DUTableDlg::DUTableDlg(QWidget* parent) : CExampleTableDlg(kDuTable, parent) {
  // The list keeps its distance to the four edges (it grows with the
  // window), the buttons theirs to the right and bottom edges.
  SetMinTrackSize(350, 250);
  resize(620, 260);
}

CUnheatedRoomsDlg::CUnheatedRoomsDlg(QWidget* parent) : CExampleTableDlg(kRuTable, parent) {
  auto* layout = new QVBoxLayout(Below());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* others = new QLabel("Andere Räume:", Below());
  auto* t1074 = new QLabel(
      "Wenn das Gebäude einen kleinen, mit ihm verbundenen unbeheizten Raum besitzt, kann der "
      "Wärmedurchgangskoeffizient bestimmt werden, indem der unbeheizte Raum zusammen mit seinen "
      "Außenbauteilen so behandelt wird, als wäre er eine zusätzliche homogene Schicht mit einem "
      "Wärmedurchlasswiderstand Ru, der sich ergibt nach:",
      Below());
  t1074->setObjectName("1074");
  // Shown as text only, nothing here computes it. With Ai = 20 and Ae = 40 it gives 0,09 + 0,4 ·
  // 0,5 = 0,29, which meets the condition Ru < 0,5 stated below.
  auto* formula = new QLabel("<b>R<sub>u</sub> = 0,09 + 0,4 · A<sub>i</sub> / A<sub>e</sub></b>", Below());
  formula->setObjectName("146");
  formula->setAlignment(Qt::AlignCenter);
  auto* t1075 = new QLabel(
      "unter der Bedingung, dass Ru < 0,5 m²K/W. Dabei ist Ai die Gesamtfläche aller Bauteile "
      "zwischen Innenraum und unbeheiztem Raum und Ae die Gesamtfläche aller Bauteile zwischen "
      "unbeheiztem Raum und Außenumgebung.",
      Below());
  t1075->setObjectName("1075");
  for (QLabel* l : {t1074, t1075}) l->setWordWrap(true);
  layout->addWidget(others);
  layout->addWidget(t1074);
  layout->addWidget(formula);
  layout->addWidget(t1075);
  auto* top = new QLabel("Dachräume:", this);
  // The base constructor installed a QVBoxLayout, so the cast holds; index 0 puts the heading
  // above the list.
  static_cast<QVBoxLayout*>(this->layout())->insertWidget(0, top);
  setFixedSize(960, 430);
}
