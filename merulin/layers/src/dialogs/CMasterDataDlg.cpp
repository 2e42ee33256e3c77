#include "layers/CMasterDataDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "guikit/Strings.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/CataloguePart.h"
#include "layers/DialogSupport.h"

using guikit::CResizeDialog;
using guikit::LoadString;

namespace merulin {

CMasterDataDlg::CMasterDataDlg(int templateId, const char* part, const char* who, QWidget* parent)
    : CResizeDialog(templateId, parent), part_(part), who_(who) {
  // Selecting, searching and filtering fill the controls: the dialogs
  // mark their real changes themselves.
  SetWatchControls(false);
  keyword_ = new QLineEdit(this);
  keyword_->setObjectName("1254");
  keyword_->setMinimumWidth(200);
  searchButton_ = new QPushButton("&Suche", this);
  searchButton_->setObjectName("1255");
  nextButton_ = new QPushButton("&Weiter", this);
  nextButton_->setObjectName("1256");
  connect(searchButton_, &QPushButton::clicked, this, [this] { OnSearch(); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { OnNext(); });
  connect(keyword_, &QLineEdit::textChanged, this, [this] { OnChangeKeyword(); });
  keyword_->installEventFilter(this);
  nextButton_->installEventFilter(this);
}

QHBoxLayout* CMasterDataDlg::SearchRow() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Stichwortsuche:", this));
  row->addWidget(keyword_, 1);
  row->addWidget(searchButton_);
  row->addWidget(nextButton_);
  return row;
}

void CMasterDataDlg::ResetSearch() {
  searchPos_ = -1;
  nextButton_->setEnabled(false);
  searchButton_->setEnabled(!keyword_->text().isEmpty());
}

void CMasterDataDlg::Search(int from, bool next) {
  const QString keyword = keyword_->text().toUpper();
  if (keyword.isEmpty()) return;
  try {
    const int n = EntryCount();
    if (next && (from < 0 || from >= n)) {
      nextButton_->setEnabled(false);
      return;
    }
    const int at = SearchEntries(from, n, [&](int i) { return SelectIfMatches(i, keyword); });
    if (at >= 0) {
      searchPos_ = at + 1;
      nextButton_->setEnabled(true);
      nextButton_->setFocus();
      return;
    }
    if (next) {
      searchPos_ = -1;
      nextButton_->setEnabled(false);
      MessageBox(LoadString(61472));
    } else {
      MessageBox(LoadString(61471));
    }
  } catch (const ModelError&) {
    Log(3, std::string(who_) + "::OnSearch - unexpected error");
  }
}

void CMasterDataDlg::OnSearch() { Search(0, false); }
void CMasterDataDlg::OnNext() { Search(searchPos_, true); }
void CMasterDataDlg::OnChangeKeyword() { ResetSearch(); }

bool CMasterDataDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == keyword_) OnSearch();
      else if (watched == nextButton_) OnNext();
      return true;
    }
  }
  return CResizeDialog::eventFilter(watched, event);
}

void CMasterDataDlg::accept() {
  // Values the dialog could not take (said why) keep it open with them.
  if (!BeforeSave()) return;
  if (IsModified()) {
    // A part the application could not load is not written (61621 says
    // so) until a Cancel has read it whole again: its changes stay for
    // this session, and the dialog closes.
    const auto& loaded = LayerEnvironment().partLoaded;
    const bool writable = !loaded || loaded(part_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveCataloguePart(this, part_, std::string(who_) + "::OnOK");
    QApplication::restoreOverrideCursor();
    // A failed save has been told; the dialog stays with the changes, so
    // that they can be saved once the cause is mended, or given up.
    if (!saved && writable) return;
  }
  CResizeDialog::accept();
}

void CMasterDataDlg::reject() {
  if (!IsModified()) {
    CResizeDialog::reject();
    return;
  }
  if (hmqt::AskQuestion(this, LoadString(57344).toStdString(), LoadString(61476).toStdString(),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  BeforeRestore();
  RestoreCataloguePart(this, part_, std::string(who_) + "::OnCancel",
                       [this](const std::string& path, bool reset) { return OpenPart(path, reset); });
  CResizeDialog::reject();
}

}  // namespace merulin
