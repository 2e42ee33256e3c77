/*
 * Keeps a tree of cost parameter lists and reads and writes it as nested elements. Each list holds
 * its children twice, by position in nested_ and by key in nestedByKey_, and both must change
 * together; each child also remembers its index. Reading and NewCollection both add children
 * through CreateNested. Children leave through Detach, which drops the parent's reference, so the
 * parent must not use the pointer afterwards.
 */
#include "catalogues/CostParameter.h"

#include <ostream>

#include "corelet/CXmlNullHandler.h"

namespace presetto {

namespace {
HRESULT HandOutList(CCostParameterCollection* list, IZelCostParameterCollection** pVal) {
  // Callers pass lookup results straight in, so an index out of range, a taken name and a
  // parameter in no list all end as E_FAIL here.
  if (list == nullptr) return E_FAIL;
  return list->GetControllingUnknown()->QueryInterface(IZelCostParameterCollection::iid,
                                                      reinterpret_cast<void**>(pVal));
}
}  // namespace

// ------------------------------------------------------------ entry
HRESULT CCostParameter::get_Collection(IZelCostParameterCollection** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  return HandOutList(static_cast<CCostParameterCollection*>(collection()), pVal);
}

// ------------------------------------------------------------ the tree
CCostParameterCollection::~CCostParameterCollection() {
  // Nested lists a client still holds live on, without parent.
  for (CCostParameterCollection* list : nested_) Detach(list);
}

void CCostParameterCollection::Detach(CCostParameterCollection* list) {
  list->parent_ = nullptr;
  list->position_ = -1;
  // Comes last because it may destroy the list.
  list->GetControllingUnknown()->Release();
}

CCostParameterCollection* CCostParameterCollection::NestedAt(long index) const {
  // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
  if (index < 0 || index >= CountNested()) return nullptr;
  return nested_[static_cast<std::size_t>(index)];
}

CCostParameterCollection* CCostParameterCollection::FindNested(const std::string& key) const {
  auto it = nestedByKey_.find(key);
  return it == nestedByKey_.end() ? nullptr : it->second;
}

CCostParameterCollection* CCostParameterCollection::CreateNested(const std::string& rawName) {
  std::string name = QuoteRule(rawName);
  if (nestedByKey_.count(name) != 0) return nullptr;
  com::ComObject<CCostParameterCollection>* list = nullptr;
  if (FAILED(CreateInternal(&list))) return nullptr;
  // This is the parent's one reference. The caller gets a plain pointer, and HandOutList obtains
  // the client's own reference through QueryInterface.
  list->AddRef();
  list->name_ = name;
  list->parent_ = this;
  // Read before the push_back, the count is the index the new list will have: with two lists
  // present it gets 2.
  list->position_ = CountNested();
  try {
    nested_.push_back(list);
    try {
      nestedByKey_.emplace(std::move(name), list);
    } catch (...) {
      // When the key cannot be entered, the vector entry is taken back as well, so both containers
      // agree before the outer handler releases the list.
      nested_.pop_back();
      throw;
    }
  } catch (...) {
    Detach(list);
    return nullptr;
  }
  return list;
}

bool CCostParameterCollection::RemoveNested(const std::string& key) {
  auto it = nestedByKey_.find(key);
  if (it == nestedByKey_.end()) return false;
  CCostParameterCollection* list = it->second;
  nestedByKey_.erase(it);
  // Relies on position_ still being the index, which is why the renumbering follows at once: after
  // removing 1 from 0, 1, 2 the last list moves to 1.
  nested_.erase(nested_.begin() + list->position_);
  for (std::size_t i = 0; i < nested_.size(); ++i) nested_[i]->position_ = static_cast<long>(i);
  Detach(list);
  return true;
}

void CCostParameterCollection::RemoveAllOthers() {
  std::vector<CCostParameterCollection*> lists;
  // Both containers are emptied before a list is released, so neither holds a pointer to a list
  // that is gone.
  lists.swap(nested_);
  nestedByKey_.clear();
  for (CCostParameterCollection* list : lists) {
    // Runs on each list even if a client still holds it, whereas the destructor only detaches.
    list->CZelCollectionImpl::RemoveAll();
    Detach(list);
  }
}

bool CCostParameterCollection::ParentShowsOther(const std::string& name) const {
  if (parent_ == nullptr) return false;
  const std::string shown = QuoteRule(name);
  // Compares the names the siblings show now, not their keys: a sibling entered as "A" and renamed
  // to "B" blocks "B". The list itself is passed over, so putting its present name again succeeds.
  for (const CCostParameterCollection* sibling : parent_->nested_)
    if (sibling != this && QuoteRule(sibling->name_) == shown) return true;
  return false;
}

// ------------------------------------------------------------ reading and writing
zel::CXmlHandler* CCostParameterCollection::startOtherElement(const zel::StartElementEvent& event) {
  if (getString(event) != tags().rootTag) return zel::gSwallowTagSet;
  CCostParameterCollection* list = CreateNested(getAttribute("NAME", event));
  if (list == nullptr) return &zel::gNullHandler;
  // The new list handles its own element, so deeper lists arrive at its startOtherElement and the
  // tree grows level by level.
  return list;
}

void CCostParameterCollection::streamTagAttributes(std::ostream& out) {
  if (!name_.empty()) out << " NAME=\"" << escape(name_) << '"';
}

bool CCostParameterCollection::streamBeforeEntries(std::ostream& out, int depth) {
  // The switch of the list being written holds for its whole subtree.
  for (CCostParameterCollection* list : nested_) {
    const bool own = list->withDefault();
    list->setWithDefault(withDefault());
    const bool written = list->streamElement(out, tags().rootTag, depth);
    // Put back before the result is looked at, so a failed write also leaves the list with its own
    // switch.
    list->setWithDefault(own);
    if (!written) return false;
  }
  return true;
}

// ------------------------------------------------------------ interface
HRESULT CCostParameterCollection::get_Name(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::AllocBstr(name_);
  return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CCostParameterCollection::put_Name(BSTR newVal) {
  std::string name = ToUtf8(newVal);
  if (ParentShowsOther(name)) return E_FAIL;
  name_ = std::move(name);
  return S_OK;
}

HRESULT CCostParameterCollection::get_CountCollection(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  VariantClear(pVal);
  pVal->vt = VT_I4;
  pVal->lVal = CountNested();
  return S_OK;
}

HRESULT CCostParameterCollection::GetCollectionAt(VARIANT Index, IZelCostParameterCollection** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  long index = 0;
  HRESULT h = IndexArgument(Index, &index);
  if (FAILED(h)) return h;
  return HandOutList(NestedAt(index), pVal);
}

HRESULT CCostParameterCollection::NewCollection(BSTR Name, IZelCostParameterCollection** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  return HandOutList(CreateNested(ToUtf8(Name)), pVal);
}

HRESULT CCostParameterCollection::RemoveCollection(IZelCostParameterCollection* List,
                                                   VARIANT* IsRemoved) {
  if (IsRemoved == nullptr) return E_POINTER;
  SetFlag(IsRemoved, false);
  std::string name;
  HRESULT h = NameOfEntry(List, &name);
  if (FAILED(h)) return h;
  SetFlag(IsRemoved, RemoveNested(QuoteRule(name)));
  return S_OK;
}

HRESULT CCostParameterCollection::GetCollectionWithName(BSTR Name,
                                                        IZelCostParameterCollection** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  CCostParameterCollection* list = FindNested(ToUtf8(Name));
  // Absence is tested first because HandOutList would turn it into E_FAIL.
  return list == nullptr ? S_OK : HandOutList(list, pVal);
}

HRESULT CCostParameterCollection::FindCollectionWithName(BSTR Name, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const CCostParameterCollection* list = FindNested(ToUtf8(Name));
  pVal->vt = VT_I4;
  pVal->lVal = list == nullptr ? -1 : list->position_;
  return S_OK;
}

}  // namespace presetto
