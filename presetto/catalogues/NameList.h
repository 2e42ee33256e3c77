// The name lists (parts "ProjectRoles", "AdministrationRoles",
// "ProjectPhases", "ChannelTypes"): bare names with a description, always
// written whole.
//
//   <NAMES> <SIMPLENAME NAME="..."> DESCRIPTION </SIMPLENAME> ... </NAMES>
//
// Built on the generic collection, whose positions are the one fixed
// enumeration order of GetAt, FindWithName and the writer. NAME is written
// always, also empty. NewItem and FindWithName apply the quote rule,
// GetWithName and HasItem look the text up unchanged.
//
// A name put stores the text unchanged and leaves the list's key alone:
// GetWithName and HasItem go on finding the entry by its old key until the
// list is read again, while GetAt, FindWithName and the file show the new
// name. A put of a name that another entry of the list shows is refused
// with E_FAIL (the next read would drop one of the two).
#pragma once

#include <optional>

#include "catalogues/FamilyTable.h"

#define PRESETTO_SIMPLENAME_FIELDS(X) X("DESCRIPTION", String, Description, 2, "")

namespace presetto {

class CSimpleName : public CatalogueEntry<CSimpleName, SimpleName, IZelSimpleName> {
  PRESETTO_FIELDS(PRESETTO_SIMPLENAME_FIELDS)

 public:
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  // The name the entry shows (and is written with).
  const std::string& shownName() const { return shown_ ? *shown_ : name(); }

  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  std::optional<std::string> shown_;  // set by a name put
};

class CNameCollection : public CatalogueCollection<CNameCollection, NameCollection,
                                                   IZelNameCollection, CSimpleName> {
 public:
  static constexpr CollectionTags kTags{"NAMES", "SIMPLENAME", true, true};
  static constexpr const char* kLogClass = "CNameCollection";
  // A name list has no shipped entries: vDefault is ignored.
  HRESULT OpenPartEx(const std::string& file, const VARIANT& vReset, const VARIANT&,
                     VARIANT* isOpened) override {
    return OpenPart(file, vReset, isOpened);
  }
  HRESULT SavePartEx(const std::string& file, const VARIANT&, VARIANT* isSaved) override {
    return SavePart(file, isSaved);
  }

  // The key as given (no quote rule); logs a name not found at level 4.
  HRESULT GetWithName(BSTR Name, IZelSimpleName** pVal) override;
  HRESULT HasItem(BSTR Name, VARIANT* pVal) override;
  // The position of the entry that shows the name (after the quote rule).
  HRESULT FindWithName(BSTR Name, VARIANT* pVal) override;

  // Whether an entry other than except shows the name.
  bool Shows(const std::string& name, const CSimpleName* except) const;
};

}  // namespace presetto
