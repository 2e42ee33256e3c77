/*
 * Asks for the top and left page margins in two spin boxes beside a picture of a page. m_nTop and
 * m_nLeft carry the values both ways: the fields are filled from them, and accept writes the
 * fields back, so a cancelled dialog leaves them as they were.
 */
#include "guikit/CPageSetupDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "guikit/Pictures.h"

namespace guikit {

namespace {
QSpinBox* MarginField(const char* id, QWidget* parent) {
  auto* field = new QSpinBox(parent);
  // The object name is the control's id as text, by which the field can be found.
  field->setObjectName(id);
  field->setRange(CPageSetupDlg::kMinimum, CPageSetupDlg::kMaximum);
  field->setKeyboardTracking(true);
  field->setMinimumWidth(70);
  return field;
}
}  // namespace

CPageSetupDlg::CPageSetupDlg(QWidget* parent) : CResizeDialog(560, parent) {
  setWindowTitle("Seite einrichten");
  auto* group = new QGroupBox("Seitenränder", this);
  auto* grid = new QGridLayout(group);
  top_ = MarginField("1109", group);
  left_ = MarginField("1110", group);
  auto* topLabel = new QLabel("&Oben:", group);
  topLabel->setBuddy(top_);
  auto* leftLabel = new QLabel("&Links:", group);
  leftLabel->setBuddy(left_);
  auto* page = new QLabel(group);
  page->setPixmap(QPixmap::fromImage(LoadPicture(685)));
  page->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The grid puts the top field above the picture and the left field beside it, with cell 0, 0
  // left empty. The stretches above and below centre the left field along the height of the page.
  auto* topRow = new QHBoxLayout;
  topRow->addWidget(topLabel);
  topRow->addWidget(top_);
  topRow->addStretch();
  grid->addLayout(topRow, 0, 1);
  auto* leftColumn = new QVBoxLayout;
  leftColumn->addStretch();
  leftColumn->addWidget(leftLabel);
  leftColumn->addWidget(left_);
  leftColumn->addStretch();
  grid->addLayout(leftColumn, 1, 0);
  grid->addWidget(page, 1, 1);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  top_->setValue(m_nTop);
  left_->setValue(m_nLeft);
}

void CPageSetupDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // The constructor has filled the fields already, but the members may have been set since then.
  top_->setValue(m_nTop);
  left_->setValue(m_nLeft);
}

void CPageSetupDlg::accept() {
  // A spin box holds only values inside 0 ... 300; a text being typed is
  // taken as it stands.
  top_->interpretText();
  left_->interpretText();
  m_nTop = top_->value();
  m_nLeft = left_->value();
  CResizeDialog::accept();
}

}  // namespace guikit
