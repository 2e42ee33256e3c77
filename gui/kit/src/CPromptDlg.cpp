/*
 * Provides two prompts: one picks an entry from a list and answers its key, the other takes typed
 * text and turns it into a VARIANT of the requested type. Both fill their controls in OnInitDialog
 * and hand over the result in accept, so what was picked or typed is dropped on cancel. The value
 * type numbers are shared by the edit field, which checks the typing by them, and ConvertText.
 */
#include "guikit/CPromptDlg.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <charconv>
#include <cstdlib>

#include "com/oleauto.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"

namespace guikit {

namespace {

// OK and Cancel, named by their ids.
QDialogButtonBox* Buttons(QDialog* dialog, const QString& ok, const QString& cancel, QPushButton** okButton) {
  auto* buttons = new QDialogButtonBox(dialog);
  *okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  (*okButton)->setObjectName("1");
  (*okButton)->setDefault(true);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName("2");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QLabel* Explanation(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName("934");
  label->setWordWrap(true);
  label->setMinimumWidth(320);
  return label;
}

// Days since 30.12.1899, the day fraction after the point.
constexpr double kSecondsPerDay = 86400.0;
// 1.1.1900 gives 2, and days before 30.12.1899 come out negative.
DATE ToDate(const QDate& day) { return static_cast<double>(QDate(1899, 12, 30).daysTo(day)); }

// The number a text begins with, read in the C locale.
double LeadingNumber(const QByteArray& text) {
  double number = 0;
  const char* begin = text.constData();
  if (*begin == '+') ++begin;
  // A text that begins with no number, or with one out of range, gives 0.
  if (std::from_chars(begin, text.constData() + text.size(), number).ec != std::errc()) return 0;
  return number;
}

}  // namespace

// ---------------------------------------------------------------- select

CSelectListDlg::CSelectListDlg(const QString& caption, const QString& explanation, const QString& presetKey,
                               int sort, QWidget* parent)
    : CResizeDialog(1006, parent), selection_(presetKey), sort_(sort) {
  setWindowTitle(caption);
  list_ = new CZelComboBox(this);
  list_->setObjectName("893");
  list_->setEditable(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(Explanation(explanation, this));
  layout->addSpacing(10);
  layout->addStretch();
  layout->addWidget(Buttons(this, "&OK", "&Abbrechen", &ok_));
}

void CSelectListDlg::AddItem(const QString& text, const QString& key) {
  // Entries are only collected here; OnInitDialog puts them into the list, so they must be added
  // before the dialog opens.
  entries_.AddTextKey(text.toStdString(), key.toStdString());
}

void CSelectListDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // Sorting is done in entries_; the combo box itself is left unsorted and keeps this order.
  if (sort_) entries_.Sort(false, true);
  list_->ResetContent();
  for (long i = 0; i < entries_.GetSize(); ++i)
    list_->AddItem(QString::fromStdString(entries_.GetTextAt(i)), QString::fromStdString(entries_.GetKeyAt(i)));
  if (!list_->SelectKey(selection_) && list_->count() > 0) list_->setCurrentIndex(0);
  // An empty list has no key to answer, so only cancel remains.
  ok_->setEnabled(list_->count() > 0);
}

void CSelectListDlg::accept() {
  QString key;
  if (!list_->GetCurKey(key)) return;
  selection_ = key;
  CResizeDialog::accept();
}

// ---------------------------------------------------------------- input

CInputTextDlg::CInputTextDlg(const QString& caption, const QString& label, int valueType, VARIANT* value,
                             QWidget* parent)
    : CResizeDialog(470, parent), type_(valueType), value_(value) {
  // The variant stays the caller's and is read and written later, so it has to outlive the dialog;
  // with null nothing is preset and nothing handed back.
  setWindowTitle(caption);
  edit_ = new CPatternEdit(this);
  edit_->setObjectName("898");
  QPushButton* ok = nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Explanation(label, this));
  layout->addWidget(edit_);
  layout->addSpacing(10);
  layout->addStretch();
  layout->addWidget(Buttons(this, "OK", "Abbrechen", &ok));
}

void CInputTextDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // Type 4 shows two decimals, which is also the edit's own default.
  edit_->SetType(type_, 2);
  if (!value_) return;
  // The conversion happens in the caller's own variant, which holds text from then on; if it
  // fails, the field stays empty.
  if (value_->vt != VT_BSTR && FAILED(VariantChangeType(value_, value_, 0, VT_BSTR))) return;
  edit_->setText(QString::fromStdString(com::BstrToUtf8(value_->bstrVal)));
}

void CInputTextDlg::ConvertText(const QString& text, int valueType, VARIANT* value) {
  // The old content is freed first, so value must be an initialised variant. A date or time that
  // cannot be read leaves it VT_EMPTY.
  VariantClear(value);
  const QString t = text.trimmed();
  switch (valueType) {
    case 1:
    case 8:
      value->vt = VT_I4;
      value->lVal = static_cast<LONG>(std::strtol(t.toLatin1().constData(), nullptr, 10));
      break;
    case 4:
    case 128:
      value->vt = VT_R8;
      // The comma is read as a decimal point whatever the system's locale: "3,5" becomes 3.5.
      value->dblVal = LeadingNumber(QString(t).replace(',', '.').toLatin1());
      break;
    case 16: {
      const QDate day = QDate::fromString(t, "d.M.yyyy");
      if (!day.isValid()) break;
      value->vt = VT_DATE;
      value->date = ToDate(day);
      break;
    }
    case 32: {
      QTime time = QTime::fromString(t, "H:mm:ss");
      if (!time.isValid()) time = QTime::fromString(t, "H:mm");
      if (!time.isValid()) break;
      value->vt = VT_DATE;
      // A time is stored as the fraction of a day: 18:00 is 64800 / 86400 = 0.75.
      value->date = time.msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
      break;
    }
    default:
      value->vt = VT_BSTR;
      // Text is stored as typed, outer blanks included; the trimmed copy serves only the other
      // types. The variant owns the string, and VariantClear frees it.
      value->bstrVal = com::AllocBstr(text.toStdString());
      break;
  }
}

void CInputTextDlg::accept() {
  if (value_) ConvertText(edit_->text(), type_, value_);
  CResizeDialog::accept();
}

}  // namespace guikit
