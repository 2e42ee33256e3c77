/*
 * Lets the user enter three numbers, X, Y and Z. OnInitDialog copies m_dX, m_dY and m_dZ into the
 * fields and accept copies them back, so a caller sets the members before running the dialog and
 * reads them after it was accepted.
 */
#include "pages/CViewSelectDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "guikit/CPatternEdit.h"
#include "layers/DialogSupport.h"

using guikit::CPatternEdit;
using guikit::CResizeDialog;

namespace merulin {

CViewSelectDlg::CViewSelectDlg(QWidget* parent) : CResizeDialog(1503, parent) {
  setWindowTitle(QString::fromUtf8("Auswahl Ansicht"));
  auto* fields = new QHBoxLayout;
  auto add = [&](const char* label, int id) {
    auto* edit = new CPatternEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(70);
    fields->addWidget(new QLabel(QString::fromUtf8(label), this));
    fields->addWidget(edit);
    return edit;
  };
  x_ = add("X:", 1039);
  y_ = add("Y:", 1038);
  z_ = add("Z:", 1040);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(OkCancelButtons(this));
}

// Finds a field by the object name the constructor gave it, the id written as digits; null for an
// id without a field.
CPatternEdit* CViewSelectDlg::Field(int id) const { return findChild<CPatternEdit*>(QString::number(id)); }

void CViewSelectDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  const std::pair<CPatternEdit*, double> fields[] = {{x_, m_dX}, {y_, m_dY}, {z_, m_dZ}};
  for (const auto& [edit, value] : fields) {
    edit->SetType(4, 2);
    edit->SetDouble(value);
  }
}

// The members change only here, so a cancelled dialog leaves them as they were.
void CViewSelectDlg::accept() {
  m_dX = x_->GetDouble();
  m_dY = y_->GetDouble();
  m_dZ = z_->GetDouble();
  CResizeDialog::accept();
}

}  // namespace merulin
