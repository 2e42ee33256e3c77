/*
 * Turns a table of check boxes into a property page and carries their values to and from the
 * controls by property name. BuildPage creates the widgets and must run before Fill and Store,
 * which use them. rows_ and boxes_ run in parallel, so index i stands for the same property in
 * both. A toggled box calls the derived page's UpdateStates and then MarkDirty.
 */
#include "CTabuloPropPage.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>

#include <cstring>

namespace tabulo {

namespace {
// Dialog units to pixels, sized for the suite's 9-point sans-serif font.
int Dx(int units) { return units * 7 / 4; }
// Multiplying first keeps the fraction until the final truncation: Dy(50) is 750 / 8 = 93, while
// 15 / 8 on its own would already be 1.
int Dy(int units) { return units * 15 / 8; }
// The position of a text is its GSType value, so reordering the entries would change what a stored
// number means.
constexpr const char* kGridStyleTexts[] = {"Solide", "Punkte", "Striche"};
}  // namespace

CTabuloPageBase::CTabuloPageBase(const char* title, std::vector<PageBox> boxes, bool styleRadios)
    : title_(title), rows_(std::move(boxes)), hasRadios_(styleRadios) {}

// Compares the names' characters, not their pointers. The result is null for an unknown name and
// also for a known one whose check box BuildPage has not yet created.
QCheckBox* CTabuloPageBase::box(const char* property) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (std::strcmp(rows_[i].property, property) == 0 && i < boxes_.size()) return boxes_[i];
  return nullptr;
}

QWidget* CTabuloPageBase::BuildPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setMinimumSize(Dx(250), Dy(110));
  // A second build has to start empty; otherwise the new boxes would land behind the old pointers
  // and no longer match rows_ by index.
  boxes_.clear();
  // The group boxes first, so the boxes inside stay on top of them.
  if (hasRadios_) {
    auto* group = new QGroupBox(QStringLiteral("Gitterlinien"), page);
    group->setGeometry(Dx(7), Dy(50), Dx(236), Dy(53));
    auto* radios = new QButtonGroup(page);
    for (int i = 0; i < 3; ++i) {
      radios_[i] = new QRadioButton(QString::fromUtf8(kGridStyleTexts[i]), page);
      // The radios are children of the page, not of the group box, so these are page coordinates:
      // units 63, 74 and 85 become pixels 118, 138 and 159.
      radios_[i]->move(Dx(146), Dy(63 + 11 * i));
      radios_[i]->adjustSize();
      radios->addButton(radios_[i], i);
      QObject::connect(radios_[i], &QRadioButton::toggled, page, [this](bool on) {
        // Choosing another style toggles two radios, one off and one on; reacting to the one going
        // on reports the change once.
        if (on) MarkDirty();
      });
    }
  } else {
    auto* group = new QGroupBox(QStringLiteral("Buttons"), page);
    group->setGeometry(Dx(7), Dy(30), Dx(233), Dy(73));
  }
  for (const PageBox& row : rows_) {
    auto* b = new QCheckBox(QString::fromUtf8(row.text), page);
    b->setObjectName(row.property);
    b->move(Dx(row.x), Dy(row.y));
    b->adjustSize();
    QObject::connect(b, &QCheckBox::toggled, page, [this] {
      UpdateStates();
      MarkDirty();
    });
    boxes_.push_back(b);
  }
  for (QCheckBox* b : boxes_) b->raise();
  for (QRadioButton* r : radios_)
    if (r) r->raise();
  return page;
}

// A property that cannot be read leaves its box as it was.
void CTabuloPageBase::Fill() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    com::Variant v;
    if (ReadProperty(rows_[i].property, VT_BOOL, v)) boxes_[i]->setChecked(v.boolVal != VARIANT_FALSE);
  }
  com::Variant style;
  // The range check protects the array index: a stored 3 or -1 selects no radio.
  if (hasRadios_ && ReadProperty("GSType", VT_I4, style) && style.lVal >= 0 && style.lVal <= 2)
    radios_[style.lVal]->setChecked(true);
  // setChecked emits toggled only when the state changes, so boxes that already matched have
  // triggered no update.
  UpdateStates();
}

// Tries every property even after a failure and returns the first error: if the second and fifth
// writes fail, the second's code comes back and the rest are still written.
HRESULT CTabuloPageBase::Store() {
  HRESULT result = S_OK;
  auto keep = [&result](HRESULT h) {
    if (FAILED(h) && SUCCEEDED(result)) result = h;
  };
  for (std::size_t i = 0; i < rows_.size(); ++i)
    keep(WriteProperty(rows_[i].property, com::Variant(boxes_[i]->isChecked())));
  // With no radio checked, GSType is not written and keeps its value.
  if (hasRadios_) {
    for (LONG i = 0; i < 3; ++i)
      if (radios_[i]->isChecked()) keep(WriteProperty("GSType", com::Variant(i)));
  }
  return result;
}

CTabuloPropPage::CTabuloPropPage()
    : CTabuloPageBase("Allgemein",
                      {{"EditRow", "Editierzeile", 11, 9},
                       {"ShowSelAlways", "Selektion anzeigen", 11, 26},
                       {"ReadOnly", "Readonly", 95, 9},
                       {"SingleSelect", "Einzelauswahl", 95, 26},
                       {"NoHeader", "Kein Header", 168, 26},
                       {"AllowColumnRemoval", "Spalten entfernbar", 167, 9},
                       {"HGrid", "Horizontale Gitterlinien", 22, 62},
                       {"VGrid", "Vertikale Gitterlinien", 22, 75}},
                      true) {}

void CTabuloPropPage::UpdateStates() {
  QCheckBox* h = box("HGrid");
  QCheckBox* v = box("VGrid");
  // BuildPage creates the radios before the boxes, so once both boxes are found the radios exist
  // too.
  if (h == nullptr || v == nullptr) return;
  const bool on = h->isChecked() || v->isChecked();
  for (int i = 0; i < 3; ++i) radio(i)->setEnabled(on);
}

CTabuloPropPage2::CTabuloPropPage2()
    : CTabuloPageBase("Buttonleiste",
                      {{"ButtonBar", "Buttonleiste", 11, 8},
                       {"ButtonNew", "Neuer Eintrag", 15, 45},
                       {"ButtonCopy", "Eintrag Kopieren", 15, 60},
                       {"ButtonDelete", "Eintrag Löschen", 15, 76},
                       {"ButtonUp", "Eintrag nach oben", 118, 45},
                       {"ButtonDown", "Eintrag nach unten", 118, 60}},
                      false) {}

void CTabuloPropPage2::UpdateStates() {
  QCheckBox* bar = box("ButtonBar");
  if (bar == nullptr) return;
  for (const char* name : {"ButtonNew", "ButtonCopy", "ButtonDelete", "ButtonUp", "ButtonDown"})
    if (QCheckBox* b = box(name)) b->setEnabled(bar->isChecked());
}

}  // namespace tabulo
