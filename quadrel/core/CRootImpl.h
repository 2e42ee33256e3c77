// CRootImpl: the implementation base of every model object, and the XML
// element layout every model class reads and writes.
//
// Element layout: an object is written by its COM class as
//
//   <depth tabs><TAG ID="global id">
//   <depth+1 tabs><NAME>..</NAME>          values, own class first, then bases
//   ...                                    children, each at depth + 1
//   <depth tabs></TAG>
//
// and a link to another object as <TAG REFERENCE="global id"></TAG> on one
// line. A COM class that owns children creates each child in its
// startElement, takes the element's ID attribute as the child's GlobalId
// (readIdAttribute) and returns the child as handler; a tag nobody knows
// is skipped with everything inside it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CTrackedObject.h"
#include "corelet/CUniqueId.h"
#include "corelet/CXmlHandler.h"
#include "corelet/CXmlString.h"

namespace quadrel {

// Element names are compared with string views ("NAME"sv): the lengths
// first, the characters only where they agree. A std::string compared with
// a C string measures the C string and compares characters every time,
// which the reader did for every tag it tried on every element.
using namespace std::string_view_literals;

// The id generator of the loaded server (new GlobalIds).
zel::CUniqueId& IdGenerator();

// While it lives, the next root object constructed takes no new GlobalId:
// a reader that makes an object for an element gives it the element's ID
// attribute (readIdAttribute), so a new id would be made for nothing.
class CIdFromElement {
 public:
  CIdFromElement();
  ~CIdFromElement();
  CIdFromElement(const CIdFromElement&) = delete;
  CIdFromElement& operator=(const CIdFromElement&) = delete;
  // Consumed by the root object's constructor.
  static bool take();
};

// What a root object needs of its additional-attribute list (the
// parameter collection implements it): reading one "ADDITIONALATTRIBUTE"
// element into a new attribute and writing all of them.
class CAdditionalAttributes {
 public:
  // The handler for one "ADDITIONALATTRIBUTE" element (a new attribute
  // appended to the list), or null when none can be made.
  virtual zel::CXmlHandler* readAdditionalAttribute(const zel::StartElementEvent& event) = 0;
  // Writes every attribute as an "ADDITIONALATTRIBUTE" element at depth.
  virtual bool streamAdditionalAttributes(std::ostream& out, int depth) = 0;

 protected:
  ~CAdditionalAttributes() = default;
};

// The lines of the element layout. Each answers whether the stream took
// the line. The id is escaped for a double-quoted attribute value.
bool WriteStartTag(std::ostream& out, const std::string& tag, int depth, std::string_view id);
// The start tag of a representation item: ID, then TYPE.
bool WriteStartTag(std::ostream& out, const std::string& tag, int depth, std::string_view id, std::string_view type);
bool WriteEndTag(std::ostream& out, const std::string& tag, int depth);
bool WriteReference(std::ostream& out, const std::string& tag, int depth, std::string_view targetId);

// The suspension of modification marks that the project and the building
// share: 10 suspends and 20 resumes the marking; take() answers whether a
// mark counts (not 10, not 20, not while suspended).
class CMarkSuspension {
 public:
  bool take(long value) {
    if (value == 10 || value == 20) {
      suspended_ = value == 10;
      return false;
    }
    return !suspended_;
  }

 private:
  bool suspended_ = false;
};

class CRootImpl : public zel::CXmlHandler, public CTrackedObject, private CPointerHolder {
 public:
  CRootImpl();
  // A copy has the values of the original but a new GlobalId, no owner, no
  // dependants and no attribute list.
  CRootImpl(const CRootImpl& other);
  CRootImpl& operator=(const CRootImpl&) = delete;

  // Reader: "NAME", "EXTERNALID", "DESCRIPTION" (and "ADDITIONALATTRIBUTE"
  // when the object has an attribute list); every other element is skipped.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Writer of the root values: NAME, EXTERNALID, DESCRIPTION at depth + 1;
  // false at the first value that fails.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
  bool endElement() override;
  void data(const zel::DataEvent& event) override;
  ~CRootImpl() override;
  // Tells every dependant, in list order (a dependant listed twice is told
  // twice); an exception of one dependant does not stop the others.
  virtual void notifyDependents();

  const zel::CXmlString& get_GlobalId() const { return globalId_; }
  void set_GlobalId(std::string_view id) { globalId_ = std::string(id); }
  const zel::CXmlString& get_ExternalId() const { return externalId_; }
  void set_ExternalId(std::string_view id) { externalId_ = std::string(id); }
  const zel::CXmlString& get_CopyOf() const { return copyOf_; }
  void set_CopyOf(std::string_view id) { copyOf_ = std::string(id); }
  const zel::CXmlString& get_Name() const { return name_; }
  void set_Name(std::string_view name) { name_ = std::string(name); }
  const zel::CXmlString& get_Description() const { return description_; }
  void set_Description(std::string_view text) { description_ = std::string(text); }
  CRootImpl* get_Owner() const { return owner_; }
  void set_Owner(CRootImpl* owner) { owner_ = owner; }
  CAdditionalAttributes* get_AdditionalAttributes() const { return additionalAttributes_; }
  void set_AdditionalAttributes(CAdditionalAttributes* list) { additionalAttributes_ = list; }

  // The root values themselves (for the value tables' properties).
  zel::CXmlString& value_GlobalId() { return globalId_; }
  zel::CXmlString& value_ExternalId() { return externalId_; }
  zel::CXmlString& value_CopyOf() { return copyOf_; }
  zel::CXmlString& value_Name() { return name_; }
  zel::CXmlString& value_Description() { return description_; }

  // A change marks the object's building (or project) modified with n: the
  // building and the project answer it, every other object hands it to its
  // owner. An object without an owner marks nothing.
  virtual void markModified(int n) {
    if (owner_ != nullptr) owner_->markModified(n);
  }

  void copyNameAndDescription(const CRootImpl& other);
  // Store the text when it differs from the stored one; true when it did
  // (the COM class then fires its change event and marks the change).
  bool changeName(std::string_view name);
  bool changeDescription(std::string_view text);

  // Dependants: objects told (notifyDependents) when this one changes.
  // No duplicate test. An object that ends leaves every list it stands in.
  void addDependent(CRootImpl* object);
  // Takes out every entry of object; false when it was not listed.
  bool removeDependent(CRootImpl* object);
  const std::vector<CRootImpl*>& dependents() const { return dependents_; }

  // Takes the "ID" attribute of the element as GlobalId. An element without
  // one (or with an empty one) keeps the id the object has, or gets a new
  // one when it was made without (CIdFromElement).
  void readIdAttribute(const zel::StartElementEvent& event);
  // The "REFERENCE" attribute of a link element ("" when none).
  static std::string referenceOf(const zel::StartElementEvent& event);

  // The element of this object with its root values only (what a class
  // without values or children of its own writes).
  bool streamObjectElement(std::ostream& out, const std::string& tag, int depth);

 private:
  void forget(CTrackedObject* obj) override;

  zel::CXmlString globalId_;
  zel::CXmlString externalId_;
  zel::CXmlString copyOf_;
  zel::CXmlString name_;
  zel::CXmlString description_;
  CRootImpl* owner_ = nullptr;
  std::vector<CRootImpl*> dependents_;
  CAdditionalAttributes* additionalAttributes_ = nullptr;
};

// The objects read so far by GlobalId, for resolving "REFERENCE" links while
// a file is read. Objects that end leave the index.
class CReadIndex : private CPointerHolder {
 public:
  CReadIndex() = default;
  CReadIndex(const CReadIndex&) = delete;
  CReadIndex& operator=(const CReadIndex&) = delete;
  ~CReadIndex();

  // Adds (or replaces) the object under its current GlobalId.
  void add(CRootImpl* object);
  // The object with that id; null for an empty or unknown id.
  CRootImpl* find(std::string_view id) const;
  std::size_t size() const { return byId_.size(); }
  // Forgets every object.
  void clear();

 private:
  void forget(CTrackedObject* obj) override;
  std::unordered_map<std::string, CRootImpl*> byId_;
};

}  // namespace quadrel
