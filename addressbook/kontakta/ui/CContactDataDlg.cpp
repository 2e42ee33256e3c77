/*
 * Lets the user edit one contact note's date, kind and text in a modal-style form. The constructor
 * copies the caller's values into public fields and from there into the widgets; OnOK copies the
 * widgets back into the same fields before closing. After a cancel the fields therefore still hold
 * what was passed in. Dates are kept as OLE day numbers and pass through ToQt on the way into the
 * picker and FromQt on the way out.
 */
#include "CContactDataDlg.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "DialogUnits.h"
#include "KontaktaStrings.h"
#include "guikit/CZelComboBox.h"

using guikit::CResizeDialog;
using guikit::CZelComboBox;

namespace kontakta {

using addressbook::Dlu;

namespace {

// Compares with a relative tolerance instead of ==: at -700000 it is about 1.6e-8 days, roughly a
// millisecond, so rounding in a stored value does not matter.
bool IsEmptyDate(double date) {
  const double a = std::fabs(date), b = std::fabs(CContactDataDlg::kEmptyDate);
  return std::fabs(date - CContactDataDlg::kEmptyDate) <= 2.220446049250313e-14 * std::max(a, b);
}

// Day 0 of the OLE count, at local midnight; ToQt and FromQt must share it to stay inverse.
const QDateTime kOleEpoch(QDate(1899, 12, 30), QTime(0, 0));

// The note picture in the upper right corner.
class NotePicture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -3, -3);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(255, 250, 205));
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 160), 1));
    // Quarter steps put the three lines at 1/4, 1/2 and 3/4 of the height, clear of the frame.
    for (int i = 1; i <= 3; ++i) {
      const double y = r.top() + r.height() * i / 4.0;
      p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
    }
  }
};

}  // namespace

// Splits the number into whole days and a fraction of a day: 2.25 gives 1 January 1900, 06:00.
// Rounding to milliseconds absorbs the fraction's binary error.
QDateTime CContactDataDlg::ToQt(double date) {
  const double days = std::floor(date);
  const qint64 ms = std::llround((date - days) * 86400000.0);
  QDateTime d = kOleEpoch.addDays(static_cast<qint64>(days));
  return d.addMSecs(ms);
}

// Counts calendar days and adds the time as a fraction, so 1 January 1900, 06:00 gives 2 +
// 21600000 / 86400000 = 2.25.
double CContactDataDlg::FromQt(const QDateTime& when) {
  const qint64 days = kOleEpoch.date().daysTo(when.date());
  return static_cast<double>(days) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

CContactDataDlg::CContactDataDlg(const zel::CDateTime& stamp, int kindIn, const std::string& textIn, QWidget* parent)
    : CResizeDialog(969, parent), text(textIn), timestamp(stamp), kind(kindIn) {
  setWindowTitle("Kontaktdaten");
  setFont(addressbook::DialogFont());
  setFixedSize(addressbook::DluSize(291, 165));
  auto* dateLabel = new QLabel("Datum:", this);
  dateLabel->setGeometry(Dlu(7, 10, 40, 10));
  date_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
  date_->setObjectName("211");
  // Only the day is shown, yet OnOK reads the picker's full date and time.
  date_->setDisplayFormat("dd.MM.yyyy");
  date_->setCalendarPopup(true);
  addressbook::PlaceAtLeast(date_, Dlu(48, 7, 56, 15));
  auto* kindLabel = new QLabel("Kontaktart:", this);
  kindLabel->setGeometry(Dlu(5, 28, 43, 10));
  kindBox_ = new CZelComboBox(this);
  kindBox_->setObjectName("210");
  kindBox_->setGeometry(Dlu(48, 25, 93, 15));
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("844");
  edit_->setGeometry(Dlu(7, 43, 277, 97));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  ok->setGeometry(Dlu(180, 144, 50, 14));
  auto* cancel = new QPushButton("Abbrechen", this);
  cancel->setObjectName("2");
  cancel->setGeometry(Dlu(234, 144, 50, 14));
  auto* picture = new NotePicture(this);
  picture->setGeometry(Dlu(262, 5, 22, 22));
  setTabOrder(date_, kindBox_);
  setTabOrder(kindBox_, edit_);
  setTabOrder(edit_, ok);
  setTabOrder(ok, cancel);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  // The keys "0" to "4" are the kind values, and the captions need consecutive string IDs from
  // IDS_KIND_FIRST. OnOK stores the row index as the kind, so row order and keys must agree.
  for (int k = 0; k < 5; ++k) kindBox_->AddItem(Text(IDS_KIND_FIRST + k), QString::number(k));
  // A negative kind selects the first entry.
  kindBox_->SelectKey(QString::number(std::max(kind, 0)));
  edit_->setPlainText(QString::fromStdString(text));
  // The empty date lies outside the dates a CDateTime holds: it arrives
  // invalid.
  if (timestamp.IsValid() && !IsEmptyDate(timestamp.GetDATE())) date_->setDateTime(ToQt(timestamp.GetDATE()));
}

// The fields are filled before done(1), so a caller finds them complete once the dialog reports
// acceptance.
void CContactDataDlg::OnOK() {
  kind = kindBox_->currentIndex();
  text = edit_->toPlainText().toStdString();
  timestamp = zel::CDateTime(FromQt(date_->dateTime()));
  done(1);
}

}  // namespace kontakta
