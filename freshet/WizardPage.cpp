/*
 * Builds the common frame of the wizard pages and turns button clicks into virtual calls that a
 * page may override. A derived page fills the column at the right through Content() and
 * AddProductList(). Every button here ends the dialog by default, and the caller reads the dialog
 * code together with PageResult() to learn which way to go.
 */
#include "WizardPage.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "update/CUpdateWorker.h"

namespace freshet {

QTreeWidget* MakeProductList(QWidget* parent, const std::vector<CUpdateWorker*>& workers) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName("productList");
  list->setColumnCount(1);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(true);
  list->setIconSize(QSize(16, 16));
  const QIcon symbol(ProductSymbol());
  for (CUpdateWorker* w : workers) {
    auto* item = new QTreeWidgetItem(list);
    // The name is copied into the row, so a later change to the worker's configuration does not
    // show in the list.
    item->setText(0, QString::fromStdString(w->Config().GetAppName()));
    item->setIcon(0, symbol);
  }
  list->setEnabled(false);
  return list;
}

WizardPage::WizardPage(Picture picture, const QString& okText, bool hasCancel) {
  setWindowTitle("Halvemark - Freshet");
  // Naming the hints one by one leaves out the minimise and maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* pic = new QLabel(this);
  pic->setPixmap(DrawPicture(picture));
  pic->setAlignment(Qt::AlignTop);
  top->addWidget(pic, 0, Qt::AlignTop);
  content_ = new QVBoxLayout;
  top->addLayout(content_, 1);
  // The stretch gives extra height to this part, keeping the line and buttons at the bottom.
  outer->addLayout(top, 1);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  back_ = new QPushButton("< Zurück", this);
  ok_ = new QPushButton(okText, this);
  ok_->setDefault(true);
  buttons->addWidget(back_);
  buttons->addWidget(ok_);
  if (hasCancel) {
    cancel_ = new QPushButton("Abbrechen", this);
    buttons->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  }
  auto* help = new QPushButton("Hilfe", this);
  help->hide();
  outer->addLayout(buttons);
  // The lambdas call the virtual functions at click time, so a derived page's override runs
  // although the connection is made in the base constructor.
  connect(back_, &QPushButton::clicked, this, [this] { OnBack(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  setMinimumWidth(560);
}

// Until a page calls this, ProductList() returns nullptr.
void WizardPage::AddProductList(const std::vector<CUpdateWorker*>& workers) {
  list_ = MakeProductList(this, workers);
  list_->setMinimumHeight(70);
  content_->addWidget(list_, 1);
}

void WizardPage::OnBack() {
  // Set before accept() closes the page: "OK" is accepted too, and by default leaves the page
  // result at 0.
  pageResult_ = -1;
  accept();
}

}  // namespace freshet
