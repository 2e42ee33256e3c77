// The cost parameters (part "CostParameters"): a tree of named lists in one
// file, each list one element "COSTPARAMETERS" that holds its nested lists
// first and then its cost parameters:
//
//   <COSTPARAMETERS>
//     <COSTPARAMETERS NAME="Heizung">
//       <COSTPARAMETERS NAME="Kessel"> ... </COSTPARAMETERS>
//       <COSTPARAMETER NAME="..."> DEFAULT INVEST USAGEDURATION PARTRENEWING
//         PARTMAINTENANCE HOURSOPERATING </COSTPARAMETER>
//     </COSTPARAMETERS>
//     <COSTPARAMETER NAME="..."> ... </COSTPARAMETER>
//   </COSTPARAMETERS>
//
// Reading a "COSTPARAMETERS" element inside a list makes a nested list of
// its NAME (after the quote rule); a name the list already holds is skipped
// with its whole content (the first definition wins). The top list's own
// NAME is not read.
//
// Shipped parameters: the with-default switch is off at construction and
// after every SaveEx. The switch of the list being written governs its
// whole subtree: a save with defaults writes the shipped parameters of
// every level, a save without leaves them out at every level (the nested
// lists' own switches count only when a nested list is saved itself).
//
// A nested list is held by its parent (one reference) under the name it
// was entered with. A name put stores the text and leaves that key alone:
// the parent finds the list under its old name until the tree is read
// again. A put of a name that another list of the same parent shows is
// refused with E_FAIL (the next read would drop one of the two); the list
// knows its parent through a pointer the parent clears when it lets the
// list go or ends.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "catalogues/FamilyTable.h"

#define PRESETTO_COSTPARAMETER_FIELDS(X)                      \
  X("DEFAULT", Default, Default, 7, false)                    \
  X("INVEST", Double, Invest, 2, 0.0)                         \
  X("USAGEDURATION", Double, UsageDuration, 3, 0.0)           \
  X("PARTRENEWING", Double, PartRenewing, 4, 0.0)             \
  X("PARTMAINTENANCE", Double, PartMaintenance, 5, 0.0)       \
  X("HOURSOPERATING", Double, HoursOperating, 6, 0.0)

namespace presetto {

class CCostParameter : public CatalogueEntry<CCostParameter, CostParameter, IZelCostParameter> {
  PRESETTO_FIELDS(PRESETTO_COSTPARAMETER_FIELDS)

 public:
  // The list that holds the parameter; E_FAIL when it is in none.
  HRESULT get_Collection(IZelCostParameterCollection** pVal) override;
};

class CCostParameterCollection
    : public CatalogueCollection<CCostParameterCollection, CostParameterCollection,
                                 IZelCostParameterCollection, CCostParameter> {
 public:
  static constexpr CollectionTags kTags{"COSTPARAMETERS", "COSTPARAMETER", false, false};
  static constexpr const char* kLogClass = "CCostParameterCollection";
  ~CCostParameterCollection() override;

  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_CountCollection(VARIANT* pVal) override;
  HRESULT GetCollectionAt(VARIANT Index, IZelCostParameterCollection** pVal) override;
  // E_FAIL when the name (after the quote rule) is taken.
  HRESULT NewCollection(BSTR Name, IZelCostParameterCollection** pVal) override;
  // Removes the nested list that bears the given list's name.
  HRESULT RemoveCollection(IZelCostParameterCollection* List, VARIANT* IsRemoved) override;
  // The name as given (no quote rule); absent: S_OK and null.
  HRESULT GetCollectionWithName(BSTR Name, IZelCostParameterCollection** pVal) override;
  HRESULT FindCollectionWithName(BSTR Name, VARIANT* pVal) override;

  // ---- the tree inside the server
  const std::string& listName() const { return name_; }
  long CountNested() const { return static_cast<long>(nested_.size()); }
  CCostParameterCollection* NestedAt(long index) const;
  // The nested list held under exactly this key, or null.
  CCostParameterCollection* FindNested(const std::string& key) const;
  // A new last nested list (name after the quote rule); null when the name
  // is taken or the list cannot be made.
  CCostParameterCollection* CreateNested(const std::string& name);
  // Lets the nested list of that key go; false when there is none.
  bool RemoveNested(const std::string& key);
  // Position among the parent's nested lists, -1 in none.
  long nestedPosition() const { return position_; }

 protected:
  zel::CXmlHandler* startOtherElement(const zel::StartElementEvent& event) override;
  bool streamBeforeEntries(std::ostream& out, int depth) override;
  void streamTagAttributes(std::ostream& out) override;
  void RemoveAllOthers() override;

 private:
  // Clears the list's link to this parent and drops the parent's reference.
  static void Detach(CCostParameterCollection* list);
  bool ParentShowsOther(const std::string& name) const;

  std::string name_;
  long position_ = -1;
  CCostParameterCollection* parent_ = nullptr;  // not counted; cleared by the parent
  std::vector<CCostParameterCollection*> nested_;  // by position
  std::unordered_map<std::string, CCostParameterCollection*> nestedByKey_;
};

}  // namespace presetto
