// Idents: small reference records (a GlobalId naming something else, a type
// word and a flag word), held by channel folders as their templates.
#pragma once

#include "CCollectionImpl.h"
#include "Record.h"
#include "Values.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_IDENT_VALUES(QUADREL_PROPERTY)     \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Flag, "FLAG", I4, Logged, 0, 0)

class CIdentImpl : public CRecordImpl<CIdentImpl> {
  QUADREL_VALUES(QUADREL_IDENT_VALUES)
};

class CIdent : public com::ComObjectRoot,
               public com::ComCoClass<CIdent, ZelIdent::clsid>,
               public CRecordElement<CIdentImpl>,
               public com::DispatchImpl<IZelIdent>,
               public CModelClass<CIdent> {
 public:
  using Impl = CIdentImpl;
  static constexpr const char* kClassName = "CIdent";
  using Interfaces = com::InterfaceMap<IZelIdent>;

  QUADREL_PROPERTIES(QUADREL_IDENT_VALUES)
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;

};

// Count, GetAt and GetWithGlobalId (dispids 1, 2, 7), quiet at the edges.
class CIdentCollection : public com::ComObjectRoot,
                         public com::ComCoClass<CIdentCollection, ZelIdentCollection::clsid>,
                         public CCollection<CIdentCollection, IZelIdentCollection, CIdent, IZelIdent> {
 public:
  static constexpr const char* kClassName = "CIdentCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelIdentCollection>;
};

}  // namespace quadrel
