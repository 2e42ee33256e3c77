/*
 * Looks up a text by the start of a postal code, in a map filled from XML. Open passes the
 * collection itself to the tree builder as handler; for a PLZ2TRY element startElement makes a
 * record and returns it as handler of the children, and the record hands TRY on to its string
 * member. GetWithPlz reads the map, and streamElement walks it for Save, so records are written in
 * key order, not in the order read.
 */
#include "catalogues/Plz2Try.h"

#include <ostream>

#include "com/oleauto.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlTreeBuilder.h"
#include "framework/Catalogue.h"

namespace presetto {

HRESULT CPlz2TryCollection::GetWithPlz(BSTR PLZ, BSTR* pTry) {
  if (pTry == nullptr) return E_POINTER;
  std::string text;
  // Characters, not bytes: a code is taken as the text it is.
  const std::u16string code = PLZ == nullptr ? std::u16string() : std::u16string(PLZ, SysStringLen(PLZ));
  // For "28195" the key is "281"; "28" skips the lookup and gives an empty text.
  if (code.size() >= 3) {
    BSTR key = SysAllocStringLen(code.data(), 3);
    auto it = records_.find(ToUtf8(key));
    SysFreeString(key);
    if (it != records_.end()) text = it->second->tryText.get();
  }
  *pTry = com::AllocBstr(text);
  return *pTry == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CPlz2TryCollection::Open(BSTR FileName, VARIANT vReset, VARIANT* IsOpened) {
  if (IsOpened == nullptr) return E_POINTER;
  bool reset = true;
  // Automation passes an omitted optional argument as VT_ERROR, so both types keep the default of
  // true.
  if (vReset.vt != VT_EMPTY && vReset.vt != VT_ERROR) {
    HRESULT h = VariantToBool(vReset, &reset);
    if (FAILED(h)) return h;
  }
  // Without a reset the old records stay and win over entries of the same key in the new file,
  // because startElement does not replace a key.
  if (reset) records_.clear();
  // A failed read shows in IsOpened, while the HRESULT is still S_OK.
  SetFlag(IsOpened, zel::CXmlTreeBuilder(this, "1.0").ReadDataFile(ToUtf8(FileName), true));
  return S_OK;
}

HRESULT CPlz2TryCollection::Save(BSTR FileName, VARIANT* IsSaved) {
  if (IsSaved == nullptr) return E_POINTER;
  const std::string file = ToUtf8(FileName);
  SetFlag(IsSaved, !file.empty() && zel::CXmlTreeBuilder(this, "1.0").WriteDataFile(file, "NAMES", true, true));
  return S_OK;
}

zel::CXmlHandler* CPlz2TryCollection::startElement(const zel::StartElementEvent& event) {
  if (getString(event) != "PLZ2TRY") return zel::gSwallowTagSet;
  auto [it, added] = records_.try_emplace(QuoteRule(getAttribute(event, "NAME")));
  if (!added) return zel::gSwallowTagSet;  // the first definition wins
  // try_emplace leaves a null pointer under a new key, so the record must be made before the entry
  // is used.
  it->second = std::make_unique<Record>();
  it->second->name = it->first;
  // The map keeps ownership; the builder gets a plain pointer.
  return it->second.get();
}

bool CPlz2TryCollection::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  out << tabs << '<' << tag << ">\n";
  for (const auto& [key, record] : records_)
    if (!record->streamElement(out, "PLZ2TRY", depth + 1)) return false;
  out << tabs << "</" << tag << ">\n";
  return static_cast<bool>(out);
}

bool CPlz2TryCollection::Record::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  out << tabs << '<' << tag;
  if (!name.empty()) out << " NAME=\"" << escape(name) << '"';
  out << ">\n";
  if (!tryText.streamElement(out, "TRY", depth + 1)) return false;
  out << tabs << "</" << tag << ">\n";
  return static_cast<bool>(out);
}

zel::CXmlHandler* CPlz2TryCollection::Record::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "TRY") return &tryText;
  return zel::gSwallowTagSet;
}

}  // namespace presetto
