/*
 * Builds the control's property page from fixed positions instead of layouts. BuildPage gives each
 * rectangle in dialog units, and Place turns it into pixels through Dx and Dy. The child widgets
 * are parented to the page, which owns them and is returned to the caller.
 */
#include "CStereonPropPage.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "CStereonAbout.h"

namespace stereon {

namespace {
// Dialog units to pixels, sized for the suite's 9-point sans-serif font.
int Dx(int units) { return units * 7 / 4; }
// Multiplies before dividing to keep precision, then cuts off the fraction: Dy(19) is 285 / 8 =
// 35.
int Dy(int units) { return units * 15 / 8; }

// Scales position and size separately: Place(15, 19, 60, 12) gives x 26, y 35, width 105 and
// height 22.
QRect Place(int x, int y, int w, int h) { return QRect(Dx(x), Dy(y), Dx(w), Dy(h)); }
}  // namespace

std::string CStereonPropPage::Title() const { return StereonString(200); }

QWidget* CStereonPropPage::BuildPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  // Children outside a layout do not give the page a size, so the minimum is set by hand: 437 by
  // 206 pixels. It has to grow when a control is placed beyond 250 by 110 units.
  page->setMinimumSize(Dx(250), Dy(110));
  (new QGroupBox(QStringLiteral("Change colors"), page))->setGeometry(Place(7, 7, 110, 60));
  (new QGroupBox(QStringLiteral("Type of Help to Use"), page))->setGeometry(Place(125, 7, 118, 42));
  const std::pair<const char*, QRect> buttons[] = {{"Layers..", Place(15, 19, 60, 12)},
                                                   {"Temperature..", Place(15, 33, 60, 12)},
                                                   {"Pressure..", Place(15, 47, 60, 12)}};
  for (const auto& [text, rect] : buttons)
    (new QPushButton(QString::fromUtf8(text), page))->setGeometry(rect);
  (new QRadioButton(QStringLiteral("Help in a Popup Window"), page))->setGeometry(Place(131, 19, 108, 10));
  (new QRadioButton(QStringLiteral("Show the Whole Help File"), page))->setGeometry(Place(131, 32, 108, 10));
  (new QCheckBox(QStringLiteral("Use Control's Help File"), page))->setGeometry(Place(125, 53, 118, 10));
  (new QCheckBox(QStringLiteral("Use ToolTip For this Control"), page))->setGeometry(Place(7, 71, 118, 10));
  (new QLabel(QStringLiteral("Tooltip Caption:"), page))->setGeometry(Place(7, 83, 55, 10));
  (new QLineEdit(page))->setGeometry(Place(64, 82, 179, 12));
  (new QLabel(QStringLiteral("&Caption:"), page))->setGeometry(Place(7, 97, 55, 10));
  (new QLineEdit(page))->setGeometry(Place(64, 96, 179, 12));
  return page;
}

}  // namespace stereon
