// A catalogue family's fields as one table, from which its members, the
// AddField calls (its element order), its automation accessors and its copy
// follow.
//
// A table is an X-list of rows, one per child element in file order:
//
//   #define BUILDINGCONSTRUCTION_FIELDS(X) X("TAU", Double, tau, 2, 0.0)
//
//   X(element, kind, Property, dispid, initial value)
//
// Kinds:
//   String   CXmlString, BSTR property get/put
//   Double   CXmlDouble, VARIANT (VT_R8) get/put; a put converts
//   Integer  CXmlInteger, VARIANT (VT_I4) get/put
//   Bool     CXmlBool, VARIANT (VT_BOOL) get/put
//   Text     CXmlString whose accessors the class writes itself (a typed
//            value, a name of another catalogue's entry)
//   Default  the entry's Default flag (the generic get/put); initial: false
//   Owned    an owned sub-object of the class given as initial value,
//            created with the entry; get only, hands out the sub-object's
//            default interface with a reference for the caller
//   Acoustic the embedded acoustic record of an AcousticEntry; get only
//   Secret   a text kept like String whose element is written empty (a
//            password or PIN never reaches a file)
//
// Inside the entry class, PRESETTO_FIELDS(TABLE) declares the members and
// accessors and a FinalConstruct that creates the owned sub-objects and
// registers every row in table order (a sub-object that cannot be made
// fails the entry with E_OUTOFMEMORY). PRESETTO_FIELDS_NO_CONSTRUCT leaves
// FinalConstruct to the class (call BuildFields() from it).
// CopyValuesTo(target) copies every value row (not Default, Owned,
// Acoustic) into another entry of the class.
//
// The dispids are the interface's (idl/presetto.idl); tests compare the two
// through GetIDsOfNames with PRESETTO_DISPID_ROWS(TABLE).
#pragma once

#include <string>
#include <utility>

#include "framework/Catalogue.h"

namespace presetto {
// The name of an entry handed in through its interface (as the entry gives
// it), or the failure of asking for it.
template <class I>
HRESULT NameOfEntry(I* entry, std::string* name) {
  if (entry == nullptr) return E_POINTER;
  BSTR text = nullptr;
  HRESULT h = entry->get_Name(&text);
  if (FAILED(h)) return h;
  *name = ToUtf8(text);
  SysFreeString(text);
  return S_OK;
}

// The entry of that name in a list, through the list's GetWithName (its
// result: E_FAIL when the list holds no such entry).
template <class List, class I>
HRESULT EntryOfName(List& list, const std::string& name, I** pVal) {
  BSTR text = com::AllocBstr(name);
  if (text == nullptr) return E_OUTOFMEMORY;
  HRESULT h = list.GetWithName(text, pVal);
  SysFreeString(text);
  return h;
}

// A text whose element is written empty: read like any text, kept in
// memory, never written out.
class SecretText : public zel::CXmlString {
 public:
  using zel::CXmlString::CXmlString;
  using zel::CXmlString::operator=;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return zel::CXmlString().streamElement(out, tag, depth);
  }
};

// A new entry of class E in the source's collection under the name a copy
// takes (CopyBaseName, FreeCopyName); null without collection or when it
// cannot be made.
template <class E>
E* CreateCopyEntry(const CZelElementImpl& source, const VARIANT& vName) {
  CZelCollectionImpl* owner = source.collection();
  if (owner == nullptr) return nullptr;
  return static_cast<E*>(owner->CreateItem(FreeCopyName(*owner, CopyBaseName(vName, source.name())), false));
}
}  // namespace presetto

// ---- members
#define PRESETTO_ROW_MEMBER(tag, kind, prop, dispid, init) PRESETTO_MEMBER_##kind(prop, init)
#define PRESETTO_MEMBER_String(prop, init) ::zel::CXmlString prop##_{init};
#define PRESETTO_MEMBER_Text(prop, init) ::zel::CXmlString prop##_{init};
#define PRESETTO_MEMBER_Secret(prop, init) ::presetto::SecretText prop##_{init};
#define PRESETTO_MEMBER_Double(prop, init) ::zel::CXmlDouble prop##_{init};
#define PRESETTO_MEMBER_Integer(prop, init) ::zel::CXmlInteger prop##_{init};
#define PRESETTO_MEMBER_Bool(prop, init) ::zel::CXmlBool prop##_{init};
#define PRESETTO_MEMBER_Default(prop, init)
#define PRESETTO_MEMBER_Owned(prop, cls) ::presetto::Owned<cls> prop##_;
#define PRESETTO_MEMBER_Acoustic(prop, init)

// ---- accessors
#define PRESETTO_ROW_ACCESS(tag, kind, prop, dispid, init) PRESETTO_ACCESS_##kind(prop, init)
#define PRESETTO_ACCESS_String(prop, init) PRESETTO_PROPERTY(prop, BSTR, prop##_)
#define PRESETTO_ACCESS_Text(prop, init)
#define PRESETTO_ACCESS_Secret(prop, init) PRESETTO_PROPERTY(prop, BSTR, prop##_)
#define PRESETTO_ACCESS_Double(prop, init) PRESETTO_PROPERTY(prop, VARIANT, prop##_)
#define PRESETTO_ACCESS_Integer(prop, init) PRESETTO_PROPERTY(prop, VARIANT, prop##_)
#define PRESETTO_ACCESS_Bool(prop, init) PRESETTO_PROPERTY(prop, VARIANT, prop##_)
#define PRESETTO_ACCESS_Default(prop, init)
#define PRESETTO_ACCESS_Owned(prop, cls)                                               \
  HRESULT get_##prop(cls::Interfaces::DefaultInterface** pVal) override {               \
    return prop##_.HandOut(pVal);                                                       \
  }                                                                                     \
  cls* prop##Object() const { return prop##_.get(); }
#define PRESETTO_ACCESS_Acoustic(prop, init) \
  HRESULT get_##prop(IZelAcousticProps** pVal) override { return this->HandOutAcoustic(pVal); }

// ---- creation of owned sub-objects, then the field table in row order
#define PRESETTO_ROW_CREATE(tag, kind, prop, dispid, init) PRESETTO_CREATE_##kind(prop)
#define PRESETTO_CREATE_String(prop)
#define PRESETTO_CREATE_Text(prop)
#define PRESETTO_CREATE_Secret(prop)
#define PRESETTO_CREATE_Double(prop)
#define PRESETTO_CREATE_Integer(prop)
#define PRESETTO_CREATE_Bool(prop)
#define PRESETTO_CREATE_Default(prop)
#define PRESETTO_CREATE_Owned(prop) \
  if (FAILED(prop##_.Create())) return E_OUTOFMEMORY;
#define PRESETTO_CREATE_Acoustic(prop) \
  if (FAILED(this->CreateAcoustic())) return E_OUTOFMEMORY;

#define PRESETTO_ROW_ADD(tag, kind, prop, dispid, init) PRESETTO_ADD_##kind(tag, prop)
#define PRESETTO_ADD_String(tag, prop) this->AddField(tag, prop##_);
#define PRESETTO_ADD_Text(tag, prop) this->AddField(tag, prop##_);
#define PRESETTO_ADD_Secret(tag, prop) this->AddField(tag, prop##_);
#define PRESETTO_ADD_Double(tag, prop) this->AddField(tag, prop##_);
#define PRESETTO_ADD_Integer(tag, prop) this->AddField(tag, prop##_);
#define PRESETTO_ADD_Bool(tag, prop) this->AddField(tag, prop##_);
#define PRESETTO_ADD_Default(tag, prop) this->KeepDefault();
#define PRESETTO_ADD_Owned(tag, prop) this->AddField(tag, *prop##_);
#define PRESETTO_ADD_Acoustic(tag, prop) this->AddField(tag, *this->acousticProperties());

// ---- copy of the values
#define PRESETTO_ROW_COPY(tag, kind, prop, dispid, init) PRESETTO_COPY_##kind(prop)
#define PRESETTO_COPY_String(prop) target.prop##_ = prop##_.get();
#define PRESETTO_COPY_Text(prop) target.prop##_ = prop##_.get();
#define PRESETTO_COPY_Secret(prop) target.prop##_ = prop##_.get();
#define PRESETTO_COPY_Double(prop) target.prop##_ = prop##_.get();
#define PRESETTO_COPY_Integer(prop) target.prop##_ = prop##_.get();
#define PRESETTO_COPY_Bool(prop) target.prop##_ = prop##_.get();
#define PRESETTO_COPY_Default(prop)
#define PRESETTO_COPY_Owned(prop)
#define PRESETTO_COPY_Acoustic(prop)

// ---- the property names and dispids of a table: {"Name", dispid},
#define PRESETTO_ROW_DISPID(tag, kind, prop, dispid, init) {#prop, dispid},
#define PRESETTO_DISPID_ROWS(TABLE) TABLE(PRESETTO_ROW_DISPID)
// ---- the elements of a table in file order: "TAG",
#define PRESETTO_ROW_TAG(tag, kind, prop, dispid, init) tag,
#define PRESETTO_TAG_ROWS(TABLE) TABLE(PRESETTO_ROW_TAG)

#define PRESETTO_FIELDS_NO_CONSTRUCT(TABLE)                      \
 public:                                                        \
  TABLE(PRESETTO_ROW_ACCESS)                                    \
  template <class T>                                            \
  void CopyValuesTo(T& target) const {                          \
    TABLE(PRESETTO_ROW_COPY)                                    \
  }                                                             \
                                                                \
 protected:                                                     \
  HRESULT BuildFields() {                                       \
    TABLE(PRESETTO_ROW_CREATE)                                  \
    TABLE(PRESETTO_ROW_ADD)                                     \
    return S_OK;                                                \
  }                                                             \
                                                                \
 private:                                                       \
  TABLE(PRESETTO_ROW_MEMBER)                                    \
 public:

#define PRESETTO_FIELDS(TABLE)                                   \
 public:                                                        \
  HRESULT FinalConstruct() { return BuildFields(); }            \
  PRESETTO_FIELDS_NO_CONSTRUCT(TABLE)
