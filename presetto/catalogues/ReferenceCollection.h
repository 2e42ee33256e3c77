// The room configurations a building usage refers to: a list of names (a
// CSortStringArray in insertion order; an entry may carry the joining token
// and a key, of which only the text before the token counts), resolved
// through a target catalogue, the room configurations beside the usages.
//
// Not a catalogue collection: a COM object (IZelReferenceCollection) and the
// XML handler of its owner's child element. Written with the tag its owner
// gives, one line per reference, HREF escaped:
//
//   <ROOMCONFIGS>
//   \t<ROOMCONFIG HREF="Büro"></ROOMCONFIG>
//   </ROOMCONFIGS>
//
// Reading appends the HREF of each element named by the item tag (also a
// name already listed) and ignores the element's content. Until SetTarget
// binds the list (target and item tag), every interface member gives
// E_FAIL and reading takes nothing.
#pragma once

#include <string>

#include "corelet/CSortStringArray.h"
#include "framework/Catalogue.h"

namespace presetto {

class CReferenceCollection : public com::ComObjectRoot,
                             public com::ComCoClass<CReferenceCollection, ReferenceCollection::clsid>,
                             public com::DispatchImpl<IZelReferenceCollection>,
                             public zel::CXmlHandler {
 public:
  using Interfaces = com::InterfaceMap<IZelReferenceCollection>;

  CReferenceCollection() = default;
  void FinalRelease();

  HRESULT get_Count(VARIANT* pVal) override;
  HRESULT GetAt(VARIANT Index, IUnknown** pVal) override;
  HRESULT GetWithName(BSTR Name, IUnknown** pVal) override;
  HRESULT FindWithName(BSTR Name, VARIANT* pVal) override;

  // Binds the list: holds one reference to target (releasing a target set
  // before) and keeps the element name of one reference.
  void SetTarget(IUnknown* target, const std::string& itemTag);
  bool IsBound() const { return target_ != nullptr; }

  // The names, for the owning usage.
  zel::CSortStringArray& names() { return names_; }
  const zel::CSortStringArray& names() const { return names_; }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  // The target's room-configuration catalogue (with a reference), or the
  // failure.
  HRESULT Catalogue(IZelRoomConfigCollection** catalogue) const;

  zel::CSortStringArray names_;
  IUnknown* target_ = nullptr;
  std::string itemTag_;
};

}  // namespace presetto
