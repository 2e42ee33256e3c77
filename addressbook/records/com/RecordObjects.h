// The automation faces of the records and containers: each object holds a
// reference to one record or container and reads it on every call, so a
// caller that keeps an object keeps its record alive even after it left its
// container or the book was reloaded. All interfaces are read-only. Every
// object answers IUnknown, IDispatch and its own interface only.
#pragma once

#include <memory>
#include <string>

#include "CPersonCollection.h"
#include "addressbook.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "corelet/CMonitor.h"
#include "kontakta.h"

namespace addressbook {

// Values handed out: the id as plain text, other texts through the common
// library, numbers and flags into a VARIANT that is cleared first.
HRESULT IdOut(const std::string& id, BSTR* pVal);
HRESULT TextOut(const std::string& text, BSTR* pVal);
HRESULT FlagOut(bool value, VARIANT* pVal);
HRESULT IntOut(int value, VARIANT* pVal);
HRESULT RealOut(double value, VARIANT* pVal);
std::string TextIn(BSTR text);

// The object of one record or container, attached to it (a fresh one when
// the object was made by its class id).
template <class Derived, class Coclass, class I, class Held>
class CHeldObject : public com::ComObjectRoot,
                    public com::ComCoClass<Derived, Coclass::clsid>,
                    public com::DispatchImpl<I> {
 public:
  using Interfaces = com::InterfaceMap<I>;
  using Interface = I;
  static constexpr bool Aggregatable = false;

  // A new object over held, asked for its interface into pp.
  static HRESULT HandOut(std::shared_ptr<Held> held, I** pp) {
    if (pp == nullptr) return E_POINTER;
    com::ComObject<Derived>* object = nullptr;
    HRESULT h = com::ComObject<Derived>::CreateInstance(&object);
    if (FAILED(h)) return h;
    object->AddRef();
    object->held_ = std::move(held);
    h = object->QueryInterface(I::iid, reinterpret_cast<void**>(pp));
    object->Release();
    return h;
  }

 protected:
  Held& held() const { return *held_; }

 private:
  std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

class CAddressObject : public CHeldObject<CAddressObject, Address, IZelAddress, CAddress> {
 public:
  HRESULT get_AddressId(BSTR* p) override { return IdOut(held().GetId(), p); }
  HRESULT get_Street(BSTR* p) override { return TextOut(held().GetStreet(), p); }
  HRESULT get_City(BSTR* p) override { return TextOut(held().GetCity(), p); }
  HRESULT get_PostalCode(BSTR* p) override { return TextOut(held().GetPostalCode(), p); }
  HRESULT get_State(BSTR* p) override { return TextOut(held().GetState(), p); }
  HRESULT get_Country(BSTR* p) override { return TextOut(held().GetCountry(), p); }
  HRESULT get_MainAddress(VARIANT* p) override { return FlagOut(held().GetMainAddress(), p); }
  HRESULT get_Place(VARIANT* p) override { return IntOut(held().GetPlace(), p); }
};

class CTelecommunicationObject
    : public CHeldObject<CTelecommunicationObject, Telecommunication, IZelTelecommunication, CTelecommunication> {
 public:
  HRESULT get_TelecommunicationId(BSTR* p) override { return IdOut(held().GetId(), p); }
  HRESULT get_Number(BSTR* p) override { return TextOut(held().GetNumber(), p); }
  HRESULT get_Notes(BSTR* p) override { return TextOut(held().GetNotes(), p); }
  HRESULT get_MainTC(VARIANT* p) override { return FlagOut(held().GetMainTC(), p); }
  HRESULT get_Type(VARIANT* p) override { return IntOut(held().GetType(), p); }
  HRESULT get_Place(VARIANT* p) override { return IntOut(held().GetPlace(), p); }
};

// Count, GetAt and GetWithId of every collection; Derived gives kName (the
// class named in its log lines).
template <class Derived, class Coclass, class I, class Container, class ItemObject>
class CCollectionObject : public CHeldObject<Derived, Coclass, I, Container> {
 public:
  using Item = typename ItemObject::Interface;

  HRESULT get_Count(VARIANT* p) override { return IntOut(static_cast<int>(this->held().GetCount()), p); }
  HRESULT GetAt(VARIANT Index, Item** pVal) override {
    if (pVal == nullptr) return E_POINTER;
    long index = Index.lVal;
    if (Index.vt != VT_I4) {
      VARIANT converted;
      VariantInit(&converted);
      HRESULT h = VariantChangeType(&converted, &Index, 0, VT_I4);
      if (FAILED(h)) return h;
      index = converted.lVal;
    }
    auto* record = this->held().GetItem(index);
    if (record == nullptr) return E_FAIL;
    return ItemObject::HandOut(this->held().Share(record->GetId()), pVal);
  }
  HRESULT GetWithId(BSTR Id, Item** pVal) override {
    if (pVal == nullptr) return E_POINTER;
    const std::string id = TextIn(Id);
    auto record = this->held().Share(id);
    if (!record) {
      zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING,
                                        std::string(Derived::kName) + "::GetWithId - Id not found: " + id);
      return E_FAIL;
    }
    return HandOutLogged(std::move(record), pVal, "GetWithId");
  }

 protected:
  template <class Record>
  HRESULT HandOutLogged(std::shared_ptr<Record> record, Item** pVal, const char* method) {
    HRESULT h = ItemObject::HandOut(std::move(record), pVal);
    if (FAILED(h))
      zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR,
                                        std::string(Derived::kName) + "::" + method + " - interface not got");
    return h;
  }
  // A record found by a search (or none: S_OK with none).
  template <class Record>
  HRESULT HandOutFound(const Record* record, Item** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (record == nullptr) return S_OK;
    return ItemObject::HandOut(this->held().Share(record->GetId()), pVal);
  }
};

class CAddressCollectionObject : public CCollectionObject<CAddressCollectionObject, AddressCollection,
                                                          IZelAddressCollection, CAddressCollection,
                                                          CAddressObject> {
 public:
  static constexpr const char* kName = "CAddressCollection";
  HRESULT GetMain(IZelAddress** pVal) override { return HandOutFound(held().FindMain(), pVal); }
};

class CTelecommunicationCollectionObject
    : public CCollectionObject<CTelecommunicationCollectionObject, TelecommunicationCollection,
                               IZelTelecommunicationCollection, CTelecommunicationCollection,
                               CTelecommunicationObject> {
 public:
  static constexpr const char* kName = "CTelecommunicationCollection";
  HRESULT GetMain(ZEL_TK_TYPE Type, IZelTelecommunication** pVal) override {
    return HandOutFound(held().FindMain(Type), pVal);
  }
};

#if ADDRESSBOOK_CONTACT_NOTES
class CContactObject : public CHeldObject<CContactObject, Contact, IZelContact, CContact> {
 public:
  HRESULT get_ContactId(BSTR* p) override { return IdOut(held().GetId(), p); }
  HRESULT get_Type(VARIANT* p) override { return IntOut(held().GetType(), p); }
  HRESULT get_Text(BSTR* p) override { return TextOut(held().GetText(), p); }
  // The OLE date number as VT_R8, not VT_DATE.
  HRESULT get_Timestamp(VARIANT* p) override { return RealOut(held().GetTimestamp().GetDATE(), p); }
};

class CContactCollectionObject : public CCollectionObject<CContactCollectionObject, ContactCollection,
                                                          IZelContactCollection, CContactCollection,
                                                          CContactObject> {
 public:
  static constexpr const char* kName = "CContactCollection";
};
#endif

class CPersonObject : public CHeldObject<CPersonObject, Person, IZelPerson, CPerson> {
 public:
  HRESULT get_PersonId(BSTR* p) override { return IdOut(held().GetId(), p); }
  HRESULT get_FirstName(BSTR* p) override { return TextOut(held().GetFirstName(), p); }
  HRESULT get_LastName(BSTR* p) override { return TextOut(held().GetLastName(), p); }
  HRESULT get_MiddleName(BSTR* p) override { return TextOut(held().GetMiddleName(), p); }
  HRESULT get_Name(BSTR* p) override { return TextOut(held().GetName(), p); }
  HRESULT get_NickName(BSTR* p) override { return TextOut(held().GetNickName(), p); }
  HRESULT get_EMail(BSTR* p) override { return TextOut(held().GetEMail(), p); }
  HRESULT get_Notes(BSTR* p) override { return TextOut(held().GetNotes(), p); }
  HRESULT get_Company(BSTR* p) override { return TextOut(held().GetCompany(), p); }
  HRESULT get_JobTitle(BSTR* p) override { return TextOut(held().GetJobTitle(), p); }
  HRESULT get_Department(BSTR* p) override { return TextOut(held().GetDepartment(), p); }
  HRESULT get_OfficeLocation(BSTR* p) override { return TextOut(held().GetOfficeLocation(), p); }
  HRESULT get_Address(BSTR* p) override { return TextOut(held().GetAddress(), p); }
  HRESULT get_Addresses(IZelAddressCollection** p) override {
    return CAddressCollectionObject::HandOut(held().ShareAddresses(), p);
  }
  HRESULT get_Telecommunications(IZelTelecommunicationCollection** p) override {
    return CTelecommunicationCollectionObject::HandOut(held().ShareTelecommunications(), p);
  }
  // The book of the mail client's contacts has no contact notes: none.
  HRESULT get_Contacts(IZelContactCollection** p) override {
#if ADDRESSBOOK_CONTACT_NOTES
    return CContactCollectionObject::HandOut(held().ShareContacts(), p);
#else
    if (p == nullptr) return E_POINTER;
    *p = nullptr;
    return S_OK;
#endif
  }
};

class CPersonCollectionObject : public CCollectionObject<CPersonCollectionObject, PersonCollection,
                                                         IZelPersonCollection, CPersonCollection, CPersonObject> {
 public:
  static constexpr const char* kName = "CPersonCollection";

  // The object over a book its owner keeps (the address manager's).
  static HRESULT HandOutBook(std::shared_ptr<CPersonCollection> book, IZelPersonCollection** pp) {
    return HandOut(std::move(book), pp);
  }
  HRESULT GetWithName(BSTR Name, IZelPerson** pVal) override;
  HRESULT FindWithId(BSTR Id, VARIANT* pVal) override;
  HRESULT GetLastSelected(IZelPerson** pVal) override;
};

}  // namespace addressbook
