/*
 * Gives catalogue entries their common behaviour: one table of tags and values serves both reading
 * and writing, so fields must be added before either starts. Reading hands a child element to the
 * value with its tag, and writing walks the table in order. A rename of an entry in a collection
 * first moves its key in the collection's map and then changes the name. The free functions
 * convert and set the VARIANT flags and write the log for the collections as well.
 */
#include "framework/ZelElementImpl.h"

#include <cstring>
#include <ostream>

#include "com/oleauto.h"
#include "corelet/CMonitor.h"
#include "corelet/CXmlNullHandler.h"
#include "framework/ZelCollectionImpl.h"

namespace presetto {

std::string QuoteRule(std::string name) {
  std::string::size_type at = 0;
  while ((at = name.find('"', at)) != std::string::npos) {
    name.replace(at, 1, "''");
    // Steps over the two apostrophes just inserted: in a"b the quote at 1 is replaced and the
    // search goes on at 3, the b. Applying the rule twice changes nothing more.
    at += 2;
  }
  return name;
}

HRESULT VariantToBool(const VARIANT& value, bool* result) {
  if (value.vt == VT_BOOL) {
    *result = value.boolVal != VARIANT_FALSE;
    return S_OK;
  }
  VARIANT converted;
  // VariantChangeType clears its destination before writing, so it must be a valid empty VARIANT.
  VariantInit(&converted);
  HRESULT h = VariantChangeType(&converted, &value, 0, VT_BOOL);
  // The result is left untouched on failure, so a caller's preset value survives.
  if (FAILED(h)) return h;
  *result = converted.boolVal != VARIANT_FALSE;
  VariantClear(&converted);
  return S_OK;
}

void SetFlag(VARIANT* flag, bool value) {
  if (flag == nullptr) return;
  flag->vt = VT_BOOL;
  flag->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

bool FlagIsTrue(const VARIANT* flag) {
  return flag != nullptr && flag->vt == VT_BOOL && flag->boolVal != VARIANT_FALSE;
}

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

CZelElementImpl::~CZelElementImpl() = default;

void CZelElementImpl::AddField(const char* tag, zel::CXmlHandler& value) {
  // Only the two addresses are stored, so the value must live as long as the entry uses its table.
  fields_.push_back(Field{tag, &value});
}

zel::CXmlHandler* CZelElementImpl::startElement(const zel::StartElementEvent& event) {
  const std::string& element = getString(event);
  for (const Field& field : fields_)
    if (element == field.tag) return field.value;
  // An unknown child is swallowed with its content, so extra elements do not stop the read.
  return zel::gSwallowTagSet;
}

bool CZelElementImpl::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  out << tabs << '<' << tag;
  // An empty name is left out; on reading, the absent attribute gives an empty name again.
  if (!name_.empty()) out << " NAME=\"" << escape(name_) << '"';
  if (keepsIdentity_ && !identity_.empty()) out << " ID=\"" << escape(identity_) << '"';
  out << ">\n";
  for (const Field& field : fields_)
    if (!field.value->streamElement(out, field.tag, depth + 1)) return false;
  out << tabs << "</" << tag << ">\n";
  return static_cast<bool>(out);
}

HRESULT CZelElementImpl::GetName(BSTR* pVal) const {
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::AllocBstr(name_);
  return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CZelElementImpl::PutName(BSTR newVal) { return Rename(com::BstrToUtf8(newVal)); }

HRESULT CZelElementImpl::Rename(const std::string& newName) {
  std::string name = QuoteRule(newName);
  // A new entry receives its first name before it has a collection. An
  // entry that already belongs to one (also one read without a name) is
  // renamed through the collection's map, which must follow every change.
  if (name_.empty() && collection_ == nullptr) {
    name_ = std::move(name);
    return S_OK;
  }
  // Setting the present name again succeeds, even without a collection, and is not mistaken for a
  // duplicate.
  if (name == name_) return S_OK;
  if (collection_ == nullptr) {
    Log(zel::LEVEL_ERROR, "CZelElementImpl::put_Name - collection not set");
    return E_FAIL;
  }
  // The map goes first: if the name is taken, the entry keeps its old name and still matches its
  // key.
  if (!collection_->RenameItem(name_, name)) return E_FAIL;
  name_ = std::move(name);
  return S_OK;
}

HRESULT CZelElementImpl::GetDefault(VARIANT* pVal) const {
  if (pVal == nullptr) return E_POINTER;
  SetFlag(pVal, default_.get());
  return S_OK;
}

HRESULT CZelElementImpl::PutDefault(const VARIANT& value) {
  bool flag = false;
  HRESULT h = VariantToBool(value, &flag);
  // A failed conversion leaves the Default flag as it was.
  if (FAILED(h)) return h;
  default_ = flag;
  return S_OK;
}

}  // namespace presetto
