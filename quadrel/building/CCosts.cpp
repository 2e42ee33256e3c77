/*
 * Reads, writes, copies and edits a tree of costs, items and parts, where an item keeps its parts
 * in an array indexed by kind. While loading, startElement hands the parser a handler for the
 * nested element; while saving, a false from a nested write ends the whole write. A clone is built
 * from the top down and fails as soon as a child cannot be cloned. The owner has to reach all
 * three levels, because each object keeps its own.
 */
#include "CCosts.h"

#include <ostream>

#include "corelet/CXmlText.h"

namespace quadrel {

// ------------------------------------------------------------ CCostPartImpl
bool CCostPartImpl::streamPart(std::ostream& out, const char* type, int depth) {
  // One tab per level; depth must not be negative, since the cast would turn -1 into a huge
  // length.
  std::string line(static_cast<std::size_t>(depth), '\t');
  line.append("<COSTPART TYPE=\"");
  zel::CXmlText::appendEscaped(line, type, true);
  line.append("\">\n");
  out << line;
  // The checks short-circuit, so after a failed start tag neither values nor end tag are tried.
  return !out.fail() && streamValues(out, depth) && WriteEndTag(out, "COSTPART", depth);
}

// ------------------------------------------------------------ CCostItem
HRESULT CCostItem::FinalConstruct() {
  // The first failure leaves the later slots empty, so a slot needs a test before use.
  for (Owned<CCostPart>& part : parts_)
    if (HRESULT h = part.Create(); FAILED(h)) return h;
  return S_OK;
}

void CCostItem::FinalRelease() {
  for (Owned<CCostPart>& part : parts_) part.reset();
}

void CCostItem::setOwner(CRootImpl* owner) {
  set_Owner(owner);
  for (Owned<CCostPart>& part : parts_)
    if (part) part->set_Owner(owner);
}

HRESULT CCostItem::hasPart(PartKind kind, VARIANT* pVal) {
  return Guard("get_Has", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    // A part with GrowFactor 2 but Absolute and Percentage 0 gives false, just like an empty slot.
    SetBool(pVal, parts_[kind] && parts_[kind]->isSet());
    return S_OK;
  });
}

zel::CXmlHandler* CCostItem::startElement(const zel::StartElementEvent& event) {
  if (getString(event) != "COSTPART"sv) return CCostItemImpl::startElement(event);
  const std::string type = getAttribute("TYPE", event);
  for (std::size_t kind = 0; kind < kPartKinds; ++kind) {
    if (type != kPartTypes[kind]) continue;
    com::ComObject<CCostPart>* part = nullptr;
    if (FAILED(CreateHeld(&part))) return &zel::gNullHandler;
    part->set_Owner(get_Owner());
    // The slot takes over the reference from CreateHeld before the content is read; of two
    // elements with the same TYPE, the later one stays.
    parts_[kind].Adopt(part);
    return part;
  }
  // A part of another TYPE would be read and kept nowhere: its content
  // changes nothing.
  return zel::gSwallowTagSet;
}

bool CCostItem::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CCostItemImpl::streamElement(out, tag, depth)) return false;
    for (std::size_t kind = 0; kind < kPartKinds; ++kind) {
      CCostPart* part = parts_[kind].get();
      // An unset part is skipped without counting as a failure. The kind indexes both arrays, so
      // the enum and kPartTypes must keep the same order.
      if (part != nullptr && part->isSet() && !part->streamPart(out, kPartTypes[kind], depth + 1)) return false;
    }
    return true;
  });
}

CCostItem* CCostItem::clone(const CCostItem& source, CRootImpl* owner) {
  return NewHeldWith<CCostItem>([&](CCostItem& copy) {
    copy.copyFrom(source);
    copy.setOwner(owner);
    for (std::size_t kind = 0; kind < kPartKinds; ++kind) {
      // An empty source slot is no error; the copy's own slot is then left as it is.
      if (!source.parts_[kind]) continue;
      CCostPart* part = CCostPart::clone(*source.parts_[kind], owner);
      if (part == nullptr) return false;
      copy.parts_[kind].Adopt(part);
    }
    return true;
  });
}

// ------------------------------------------------------------ CCosts
void CCosts::FinalRelease() {
  if (items_) ReleaseItems<CCostItem>(*items_);
  items_.reset();
}

HRESULT CCosts::NewCostItem(BSTR Name, IZelCostItem** newVal) {
  return Guard("NewCostItem", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!items_) return E_FAIL;
    com::ComObject<CCostItem>* item = nullptr;
    if (HRESULT h = CreateHeld(&item); FAILED(h)) return h;
    item->set_Name(com::BstrToUtf8(Name));
    // Handing out comes before the list and the owner are touched, so a failure only has to
    // release the new item.
    if (HRESULT h = HandOut(static_cast<CCostItem*>(item), newVal); FAILED(h)) {
      ReleaseItem<CCostItem>(static_cast<CCostItemImpl*>(item));
      return h;
    }
    // The list now holds the creation reference, which DeleteCostItem or FinalRelease gives back
    // later.
    items_->push_back(item);
    item->setOwner(get_Owner());
    markModified(1);
    return S_OK;
  });
}

HRESULT CCosts::DeleteCostItem(IZelCostItem* Item, VARIANT* IsDeleted) {
  return Guard("DeleteCostItem", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (Item == nullptr) return E_POINTER;
    SetBool(IsDeleted, false);
    BSTR id = nullptr;
    if (HRESULT h = Item->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    // Item only supplies the id; the object removed is the list's own entry.
    CCostItemImpl* found = items_ ? items_->withGlobalId(text) : nullptr;
    if (found == nullptr) return E_INVALIDARG;
    // Taken out before the release, or the list could keep a pointer to a destroyed item.
    items_->remove(found);
    ReleaseItem<CCostItem>(found);
    markModified(1);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

zel::CXmlHandler* CCosts::startElement(const zel::StartElementEvent& event) {
  if (getString(event) != "COSTITEM"sv) return CCostsImpl::startElement(event);
  if (!items_) return zel::gSwallowTagSet;
  // The new item goes to the end of the list, so back() finds it; after gNullHandler that cannot
  // be relied on.
  zel::CXmlHandler* h = ReadNewChild<CCostItem>(get_Owner(), event, *items_);
  // The item's parts have the building as owner too.
  if (h != &zel::gNullHandler) static_cast<CCostItem*>(items_->back())->setOwner(get_Owner());
  return h;
}

bool CCosts::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    // Without a list the totals alone make a complete element.
    return streamValues(out, depth) && (!items_ || StreamItems(*items_, out, "COSTITEM", depth + 1));
  });
}

CCosts* CCosts::clone(const CCosts& source, CRootImpl* owner) {
  return NewHeldWith<CCosts>([&](CCosts& copy) {
    copy.copyValues(source);
    copy.set_Owner(owner);
    if (!source.items_) return true;
    // Fails here instead of returning a copy that silently lacks the source's items.
    if (!copy.items_) return false;
    for (CCostItemImpl* item : source.items_->items()) {
      const auto* sourceItem = dynamic_cast<const CCostItem*>(item);
      if (sourceItem == nullptr) continue;
      CCostItem* itemCopy = CCostItem::clone(*sourceItem, owner);
      if (itemCopy == nullptr) return false;
      copy.items_->push_back(itemCopy);
    }
    return true;
  });
}

}  // namespace quadrel
