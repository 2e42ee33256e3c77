/*
 * Builds the property page's widgets, copies the control's properties into them and writes them
 * back, and also shows the about dialog. BuildPage must run before Fill, UpdateStates and Store,
 * because it sets the widget pointers they use. From then on the widgets hold the edited values:
 * user edits call MarkDirty, Fill reads each property by name into its widget, and Store sends the
 * widgets' contents back under the same names. The tooltip text follows its check box through
 * UpdateStates.
 */
#include "CLamelloPropPage.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "com/Bstr.h"
#include "hmqt/Runners.h"

namespace lamello {

namespace {
// Dialog units to pixels, sized for the suite's 9-point sans-serif font.
int Dx(int units) { return units * 7 / 4; }
// Multiplying before the integer division keeps the precision: 22 units give 330 / 8 = 41 pixels,
// rounded down.
int Dy(int units) { return units * 15 / 8; }

// Moves a widget to a dialog-unit position at its natural size; a positive width replaces only the
// width, so 66 units make a button 115 pixels wide and leave its height to the style. Returning
// the same pointer type lets a call create, place and assign in one expression.
template <class W>
W* Place(W* w, int x, int y, int width = 0) {
  w->move(Dx(x), Dy(y));
  w->adjustSize();
  if (width > 0) w->resize(Dx(width), w->height());
  return w;
}
}  // namespace

QWidget* CLamelloPropPage::BuildPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setMinimumSize(Dx(250), Dy(110));
  auto dirty = [this] { MarkDirty(); };

  auto* colours = new QGroupBox(QStringLiteral("Change colors"), page);
  colours->setGeometry(Dx(7), Dy(22), Dx(80), Dy(82));
  int y = 36;
  for (const char* text : {"Layers..", "Temperature..", "Pressure.."}) {
    // The label doubles as the object name, by which the page test finds the button; no click
    // handler is connected.
    auto* b = Place(new QPushButton(QString::fromUtf8(text), page), 14, y, 66);
    b->setObjectName(QString::fromUtf8(text));
    y += 20;
  }
  auto* help = new QGroupBox(QStringLiteral("Type of Help to Use"), page);
  help->setGeometry(Dx(93), Dy(22), Dx(150), Dy(38));
  auto* radios = new QButtonGroup(page);
  popup_[0] = Place(new QRadioButton(QStringLiteral("Help in a Popup Window"), page), 100, 33);
  popup_[1] = Place(new QRadioButton(QStringLiteral("Show the Whole Help File"), page), 100, 45);
  // The button index is also the property value: Fill checks popup_[value], and Store writes 1 for
  // popup_[1].
  for (int i = 0; i < 2; ++i) {
    radios->addButton(popup_[i], i);
    QObject::connect(popup_[i], &QRadioButton::toggled, page, dirty);
  }
  Place(new QLabel(QStringLiteral("&Caption:"), page), 7, 8);
  caption_ = Place(new QLineEdit(page), 40, 6, 203);
  caption_->setObjectName(QStringLiteral("Caption"));
  myHelp_ = Place(new QCheckBox(QStringLiteral("Use Control's Help File"), page), 93, 63);
  showTip_ = Place(new QCheckBox(QStringLiteral("Use ToolTip For this Control"), page), 93, 75);
  showTip_->setObjectName(QStringLiteral("ShowToolTip"));
  Place(new QLabel(QStringLiteral("Tooltip Caption:"), page), 93, 91);
  tipText_ = Place(new QLineEdit(page), 150, 89, 93);
  tipText_->setObjectName(QStringLiteral("ToolTipText"));
  QObject::connect(caption_, &QLineEdit::textEdited, page, dirty);
  QObject::connect(tipText_, &QLineEdit::textEdited, page, dirty);
  QObject::connect(myHelp_, &QCheckBox::toggled, page, dirty);
  // The clicked signal comes from user action and not from setChecked, which is why Fill has to
  // call UpdateStates itself.
  QObject::connect(showTip_, &QCheckBox::clicked, page, [this] {
    UpdateStates();
    MarkDirty();
  });
  // The group boxes are siblings of the controls inside their frames, not parents. Lowering them
  // keeps the controls on top, visible and clickable.
  colours->lower();
  help->lower();
  return page;
}

void CLamelloPropPage::UpdateStates() { tipText_->setEnabled(showTip_->isChecked()); }

void CLamelloPropPage::Fill() {
  com::Variant v;
  if (ReadProperty("Caption", VT_BSTR, v)) caption_->setText(QString::fromStdString(com::Bstr(v.bstrVal).str()));
  // The value becomes an array index, so anything other than 0 or 1 is ignored and the current
  // choice stays.
  if (ReadProperty("UsePopupHelp", VT_I4, v) && v.lVal >= 0 && v.lVal <= 1) popup_[v.lVal]->setChecked(true);
  if (ReadProperty("UseMyHelp", VT_BOOL, v)) myHelp_->setChecked(v.boolVal != VARIANT_FALSE);
  if (ReadProperty("ShowToolTip", VT_BOOL, v)) showTip_->setChecked(v.boolVal != VARIANT_FALSE);
  if (ReadProperty("ToolTipText", VT_BSTR, v)) tipText_->setText(QString::fromStdString(com::Bstr(v.bstrVal).str()));
  UpdateStates();
}

// Every field goes to its property by name; the control has no
// "UseMyHelp", so that write stores nothing and is no failure.
HRESULT CLamelloPropPage::Store() {
  HRESULT result = S_OK;
  // Remembers the first failure and lets the later writes go on. If Caption and ToolTipText both
  // fail, the caller gets Caption's code, while ShowToolTip has still been written.
  auto keep = [&result](HRESULT h) {
    if (FAILED(h) && SUCCEEDED(result)) result = h;
  };
  keep(WriteProperty("Caption", com::Variant(caption_->text().toStdString())));
  com::Variant help;
  help.vt = VT_I2;
  help.iVal = popup_[1]->isChecked() ? 1 : 0;
  keep(WriteProperty("UsePopupHelp", help));
  WriteProperty("UseMyHelp", com::Variant(myHelp_->isChecked()));
  keep(WriteProperty("ShowToolTip", com::Variant(showTip_->isChecked())));
  keep(WriteProperty("ToolTipText", com::Variant(tipText_->text().toStdString())));
  return result;
}

void ShowLamelloAbout(QWidget* parent) {
  // The dialog lives on the stack and owns its labels, button and layouts, so they go with it when
  // the function returns.
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("About Lamello Control"));
  auto* layout = new QHBoxLayout(&dialog);
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(QStringLiteral("Lamello Control, Version 1.0"), &dialog));
  texts->addWidget(new QLabel(QStringLiteral("Copyright (C) Halvemark"), &dialog));
  layout->addLayout(texts);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignTop);
  hmqt::ExecDialog(dialog);
}

}  // namespace lamello
