/*
 * Builds the input form for one person from a table of field descriptions and carries the texts
 * between that person and the controls. A field's id is also its control's object name and its key
 * in members_ and, for line edits, in edits_. Data passes through members_ both ways: the
 * constructor loads it, Initialise shows it, and SaveData refills it from the controls before
 * writing. The salutation stands outside the table and goes straight between its combo box and the
 * person. Initialise has to run before SaveData, which would otherwise find an empty name and
 * refuse.
 */
#include "CDetailBaseDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include <exception>

#include "DialogUnits.h"
#include "KontaktaStrings.h"
#include "corelet/CMonitor.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"

using guikit::CResizeDialog;
using guikit::CZelComboBox;

namespace kontakta {

using namespace addressbook;

namespace {

enum Marker { None, Required, Recommended };

// Where a field's text lives in the person.
enum class Home { Person, Number, MainAddress };

// One row of the field table. home decides which members may be used: the accessors of the other
// homes are null, and type and place are 0 outside Number. Positions and sizes are in dialog
// units.
struct FieldDef {
  int id;
  const char* label;
  Home home;
  // Person: the text's accessors; Number: type and place; MainAddress: the
  // address's accessors.
  const std::string& (CPerson::*personGet)() const;
  void (CPerson::*personSet)(const std::string&);
  int type, place;
  const std::string& (CAddress::*addressGet)() const;
  void (CAddress::*addressSet)(const std::string&);
  int x, y, width, height;
  Marker marker;
};

// P, N and A fill the row by position, so a member added to FieldDef has to be entered at the same
// place in all three.
constexpr FieldDef P(int id, const char* label, const std::string& (CPerson::*g)() const,
                     void (CPerson::*s)(const std::string&), int x, int y, int w, int h, Marker m) {
  return {id, label, Home::Person, g, s, 0, 0, nullptr, nullptr, x, y, w, h, m};
}
constexpr FieldDef N(int id, const char* label, int type, int place, int x, int y, Marker m) {
  return {id, label, Home::Number, nullptr, nullptr, type, place, nullptr, nullptr, x, y, 80, 15, m};
}
constexpr FieldDef A(int id, const char* label, const std::string& (CAddress::*g)() const,
                     void (CAddress::*s)(const std::string&), int x, int y, int w, Marker m) {
  return {id, label, Home::MainAddress, nullptr, nullptr, 0, 0, g, s, x, y, w, 15, m};
}

// The fields in the order their values move between members and controls.
const FieldDef kFields[] = {
    A(217, "Ort:", &CAddress::GetPostalCode, &CAddress::SetPostalCode, 281, 139, 27, Recommended),
    A(218, nullptr, &CAddress::GetCity, &CAddress::SetCity, 313, 139, 55, Recommended),
    P(205, "Firma:", &CPerson::GetCompany, &CPerson::SetCompany, 281, 10, 87, 15, Recommended),
    A(220, "Land:", &CAddress::GetCountry, &CAddress::SetCountry, 281, 176, 87, None),
    P(206, "Abteilung:", &CPerson::GetDepartment, &CPerson::SetDepartment, 281, 29, 87, 15, None),
    P(210, "E-Mail:", &CPerson::GetEMail, &CPerson::SetEMail, 95, 87, 80, 15, Recommended),
    N(214, "Fax gesch.:", ZEL_TK_FAX, TK_PLACE_BUSINESS, 95, 138, Recommended),
    P(207, "Position:", &CPerson::GetJobTitle, &CPerson::SetJobTitle, 281, 49, 87, 15, None),
    P(204, "Nachname:", &CPerson::GetLastName, &CPerson::SetLastName, 95, 47, 80, 15, Required),
    P(202, "Vorname:", &CPerson::GetFirstName, &CPerson::SetFirstName, 95, 27, 80, 15, Recommended),
    P(203, "Speichern als:", &CPerson::GetName, &CPerson::SetName, 95, 67, 80, 15, Recommended),
    P(211, "Bemerkungen:", &CPerson::GetNotes, &CPerson::SetNotes, 93, 205, 275, 45, None),
    P(208, "Firmensitz:", &CPerson::GetOfficeLocation, &CPerson::SetOfficeLocation, 281, 69, 87, 15, None),
    N(212, "Telefon gesch.:", ZEL_TK_PHONE, TK_PLACE_BUSINESS, 95, 120, Recommended),
    N(213, "Telefon mobil:", ZEL_TK_PHONE, TK_PLACE_MOBILE, 95, 156, None),
    N(215, "Telefon priv.", ZEL_TK_PHONE, TK_PLACE_PRIVATE, 95, 174, None),
    A(219, "Bundesland:", &CAddress::GetState, &CAddress::SetState, 281, 158, 87, None),
    A(216, "Straße:", &CAddress::GetStreet, &CAddress::SetStreet, 281, 120, 87, Recommended),
};

// The order in which the person's texts are stored.
constexpr int kStoreOrder[] = {205, 206, 210, 207, 204, 202, 203, 211, 208};
// The numbers in the order they are stored.
constexpr int kNumberOrder[] = {212, 213, 214, 215};
// Tab order: the left column, then the right one.
constexpr int kTabOrder[] = {209, 202, 204, 203, 210, 212, 214, 213, 215, 205,
                             206, 207, 208, 216, 217, 218, 219, 220, 211};

// Gives null for an unknown id. SaveData uses the result unchecked, so an id in kStoreOrder or
// kNumberOrder needs a row in kFields with the matching home.
const FieldDef* Def(int id) {
  for (const FieldDef& f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

// The small marker beside a required or recommended field.
class MarkerLabel : public QWidget {
 public:
  MarkerLabel(Marker marker, QWidget* parent) : QWidget(parent), marker_(marker) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Every value but Required is painted blue, so None must be sorted out before a marker is
    // made, as the constructor's loop does.
    p.setBrush(marker_ == Required ? QColor(200, 30, 30) : QColor(30, 90, 200));
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
  }

 private:
  Marker marker_;
};

}  // namespace

// The parent deletes the marker; with a null parent that falls to the caller. Placing it is the
// caller's task too.
QWidget* MakeFieldMarker(bool required, QWidget* parent) {
  return new MarkerLabel(required ? Required : Recommended, parent);
}

// The person is read here and used again by Initialise and SaveData, so it must not be null and
// must outlive the page.
CDetailBaseDlg::CDetailBaseDlg(CPerson* person, QWidget* parent) : CResizeDialog(206, parent), person_(person) {
  // Plain widget flags let the page lie inside its parent instead of opening as a window of its
  // own.
  setWindowFlags(Qt::Widget);
  setFont(DialogFont());
  resize(DluSize(386, 257));

  auto label = [this](const char* text, int x, int y, int width) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    // Three units down bring the 10-unit label to about the middle of a 15-unit control: for y 47
    // it covers 50 to 60 beside a control from 47 to 62.
    l->setGeometry(Dlu(x, y + 3, width, 10));
  };
  label("Anrede:", 10, 10, 80);
  salutation_ = new CZelComboBox(this);
  salutation_->setObjectName("209");
  // The four texts are only suggestions; a stored salutation may differ from them and has to fit
  // in as well.
  salutation_->setEditable(true);
  for (const char* s : {"Herr", "Frau", "Firma", "Familie"}) salutation_->AddString(QString::fromUtf8(s));
  salutation_->setGeometry(Dlu(95, 10, 79, 15));
  (new MarkerLabel(Required, this))->move(DluX(95) - 12, DluY(10) + 8);

  for (const FieldDef& f : kFields) {
    // Controls of the left column start at x 93 or 95, those of the right one at 281 or 313, so
    // 200 tells them apart.
    const bool right = f.x > 200;
    if (f.label != nullptr) label(f.label, right ? 190 : 10, f.id == 211 ? 205 : f.y, 85);
    // The notes have several lines and stay out of edits_. Field and SetField therefore treat 211
    // apart, and Edit(211) gives null.
    if (f.id == 211) {
      notes_ = new QPlainTextEdit(this);
      notes_->setObjectName("211");
      notes_->setGeometry(Dlu(f.x, f.y, f.width, f.height));
    } else {
      auto* edit = new QLineEdit(this);
      edit->setObjectName(QString::number(f.id));
      edit->setGeometry(Dlu(f.x, f.y, f.width, f.height));
      edits_[f.id] = edit;
    }
    // The city shares the row and the label of the postal code, which ends at 281 + 27 = 308, just
    // before the city at 313. The marker before the postal code serves both.
    if (f.marker != None && f.id != 218)
      (new MarkerLabel(f.marker, this))->move(DluX(f.x) - 12, DluY(f.y) + 8);
  }
  QWidget* previous = nullptr;
  for (int id : kTabOrder) {
    // Finds the controls by object name, so this runs after all of them are made. An id without a
    // control is skipped, and the chain goes on from the last one found.
    QWidget* w = findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
    if (previous != nullptr && w != nullptr) setTabOrder(previous, w);
    if (w != nullptr) previous = w;
  }

  // Building: the members from the person.
  members_[205] = QString::fromStdString(person_->GetCompany());
  members_[206] = QString::fromStdString(person_->GetDepartment());
  members_[210] = QString::fromStdString(person_->GetEMail());
  members_[207] = QString::fromStdString(person_->GetJobTitle());
  members_[204] = QString::fromStdString(person_->GetLastName());
  members_[202] = QString::fromStdString(person_->GetFirstName());
  members_[203] = QString::fromStdString(person_->GetName());
  members_[211] = QString::fromStdString(person_->GetNotes());
  members_[208] = QString::fromStdString(person_->GetOfficeLocation());
  CTelecommunicationCollection* numbers = person_->GetTelecommunications();
  for (int id : kNumberOrder) {
    const FieldDef* f = Def(id);
    // A number the person lacks gets no entry here; Initialise then shows an empty field for it.
    if (CTelecommunication* t = numbers->Find(f->type, f->place)) members_[id] = QString::fromStdString(t->GetNumber());
  }
  if (CAddress* main = person_->GetAddresses()->FindMain())
    for (const FieldDef& f : kFields)
      if (f.home == Home::MainAddress) members_[f.id] = QString::fromStdString((main->*f.addressGet)());
  // The new-entry text is a placeholder. Clearing it keeps it from being stored as a name, and the
  // empty field matches what AutomaticName gives for two empty names.
  if (members_[203] == Text(IDS_NEW_ENTRY)) {
    members_[203].clear();
    autoNamingOff_ = false;
  }

  // Connected before Initialise fills the controls, so that loading the name also sets the frame's
  // caption.
  for (int id : {202, 204}) connect(edits_[id], &QLineEdit::textChanged, this, [this] { OnNameUpdate(); });
  connect(edits_[203], &QLineEdit::textChanged, this, [this] { OnSaveAsUpdate(); });
}

QLineEdit* CDetailBaseDlg::Edit(int id) const {
  auto it = edits_.find(id);
  return it == edits_.end() ? nullptr : it->second;
}

QString CDetailBaseDlg::Field(int id) const {
  if (id == 211) return notes_->toPlainText();
  // Throws std::out_of_range for an id without a line edit, such as the salutation's 209.
  return edits_.at(id)->text();
}

void CDetailBaseDlg::SetField(int id, const QString& text) {
  // Setting a text again would move the cursor and drop the undo history, so an equal one is left
  // alone.
  if (Field(id) == text) return;
  if (id == 211)
    notes_->setPlainText(text);
  else
    edits_.at(id)->setText(text);
}

void CDetailBaseDlg::Initialise() {
  for (const FieldDef& f : kFields) SetField(f.id, members_[f.id]);
  salutation_->setEditText(QString::fromStdString(person_->GetAddress()));
  // Comes after the filling, so that loading the person does not count as an edit.
  SetModified(false);
}

QString CDetailBaseDlg::AutomaticName() const {
  const QString last = edits_.at(204)->text(), first = edits_.at(202)->text();
  // "Meier" and "Eva" give "Meier, Eva". With one of them empty the line below yields the other
  // without a comma, and with both empty an empty text.
  if (!last.isEmpty() && !first.isEmpty()) return last + ", " + first;
  return last + first;
}

void CDetailBaseDlg::OnNameUpdate() {
  try {
    // Setting the text runs OnSaveAsUpdate at once. It finds the text equal to AutomaticName, so
    // the naming stays on.
    if (!autoNamingOff_) edits_.at(203)->setText(AutomaticName());
  } catch (const std::exception&) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, "CDetailBaseDlg::OnNameUpdate - unexpected error");
  }
}

void CDetailBaseDlg::OnSaveAsUpdate() {
  const QString text = edits_.at(203)->text();
  // Without a frame the page is its own window, and its title is left alone.
  if (QWidget* frame = window(); frame != this) frame->setWindowTitle(text);
  // The flag is not cleared again: after "Meier, Eva" was changed to "Meier, Eva B", typing the
  // old text back does not resume the naming.
  if (text != AutomaticName()) autoNamingOff_ = true;
}

bool CDetailBaseDlg::SaveData() {
  // Checked before anything is written, so a refusal leaves the person and members_ as they were.
  if (Field(203).isEmpty()) {
    hmqt::ShowMessage(this, Text(IDS_CAPTION).toStdString(), Text(IDS_NAME_REQUIRED).toStdString(),
                      QMessageBox::Warning);
    edits_.at(203)->setFocus();
    return false;
  }
  for (const FieldDef& f : kFields) members_[f.id] = Field(f.id);
  person_->SetAddress(salutation_->currentText().toStdString());
  for (int id : kStoreOrder) {
    const FieldDef* f = Def(id);
    (person_->*f->personSet)(members_[id].toStdString());
  }
  // A number or an address typed for a person without that record gets
  // one, as a new entry has it: a number becomes its type's main one when
  // the person has none, an address is the business address and main.
  CTelecommunicationCollection* numbers = person_->GetTelecommunications();
  for (int id : kNumberOrder) {
    const FieldDef* f = Def(id);
    const std::string number = members_[id].toStdString();
    CTelecommunication* t = numbers->Find(f->type, f->place);
    // An empty field makes no record. Emptying the field of an existing record keeps that record
    // and sets its number to an empty text.
    if (t == nullptr && !number.empty()) {
      // Asked before the new record exists, so that it cannot count itself. If a person without
      // phones gets 212 and 213, 212 comes first and becomes main; 213 then finds it and does not.
      // The fax is judged by its own type.
      const bool main = numbers->FindMain(f->type) == nullptr;
      t = numbers->NewTelecommunication(ids_.CreateId());
      if (t == nullptr) continue;
      t->SetType(f->type);
      t->SetPlace(f->place);
      t->SetMainTC(main);
    }
    if (t != nullptr) t->SetNumber(number);
  }
  CAddress* main = person_->GetAddresses()->FindMain();
  // Only a missing main address needs a typed text as reason; five empty fields create nothing.
  if (main == nullptr) {
    bool typed = false;
    for (const FieldDef& f : kFields)
      if (f.home == Home::MainAddress && !members_[f.id].isEmpty()) typed = true;
    // If no address can be made, main stays null and the address texts are skipped below.
    if (typed && (main = person_->GetAddresses()->NewAddress(ids_.CreateId())) != nullptr) {
      main->SetPlace(ADDRESS_PLACE_BUSINESS);
      main->SetMainAddress(true);
    }
  }
  // An existing address takes all five texts, including emptied ones.
  if (main != nullptr)
    for (const FieldDef& f : kFields)
      if (f.home == Home::MainAddress) (main->*f.addressSet)(members_[f.id].toStdString());
  return true;
}

}  // namespace kontakta
