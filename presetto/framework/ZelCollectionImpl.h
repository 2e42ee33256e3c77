// The generic, file-backed catalogue collection: a set of named entries
// (CZelElementImpl) read from and written to one catalogue part file.
//
// Part file (written through CXmlTreeBuilder, version "1.0"):
//
//   <header line>
//   <ROOTTAG>
//   \t<ITEMTAG NAME="name">          one element per entry, in position order
//   \t\t<FIELD>value</FIELD>
//   \t</ITEMTAG>
//   </ROOTTAG>
//
// Reading takes every child element named by the item tag, creates an entry
// with its NAME attribute (empty when absent) and lets the entry read the
// element; a name already held is skipped with its element (the first
// definition wins); other elements are skipped.
//
// Names are unique and compared exactly; every name is stored after the
// quote rule (QuoteRule). Positions run from 0 to Count-1 in insertion
// order. The collection holds one reference on each entry; the entry knows
// its collection by a plain pointer, which is cleared when the entry leaves
// the collection (Remove, RemoveAll, the collection's end), so that an entry
// that a client still holds never points to a collection that is gone.
//
// The with-default flag decides whether writing includes the entries whose
// Default flag is set. SaveEx sets it for one write and then sets it to the
// class's after-SaveEx value (false for every class but the boiler and
// name-list collections).
//
// The COM face of a collection class and the declaration of a catalogue
// family are in Catalogue.h.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "com/types.h"
#include "corelet/CFileBackupGuard.h"
#include "corelet/CXmlHandler.h"
#include "framework/ZelElementImpl.h"

namespace presetto {

// The tags and start switches of a collection class.
struct CollectionTags {
  const char* rootTag;         // element of the whole part file, e.g. "WALLMATERIALS"
  const char* itemTag;         // element of one entry, e.g. "WALLMATERIAL"
  bool withDefault = true;     // with-default flag at construction
  bool afterSaveEx = false;    // with-default flag that SaveEx leaves behind
};

class CZelCollectionImpl : public zel::CXmlHandler {
 public:
  explicit CZelCollectionImpl(const CollectionTags& tags);
  ~CZelCollectionImpl() override;
  CZelCollectionImpl(const CZelCollectionImpl&) = delete;
  CZelCollectionImpl& operator=(const CZelCollectionImpl&) = delete;

  // Reading and writing (the collection is the root handler of its file).
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // ---- lookups (names are given as the caller wrote them)
  long Count() const { return static_cast<long>(items_.size()); }
  CZelElementImpl* ItemAt(long index) const;
  CZelElementImpl* Find(const std::string& name) const;
  long FindPosition(const std::string& name) const;
  // The entry stored under exactly this key (no quote rule), or null.
  CZelElementImpl* FindStored(const std::string& storedName) const;

  // The entry of that identity (CZelElementImpl::KeepIdentity), or null.
  CZelElementImpl* FindIdentity(const std::string& identity) const;

  // ---- changes
  // A new entry at the end, or the existing one of that name when
  // acceptExisting, else null (also when the entry cannot be created). In
  // a family that keeps identities the new entry gets the one made of its
  // name that no other entry holds.
  CZelElementImpl* CreateItem(const std::string& name, bool acceptExisting);
  // Moves an entry's key in the name map (the entry's own rename asks).
  bool RenameItem(const std::string& oldName, const std::string& newName);
  // Removes the entry of that (stored) name; false when there is none.
  bool RemoveName(const std::string& storedName);
  void RemoveAll();
  // Moves the entry at position from to position to (both valid); the
  // others keep their order and positions stay 0 to Count-1.
  void MoveItem(long from, long to);

  // ---- file operations; every flag is set to VT_BOOL
  HRESULT Open(const std::string& file, const VARIANT& vReset, VARIANT* isOpened);
  HRESULT OpenEx(const std::string& file, const VARIANT& vReset, const VARIANT& vDefault,
                 VARIANT* isOpened);
  HRESULT Save(const std::string& file, const std::string& rootTag, VARIANT* isSaved);
  HRESULT SaveEx(const std::string& file, const std::string& rootTag, const VARIANT& vDefault,
                 VARIANT* isSaved);
  // Without a remembered file both log "<logClass>::Restore - no filename
  // set" (or ::Flush) at level 4; a class with file operations of its own
  // gives its own name.
  HRESULT Restore(VARIANT* isRestored, const char* logClass = "CZelCollectionImpl");
  HRESULT Flush(const std::string& rootTag, VARIANT* isFlushed,
                const char* logClass = "CZelCollectionImpl");
  HRESULT Import(const std::string& file, VARIANT* isImported);

  // ---- the operations through which the catalogue root drives a part;
  // a class whose part behaves otherwise overrides them.
  virtual HRESULT OpenPart(const std::string& file, const VARIANT& vReset, VARIANT* isOpened) {
    return Open(file, vReset, isOpened);
  }
  virtual HRESULT OpenPartEx(const std::string& file, const VARIANT& vReset,
                             const VARIANT& vDefault, VARIANT* isOpened) {
    return OpenEx(file, vReset, vDefault, isOpened);
  }
  virtual HRESULT SavePart(const std::string& file, VARIANT* isSaved) {
    return Save(file, tags_.rootTag, isSaved);
  }
  virtual HRESULT SavePartEx(const std::string& file, const VARIANT& vDefault,
                             VARIANT* isSaved) {
    return SaveEx(file, tags_.rootTag, vDefault, isSaved);
  }

  const CollectionTags& tags() const { return tags_; }
  bool withDefault() const { return withDefault_; }
  void setWithDefault(bool value) { withDefault_ = value; }
  const std::string& fileName() const { return fileName_; }

 protected:
  // A new entry of the collection's class with a count of 0, or null.
  virtual CZelElementImpl* NewEntry() = 0;
  // Hooks for collection classes that keep more than their entries in
  // their file: a child of the root that is not an entry, and what they
  // write before and after the entries (false fails the write).
  virtual zel::CXmlHandler* startOtherElement(const zel::StartElementEvent&) {
    return zel::gSwallowTagSet;
  }
  virtual bool streamBeforeEntries(std::ostream&, int /*depth*/) { return true; }
  virtual bool streamAfterEntries(std::ostream&, int /*depth*/) { return true; }
  // Attributes of the collection's own opening tag (written after the tag).
  virtual void streamTagAttributes(std::ostream&) {}
  // What RemoveAll empties besides the entries (Open with reset and Restore
  // empty through RemoveAll); not called when the collection ends.
  virtual void RemoveAllOthers() {}

 private:
  bool ReadFile(const std::string& file, const char* operation);
  void Detach(CZelElementImpl* entry);

  CollectionTags tags_;
  std::unordered_map<std::string, CZelElementImpl*> map_;
  std::vector<CZelElementImpl*> items_;  // by position
  bool withDefault_;
  std::string fileName_;
  zel::CFileBackupGuard backupGuard_;
};

}  // namespace presetto
