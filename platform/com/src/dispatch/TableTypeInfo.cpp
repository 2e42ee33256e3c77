// ITypeInfo over a generated dispatch table: names, DISPIDs, help texts and
// Invoke; the members that describe a full type library answer E_NOTIMPL.
#include "com/dispatch.h"
#include "com/object.h"
#include "com/typeinfo.h"

namespace com {
namespace {

// Answers type questions about one dispatch table, which it refers to without copying, so the
// table must outlive the object. Name lookups and calls go to TableGetIDsOfNames and TableInvoke,
// while GetNames and GetDocumentation read the member that FindMember returns. CreateTableTypeInfo
// makes the object; a table describes a single type, so index 0 is the one valid index.
class TableTypeInfo final : public SimpleObject<ITypeInfo> {
 public:
  explicit TableTypeInfo(const DispTable& table) : table_(table) {}


  HRESULT GetTypeAttr(void** p) override { return NotImplemented(p); }
  HRESULT GetTypeComp(IUnknown** p) override { return NotImplemented(p); }
  HRESULT GetFuncDesc(UINT, void** p) override { return NotImplemented(p); }
  HRESULT GetVarDesc(UINT, void** p) override { return NotImplemented(p); }
  HRESULT GetRefTypeOfImplType(UINT, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }

  HRESULT GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pcNames) override {
    if (names == nullptr || pcNames == nullptr) return E_POINTER;
    *pcNames = 0;
    const MemberInfo* m = FindMember(table_, memid);
    if (m == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    UINT n = 0;
    if (n < cMax) names[n++] = AllocBstr(m->name);
    // The member name comes first, then its parameters up to cMax. A return value parameter is
    // skipped without using a slot: with two parameters, a return value and cMax 8, pcNames
    // becomes 3; with cMax 2 the second parameter is left out.
    for (unsigned j = 0; j < m->paramCount && n < cMax; ++j)
      if (!(m->params[j].flags & kParamRetval)) names[n++] = AllocBstr(m->params[j].name);
    *pcNames = n;
    return S_OK;
  }
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    return TableGetIDsOfNames(table_, IID_NULL, names, count, ids);
  }
  HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    if (instance == nullptr) return E_INVALIDARG;
    return TableInvoke(table_, instance, memid, IID_NULL, flags, params, result, excepInfo, argErr);
  }
  HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                           BSTR* helpFile) override {
    const char* n = table_.name;
    const char* h = table_.help;
    // MEMBERID_NIL asks about the type itself, so the table's own name and help stay in place.
    if (memid != MEMBERID_NIL) {
      const MemberInfo* m = FindMember(table_, memid);
      if (m == nullptr) return TYPE_E_ELEMENTNOTFOUND;
      n = m->name;
      h = m->help;
    }
    if (name) *name = AllocBstr(n ? n : "");
    // Missing help gives a null doc, whereas a missing name gives an empty string.
    if (doc) *doc = h ? AllocBstr(h) : nullptr;
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
  }

 private:
  ~TableTypeInfo() override = default;
  template <class P>
  static HRESULT NotImplemented(P** p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }

  const DispTable& table_;
};

}  // namespace

HRESULT CreateTableTypeInfo(const DispTable& table, UINT index, ITypeInfo** ppTInfo) {
  if (ppTInfo == nullptr) return E_POINTER;
  *ppTInfo = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  try {
    *ppTInfo = new TableTypeInfo(table);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace com
