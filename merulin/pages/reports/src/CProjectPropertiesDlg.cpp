/*
 * Edits a project's name, number and description, its building's type and year, and its customer,
 * all reached by member name through IDispatch. OnInitDialog fills the lists first and then
 * selects the stored values in them. The customer is the project's first team member: a person
 * found in the address book is shown from there, one the book does not know from the texts kept
 * with the member, which LoadCustomer holds in texts_. The key of the selected customer entry
 * decides which source is shown and what accept() writes. accept() gathers its input before it
 * writes and records in changed_ whether a stored value was altered.
 */
#include "reports/CProjectPropertiesDlg.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

#include "guikit/AddressBookHelp.h"
#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/Profile.h"
#include "layers/DialogSupport.h"
#include "reports/DispatchCall.h"
#include "reports/ReportValues.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CResizeDialog;
using guikit::CZelComboBox;
using guikit::LoadString;

using merulin::Log;
namespace disp = merulin::disp;

namespace {

constexpr LONG kPhone = 2;  // ZEL_TK_PHONE
constexpr LONG kFax = 1;    // ZEL_TK_FAX

QString Str(const com::Variant& v) { return QString::fromStdString(disp::Text(v)); }

// Case is ignored and the first of several equal names wins. The -1 for no match can go straight
// to setCurrentIndex, which takes it as no selection.
int FirstEntryNamed(CZelComboBox* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

// Field ids in the order of the first ten attributes.
const char* const CProjectPropertiesDlg::kAttributes[12] = {
    "CITY", "POSTALCODE", "STREET", "FAX", "TELEPHONE", "PHONE_PRIVATE", "PHONE_MOBILE",
    "COMPANY", "DEPARTMENT", "EMAIL", "LASTNAME", "ADDRESS"};
// Position ties an id to kAttributes, texts_ and the values in accept(): index 3 is FAX, shown in
// field 1099. LASTNAME and ADDRESS, at 10 and 11, have no field, so loops over fields stop at 10
// and loops over attributes at 12.
const int CProjectPropertiesDlg::kFieldIds[10] = {155, 154, 153, 1099, 1096, 169, 156, 142, 144, 143};

CProjectPropertiesDlg::CProjectPropertiesDlg(IDispatch* project, IDispatch* building, IDispatch* addressManager,
                                             QWidget* parent)
    : CResizeDialog(239, parent), project_(project), building_(building), addressManager_(addressManager) {
  setWindowTitle("Katalogdaten");
  name_ = new QLineEdit(this);
  name_->setObjectName("1083");
  number_ = new QLineEdit(this);
  number_->setObjectName("1093");
  number_->setMaximumWidth(120);
  description_ = new QPlainTextEdit(this);
  description_->setObjectName("1089");
  description_->setMaximumHeight(70);
  auto* top = new QGridLayout;
  top->addWidget(new QLabel("Bezeichnung:", this), 0, 0);
  top->addWidget(name_, 0, 1);
  top->addWidget(new QLabel("Projekt-Nr.:", this), 1, 0);
  top->addWidget(number_, 1, 1, Qt::AlignLeft);
  top->addWidget(new QLabel("Beschreibung:", this), 2, 0, Qt::AlignTop);
  top->addWidget(description_, 2, 1);

  auto* object = new QGroupBox("Objektdaten", this);
  auto* og = new QGridLayout(object);
  types_ = new CZelComboBox(object);
  types_->setObjectName("249");
  year_ = new CPatternEdit(object);
  year_->setObjectName("162");
  year_->setMaximumWidth(80);
  og->addWidget(new QLabel(QString::fromUtf8("Gebäudetyp:"), object), 0, 0);
  og->addWidget(types_, 0, 1);
  og->addWidget(new QLabel("Baujahr:", object), 0, 2);
  og->addWidget(year_, 0, 3);
  og->setColumnStretch(1, 1);

  auto* customer = new QGroupBox("Auftraggeber", this);
  auto* cg = new QGridLayout(customer);
  auto* book = new QPushButton("Name:", customer);
  book->setObjectName("1042");
  customers_ = new CZelComboBox(customer);
  customers_->setObjectName("248");
  cg->addWidget(book, 0, 0);
  cg->addWidget(customers_, 0, 1, 1, 3);
  // The fields get their object names here because Field() finds them by name; the table below
  // then places them in the grid, and an id missing from kFieldIds would give it a null pointer.
  for (int id : kFieldIds) {
    auto* field = new QLineEdit(customer);
    field->setObjectName(QString::number(id));
    field->setReadOnly(true);
  }
  // A second id of 0 lets the first field span the remaining columns. Otherwise two fields share
  // the row, as 154 and 155 do for postal code and city.
  const struct {
    const char* label;
    int first, second;
  } rows[] = {{"E-Mail:", 143, 0},
              {"Strasse:", 153, 0},
              {"Ort:", 154, 155},
              {"Firma:", 142, 144},
              {"Telefon (geschäftlich):", 1096, 0},
              {"Fax (geschäftlich):", 1099, 0},
              {"Telefon mobil:", 156, 0},
              {"Telefon (privat):", 169, 0}};
  int row = 1;
  for (const auto& r : rows) {
    cg->addWidget(new QLabel(QString::fromUtf8(r.label), customer), row, 0);
    if (r.second) {
      cg->addWidget(Field(r.first), row, 1);
      cg->addWidget(Field(r.second), row, 2, 1, 2);
      if (r.first == 154) Field(r.first)->setMaximumWidth(80);
    } else {
      cg->addWidget(Field(r.first), row, 1, 1, 3);
    }
    ++row;
  }
  // The chosen person's notes as the address book holds them, shown only:
  // they are not among the texts kept with the customer.
  notes_ = new QPlainTextEdit(customer);
  notes_->setObjectName("notes");
  notes_->setReadOnly(true);
  notes_->setTabChangesFocus(true);
  notes_->setMaximumHeight(70);
  auto* notesCaption = new QLabel("Bemerkungen:", customer);
  notesCaption->setBuddy(notes_);
  cg->addWidget(notesCaption, row, 0, Qt::AlignTop);
  cg->addWidget(notes_, row, 1, 1, 3);
  cg->setColumnStretch(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(object);
  layout->addWidget(customer);
  layout->addWidget(merulin::OkCancelButtons(this));
  setMinimumWidth(560);

  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& text) { merulin::OkButton(this)->setEnabled(!text.isEmpty()); });
  connect(types_, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeBuildingType(); });
  // activated comes only from a choice by the user, not from setCurrentIndex. Code that selects a
  // customer itself must therefore call OnSelchangeCustomername afterwards, as LoadCustomer and
  // OnAddressbook do.
  connect(customers_, &QComboBox::activated, this, [this] { OnSelchangeCustomername(); });
  connect(book, &QPushButton::clicked, this, [this] { OnAddressbook(); });
}

QLineEdit* CProjectPropertiesDlg::Field(int id) const { return findChild<QLineEdit*>(QString::number(id)); }

// Throws without an address manager. Callers that can do without the book test addressManager_
// first; the others rely on their catch block.
com::ComPtr<IDispatch> CProjectPropertiesDlg::Persons() {
  if (!addressManager_) throw merulin::ModelError(E_POINTER);
  return disp::GetObject(addressManager_.get(), "Persons");
}

// The first member stands for the customer, whatever its role says. LoadCustomer passes true, so
// merely opening the dialog can call NewTeamMember; accept() passes false and has to cope with an
// empty result.
com::ComPtr<IDispatch> CProjectPropertiesDlg::FirstTeamMember(bool create) {
  const auto team = disp::GetObject(project_.get(), "ProjectTeam");
  const auto members = disp::GetObject(team.get(), "TeamMembers");
  if (disp::Int(disp::Get(members.get(), "Count")) > 0) return disp::GetObject(members.get(), "GetAt", {LONG(0)});
  if (!create) return {};
  auto member = disp::GetObject(project_.get(), "NewTeamMember", {com::Variant("")});
  disp::Put(member.get(), "ActingRole", com::Variant("Auftraggeber"));
  return member;
}

// The order matters: types_ needs its entries before SelectKey, and customers_ needs its names
// before LoadCustomer looks one up. An exception skips the remaining steps, is logged, and leaves
// the dialog open with what was filled so far.
void CProjectPropertiesDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  for (const auto& [text, key] : merulin::report::BuildingTypes()) types_->AddItem(text, key);
  try {
    year_->SetType(8);
    {
      const com::Variant year = disp::MemberOrAttribute(building_.get(), "YearOfConstruction");
      com::Variant whole;
      // A year that is missing or not a number must not end the loading, so a failed conversion
      // just leaves the field as it is.
      if (SUCCEEDED(whole.ChangeType(VT_I4, &year))) year_->SetInt(whole.lVal);
    }
    name_->setText(Str(disp::Get(project_.get(), "Name")));
    description_->setPlainText(Str(disp::Get(project_.get(), "Description")));
    QString number = Str(disp::Get(project_.get(), "Reference"));
    if (number.isEmpty()) {
      // A new number at once, kept even when the dialog is cancelled.
      hmqt::Profile profile = AppProfile();
      const std::uint32_t n = profile.GetDword("UserSettings", "LastProjectReference", 0) + 1;
      profile.SetDword("UserSettings", "LastProjectReference", n);
      // Padded to at least four digits: a stored 41 gives n = 42 and the text 0042, while 12345
      // stays unpadded.
      number = QString::number(n).rightJustified(4, '0');
    }
    number_->setText(number);
    // The second entry is the preset for a building without a CodeUseType; a stored key replaces
    // it just below.
    types_->setCurrentIndex(1);
    const QString use = Str(disp::MemberOrAttribute(building_.get(), "CodeUseType"));
    if (!use.isEmpty()) types_->SelectKey(use);
    // Called directly because currentIndexChanged is not emitted when the selection stays the
    // same. The year has to be loaded by now, since the handler compares against it.
    OnSelchangeBuildingType();
    FillCustomerList();
    LoadCustomer();
  } catch (const std::exception&) {
    Log(3, "CProjectPropertiesDlg::OnInitDialog - unexpected error initializing dialog");
  }
  // Setting an empty name on an empty field emits no textChanged, so the button's first state is
  // set here. This stands after the catch so that it also holds when loading failed.
  merulin::OkButton(this)->setEnabled(!name_->text().isEmpty());
}

// For the key FGT0 the year is raised to the current one but never lowered: if it is 2030 now,
// 2015 becomes 2030 and 2032 stays. Other types leave the year alone.
void CProjectPropertiesDlg::OnSelchangeBuildingType() {
  QString key;
  if (!types_->GetCurKey(key) || key != "FGT0") return;
  const int current = QDate::currentDate().year();
  if (year_->GetInt() < current) year_->SetInt(current);
}

// The blank entry with an empty key means no customer, and it is the one entry offered when there
// is no address manager. The persons follow under their names, which later serve to find them
// again with GetWithName.
void CProjectPropertiesDlg::FillCustomerList() {
  customers_->ResetContent();
  customers_->AddItem("", "");
  if (!addressManager_) return;
  const auto persons = Persons();
  const long count = disp::Int(disp::Get(persons.get(), "Count"));
  for (long i = 0; i < count; ++i) {
    const auto person = disp::GetObject(persons.get(), "GetAt", {LONG(i)});
    customers_->AddString(Str(disp::Get(person.get(), "Name")));
  }
}

// ConfigType holds the person's id as accept() wrote it. Empty means no customer was chosen:
// nothing is selected and the kept texts are not read.
void CProjectPropertiesDlg::LoadCustomer() {
  const auto member = FirstTeamMember(true);
  const std::string id = disp::Text(disp::Get(member.get(), "ConfigType"));
  customers_->setCurrentIndex(-1);
  if (id.empty()) return;
  try {
    const auto attributes = disp::GetObject(member.get(), "AdditionalAttributes");
    for (int i = 0; i < 12; ++i) {
      // A negative position means the member has no such attribute; its text in texts_ is then
      // left as it was.
      if (disp::Int(disp::Call(attributes.get(), "FindFirst", {kAttributes[i]})) < 0) continue;
      const auto attribute = disp::GetObject(attributes.get(), "GetFirst", {kAttributes[i]});
      texts_[i] = Str(disp::Get(attribute.get(), "Value"));
    }
    bool known = false;
    if (addressManager_) {
      const auto persons = Persons();
      com::Variant found = disp::Call(persons.get(), "FindWithId", {id});
      // FindWithId is read as yes or no, with zero for an unknown id, unlike FindFirst above,
      // where zero is a valid position.
      known = disp::Int(found) != 0;
      if (known) {
        const auto person = disp::GetObject(persons.get(), "GetWithId", {id});
        customers_->setCurrentIndex(FirstEntryNamed(customers_, Str(disp::Get(person.get(), "Name"))));
      }
    }
    if (!known) {
      // Someone the book does not know gets an entry of their own under the stored name. Its key
      // kUnknown makes the handler show texts_ and makes accept() leave the member as it is.
      customers_->setCurrentIndex(customers_->AddItem(Str(disp::Get(member.get(), "Name")), kUnknown));
    }
  } catch (const std::exception&) {
    Log(3, "CProjectPropertiesDlg::UpdateCustomer - unexpected error getting customer data");
  }
  OnSelchangeCustomername();
}

// Three cases by key: kUnknown shows the kept texts, an empty key leaves the fields blank, and
// anything else is taken as a person's name and read from the address book. Notes are cleared
// before the cases part, since the kept texts include none and the previous person's would remain.
void CProjectPropertiesDlg::OnSelchangeCustomername() {
  try {
    QString key;
    if (!customers_->GetCurKey(key)) key.clear();
    notes_->clear();
    if (key == kUnknown) {
      for (int i = 0; i < 10; ++i) Field(kFieldIds[i])->setText(texts_[i]);
      return;
    }
    for (int id : kFieldIds) Field(id)->clear();
    if (key.isEmpty()) return;
    const auto person = disp::GetObject(Persons().get(), "GetWithName", {key.toStdString()});
    Field(142)->setText(Str(disp::Get(person.get(), "Company")));
    Field(144)->setText(Str(disp::Get(person.get(), "Department")));
    Field(143)->setText(Str(disp::Get(person.get(), "EMail")));
    notes_->setPlainText(Str(disp::Get(person.get(), "Notes")));
    const auto addresses = disp::GetObject(person.get(), "Addresses");
    // disp::Object lends the pointer without a reference of its own, so the variant must stay
    // alive while the address is used. Without a main address the three fields stay blank.
    const com::Variant main = disp::Call(addresses.get(), "GetMain");
    if (IDispatch* address = disp::Object(main)) {
      Field(155)->setText(Str(disp::Get(address, "City")));
      Field(154)->setText(Str(disp::Get(address, "PostalCode")));
      Field(153)->setText(Str(disp::Get(address, "Street")));
    }
    const auto phones = disp::GetObject(person.get(), "Telecommunications");
    const long count = disp::Int(disp::Get(phones.get(), "Count"));
    for (long i = 0; i < count; ++i) {
      const auto entry = disp::GetObject(phones.get(), "GetAt", {LONG(i)});
      if (disp::Int(disp::Get(entry.get(), "Type")) != kPhone) continue;
      const int place = disp::Int(disp::Get(entry.get(), "Place"));
      // Place 4 goes to the business field, 1 to the private and 3 to the mobile one; other places
      // are skipped. With two entries for place 3, the later number replaces the earlier.
      const int id = place == 4 ? 1096 : place == 1 ? 169 : place == 3 ? 156 : 0;
      if (id) Field(id)->setText(Str(disp::Get(entry.get(), "Number")));
    }
    // The loop passes over fax entries because their type is not kPhone; the number shown is the
    // main fax, whatever its place.
    const com::Variant fax = disp::Call(phones.get(), "GetMain", {kFax});
    if (IDispatch* entry = disp::Object(fax)) Field(1099)->setText(Str(disp::Get(entry, "Number")));
  } catch (const std::exception&) {
    Log(3, "CProjectPropertiesDlg::OnSelchangeCustomername - unexpected error.");
  }
}

// The list is rebuilt after the book closes because its persons may have changed, and the
// selection is restored by name since indexes may have shifted. A result other than 1 leaves list
// and selection untouched.
void CProjectPropertiesDlg::OnAddressbook() {
  try {
    QString remembered = customers_->currentIndex() >= 0 ? customers_->currentText() : QString();
    if (!addressManager_) return;
    int ended = 0;
    {
      // The book's help while its window is open.
      guikit::AddressBookHelp help(addressBookHelp_);
      if (addressBookHelp_) help.Connect(addressManager_.get());
      ended = disp::Int(disp::Call(addressManager_.get(), "OpenWindow"));
    }
    if (ended != 1) return;
    // Has its own try so that a failure here costs only the new choice: the name selected before
    // the book was opened is then used instead.
    try {
      const com::Variant last = disp::Call(Persons().get(), "GetLastSelected");
      if (IDispatch* person = disp::Object(last)) remembered = Str(disp::Get(person, "Name"));
    } catch (const std::exception&) {
      Log(4, "CProjectPropertiesDlg::OnAddressbook - unexpected error getting last selected");
    }
    FillCustomerList();
    const int index = remembered.isEmpty() ? -1 : FirstEntryNamed(customers_, remembered);
    if (index >= 0) {
      customers_->setCurrentIndex(index);
      OnSelchangeCustomername();
    }
  } catch (const std::exception&) {
    Log(3, "CProjectPropertiesDlg::OnAddressbook - unexpected error");
  }
}

// Gathering the input before the first write means that a failed person lookup leaves project and
// building unaltered.
void CProjectPropertiesDlg::accept() {
  if (name_->text().isEmpty()) {
    MessageBox(LoadString(61547));
    return;
  }
  try {
    // Everything read first: the fields, the chosen person.
    QString type;
    if (!types_->GetCurKey(type)) type.clear();
    const LONG year = year_->GetInt();
    QString key;
    if (!customers_->GetCurKey(key)) key.clear();
    // NotSet blanks the member's id, Keep writes nothing to the member, and Person overwrites its
    // name, id and attributes.
    enum class Customer { NotSet, Keep, Person } kind = Customer::Person;
    if (key.isEmpty())
      kind = Customer::NotSet;
    else if (key.compare(kUnknown, Qt::CaseInsensitive) == 0)
      kind = Customer::Keep;
    std::string personName, personId, values[12];
    if (kind == Customer::Person) {
      const auto person = disp::GetObject(Persons().get(), "GetWithName", {key.toStdString()});
      personName = disp::Text(disp::Get(person.get(), "Name"));
      personId = disp::Text(disp::Get(person.get(), "PersonId"));
      // The ten shown texts are taken from the read-only fields, which OnSelchangeCustomername
      // filled; the last two have no field and come from the person.
      for (int i = 0; i < 10; ++i) values[i] = Field(kFieldIds[i])->text().toStdString();
      values[10] = disp::Text(disp::Get(person.get(), "LastName"));
      values[11] = disp::Text(disp::Get(person.get(), "Address"));
    }
    const auto member = FirstTeamMember(false);
    // Keep needs no member. For the other two a missing one must stop here, before the building is
    // written.
    if (kind != Customer::Keep && !member) throw merulin::ModelError(E_POINTER);
    com::ComPtr<IDispatch> attributes;
    if (kind == Customer::Person) attributes = disp::GetObject(member.get(), "AdditionalAttributes");

    // Then written, each value only where it differs from the stored one:
    // Changed() tells whether the catalogue changed.
    changed_ = false;
    const auto put = [this](IDispatch* object, const char* name, const com::Variant& value) {
      if (disp::Text(disp::Get(object, name)) == disp::Text(value)) return;
      disp::Put(object, name, value);
      changed_ = true;
    };
    // Compared as text because an attribute stores text: a stored "1990" equals the LONG 1990 and
    // causes no write.
    const auto putMemberOrAttribute = [this](IDispatch* object, const char* name, const com::Variant& value) {
      if (disp::Text(disp::MemberOrAttribute(object, name)) == disp::Text(value)) return;
      disp::PutMemberOrAttribute(object, name, value);
      changed_ = true;
    };
    putMemberOrAttribute(building_.get(), "CodeUseType", com::Variant(type.toStdString()));
    putMemberOrAttribute(building_.get(), "YearOfConstruction", com::Variant(year));
    // The attributes are left in place; LoadCustomer does not read them while ConfigType is empty.
    if (kind == Customer::NotSet) {
      put(member.get(), "Name", com::Variant("not set"));
      put(member.get(), "ConfigType", com::Variant(""));
    } else if (kind == Customer::Person) {
      put(member.get(), "Name", com::Variant(personName));
      put(member.get(), "ConfigType", com::Variant(personId));
      for (int i = 0; i < 12; ++i) {
        com::ComPtr<IDispatch> attribute;
        if (disp::Int(disp::Call(attributes.get(), "FindFirst", {kAttributes[i]})) < 0) {
          attribute = disp::GetObject(member.get(), "NewAdditionalAttribute", {kAttributes[i]});
          disp::Put(attribute.get(), "Type", com::Variant("STRING"));
          // Set here because a new attribute is a change even if its value is empty and the put
          // below finds no difference.
          changed_ = true;
        } else {
          attribute = disp::GetObject(attributes.get(), "GetFirst", {kAttributes[i]});
        }
        put(attribute.get(), "Value", com::Variant(values[i]));
      }
    }
    put(project_.get(), "Reference", com::Variant(number_->text().toStdString()));
    put(project_.get(), "Name", com::Variant(name_->text().toStdString()));
    put(project_.get(), "Description", com::Variant(description_->toPlainText().toStdString()));
  } catch (const std::exception&) {
    Log(3, "CProjectPropertiesDlg::OnOK - unexpected error");
    // Returning without the base accept() keeps the dialog open with the user's entries.
    return;
  }
  CResizeDialog::accept();
}
