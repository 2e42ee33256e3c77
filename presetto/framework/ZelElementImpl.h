// The common part of every catalogue entry: its name (unique within its
// collection), its Default flag (marks the entries shipped with the
// program), the collection it belongs to and its position there, and the
// reading and writing of the entry's element from a table of its fields.
//
// An entry class declares its values in its constructor (or FinalConstruct
// for owned sub-objects) with AddField(tag, value): every value is a
// zel::CXmlHandler (CXmlString, CXmlDouble, CXmlInteger, CXmlBool, an owned
// record or sub-collection). The entry's element is then written as
//
//   <tab * depth><TAG NAME="name">
//   <tab * (depth+1)><FIELD>value</FIELD>      one line per field, in order
//   <tab * depth></TAG>
//
// and read back by the same table: a child element whose name is a field's
// tag goes to that field, any other is skipped. Families that keep the
// Default flag in their file call KeepDefault() (child element "DEFAULT").
//
// Families whose user files two programs merge (materials, structures)
// call KeepIdentity(): each entry then has an identity that a rename does
// not change, written as the attribute ID after NAME (readers that do not
// know it skip it). An entry made or read without one gets the identity
// made of its name (zel::EntryIdentityOf), the same in every program; one
// read with an identity no other entry of the collection holds keeps it.
#pragma once

#include <string>
#include <vector>

#include "com/types.h"
#include "com/unknown.h"
#include "corelet/CXmlBool.h"
#include "corelet/CXmlHandler.h"

namespace presetto {

class CZelCollectionImpl;

// Every name that enters a catalogue has each double quote replaced by two
// apostrophes.
std::string QuoteRule(std::string name);

class CZelElementImpl : public zel::CXmlHandler {
 public:
  CZelElementImpl(const CZelElementImpl&) = delete;
  CZelElementImpl& operator=(const CZelElementImpl&) = delete;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // Called by the collection once the entry knows its collection.
  virtual HRESULT OnCollectionSet() { return S_OK; }
  // The object's identity, through which the collection counts its
  // reference.
  virtual IUnknown* EntryUnknown() = 0;

  // Name: a new BSTR of the stored name.
  HRESULT GetName(BSTR* pVal) const;
  // Gives the entry a new name (after the quote rule). The first name of an
  // entry that belongs to no collection is simply stored; any later change
  // goes through the collection's name map: E_FAIL when the name is taken,
  // E_FAIL with a log line when the entry belongs to no collection.
  HRESULT PutName(BSTR newVal);
  HRESULT Rename(const std::string& newName);
  // Default: VT_BOOL; the put converts any value to a boolean.
  HRESULT GetDefault(VARIANT* pVal) const;
  HRESULT PutDefault(const VARIANT& value);

  const std::string& name() const { return name_; }
  // The entry's identity ("" in a family that keeps none).
  const std::string& identity() const { return identity_; }
  bool keepsIdentity() const { return keepsIdentity_; }
  bool isDefault() const { return default_.get(); }
  void setDefault(bool value) { default_ = value; }
  // The collection the entry belongs to, null when none (also after it was
  // removed from it).
  CZelCollectionImpl* collection() const { return collection_; }
  // 0-based position in the collection, -1 when in none.
  long position() const { return position_; }

 protected:
  CZelElementImpl() = default;
  ~CZelElementImpl() override;

  // Appends a value to the entry's field table (tag must be a literal).
  void AddField(const char* tag, zel::CXmlHandler& value);
  // The Default flag is read and written as the child element "DEFAULT".
  void KeepDefault() { AddField("DEFAULT", default_); }
  // The entry has an identity of its own (see above).
  void KeepIdentity() { keepsIdentity_ = true; }

 private:
  friend class CZelCollectionImpl;
  struct Field {
    const char* tag;
    zel::CXmlHandler* value;
  };

  CZelCollectionImpl* collection_ = nullptr;
  std::string name_;
  std::string identity_;
  bool keepsIdentity_ = false;
  long position_ = -1;
  zel::CXmlBool default_;
  std::vector<Field> fields_;
};

// A VARIANT converted to a boolean: VT_BOOL as it is, any other through
// VariantChangeType; the conversion's failure is returned.
HRESULT VariantToBool(const VARIANT& value, bool* result);
// Sets an out flag to VT_BOOL VARIANT_TRUE or VARIANT_FALSE.
void SetFlag(VARIANT* flag, bool value);
// Whether an out flag holds a true value.
bool FlagIsTrue(const VARIANT* flag);
// Writes one line to the process's monitor log.
void Log(int level, const std::string& text);

}  // namespace presetto
