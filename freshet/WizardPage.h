// The frame the three wizard pages share: the picture at the left, the
// page's texts and product list at the right, an etched line, and the
// buttons "< Zurück", the OK button, "Abbrechen" (where the page has it)
// and a hidden "Hilfe". "< Zurück" closes the page with OK and the page
// result -1.
#pragma once

#include <QtWidgets/QDialog>

#include <vector>

#include "Pictures.h"

class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace freshet {

class CUpdateWorker;

// The product list of the pages: one column, one row per product with its
// symbol, the whole row highlighted when selected; disabled, no header.
QTreeWidget* MakeProductList(QWidget* parent, const std::vector<CUpdateWorker*>& workers);

class WizardPage : public QDialog {
 public:
  WizardPage(Picture picture, const QString& okText, bool hasCancel);

  int PageResult() const { return pageResult_; }
  QPushButton* BackButton() const { return back_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QTreeWidget* ProductList() const { return list_; }

 protected:
  // The column right of the picture, where a page puts its texts.
  QVBoxLayout* Content() const { return content_; }
  void AddProductList(const std::vector<CUpdateWorker*>& workers);
  // The buttons; "Abbrechen", Escape and closing the window reach reject().
  virtual void OnBack();
  virtual void OnOk() { accept(); }

  int pageResult_ = 0;

 private:
  QVBoxLayout* content_;
  QTreeWidget* list_ = nullptr;
  QPushButton* back_;
  QPushButton* ok_;
  QPushButton* cancel_ = nullptr;
};

}  // namespace freshet
