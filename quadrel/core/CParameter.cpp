/*
 * Copies parameters and manages the lists that hold them. A list stores bare pointers, each
 * standing for one reference that removeParameter or releaseAll gives back, and a parameter in it
 * points back without a reference. That back pointer carries changes from fireValueEvent to
 * fireChange and on to the owner, so it has to be cleared when the parameter leaves or the list
 * ends. Both CopyFrom methods report a failed copy through Successful and a log line while
 * returning S_OK.
 */
#include "CParameter.h"

#include "com/oleauto.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

// ------------------------------------------------------------ CParameter
void CParameter::fireValueEvent(int dispid) {
  if (list_ != nullptr) list_->fireChange(dispid, this);
}

namespace {
// Reads one text field of a parameter through its interface.
HRESULT ReadText(IZelParameter* p, HRESULT (IZelParameter::*get)(BSTR*), std::string& out) {
  BSTR text = nullptr;
  HRESULT h = (p->*get)(&text);
  if (FAILED(h)) return h;
  out = com::BstrToUtf8(text);
  SysFreeString(text);
  return S_OK;
}
}  // namespace

HRESULT CParameter::CopyFrom(IZelParameter* OrgParameter, VARIANT* Successful) {
  return Guard("CopyFrom", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    // Set first, so that each early return below answers FALSE.
    SetBool(Successful, false);
    if (OrgParameter == nullptr) {
      LogLine(kLevelError, "CopyFrom", "error copy ", "Name");
      return S_OK;
    }
    // Each field is stored as soon as it is read: a failure keeps the
    // fields copied before it.
    struct TextField {
      const char* name;
      HRESULT (IZelParameter::*get)(BSTR*);
      zel::CXmlString CParameter::*field;
    };
    // Name has no field pointer because it goes through set_Name; the others are assigned past
    // their put_ methods.
    const TextField fields[] = {
        {"Name", &IZelParameter::get_Name, nullptr},
        {"Type", &IZelParameter::get_Type, &CParameter::m_Type},
        {"Value", &IZelParameter::get_Value, &CParameter::m_Value},
        {"Text", &IZelParameter::get_Text, &CParameter::m_Text},
        {"Unit", &IZelParameter::get_Unit, &CParameter::m_Unit},
        {"Object", &IZelParameter::get_Object, &CParameter::m_Object},
    };
    for (const TextField& f : fields) {
      std::string text;
      if (FAILED(ReadText(OrgParameter, f.get, text))) {
        LogLine(kLevelError, "CopyFrom", "error copy ", f.name);
        return S_OK;
      }
      if (f.field == nullptr)
        set_Name(text);
      else
        this->*(f.field) = text;
    }
    VARIANT flag;
    // Initialised so that VariantClear below is valid even when get_Flag fails without writing to
    // it.
    VariantInit(&flag);
    LONG number = 0;
    if (FAILED(OrgParameter->get_Flag(&flag)) || FAILED(ArgToI4(flag, number))) {
      VariantClear(&flag);
      LogLine(kLevelError, "CopyFrom", "error copy ", "Flag");
      return S_OK;
    }
    VariantClear(&flag);
    m_Flag = static_cast<int>(number);
    SetBool(Successful, true);
    return S_OK;
  });
}

CParameter* CParameter::clone(const CParameterImpl& source) {
  com::ComObject<CParameter>* p = nullptr;
  if (FAILED(CreateHeld(&p))) return nullptr;
  p->copyNameAndDescription(source);
  p->copyValues(source);
  return p;
}

// ------------------------------------------------------------ CParameterCollection
CParameterCollection::~CParameterCollection() {
  // Only detaches; giving back the references is left to releaseAll. A parameter that a client
  // still holds can outlive the list, and a later change would otherwise call through a dead
  // pointer.
  for (CParameterImpl* item : items())
    if (auto* p = dynamic_cast<CParameter*>(item)) p->set_ParameterCollection(nullptr);
}

// Adds no reference: the one the caller holds passes to the list. The parameter must not stand in
// another list, as its back pointer is simply overwritten.
void CParameterCollection::append(CParameter* parameter) {
  push_back(parameter);
  parameter->set_ParameterCollection(this);
}

CParameter* CParameterCollection::newParameter(std::string_view name, IUnknown* parent, HRESULT* result,
                                               const std::function<void(CParameter*)>& init) {
  com::ComObject<CParameter>* p = nullptr;
  HRESULT h = CreateHeld(&p);
  if (result) *result = h;
  if (FAILED(h)) return nullptr;
  // Named while still detached, so the naming cannot reach the list's change events ahead of
  // OnNewParameter.
  p->set_Name(name);
  append(p);
  // Runs before the event, so listeners find the further values already set.
  if (init) init(p);
  Fire_OnNewParameter(parent, static_cast<IZelParameter*>(p));
  return p;
}

bool CParameterCollection::removeParameter(std::string_view globalId, IUnknown* parent, bool fire) {
  const long index = indexOfGlobalId(globalId);
  if (index < 0) return false;
  auto* p = dynamic_cast<CParameter*>((*this)[static_cast<std::size_t>(index)]);
  erase(begin() + index);
  // An item that is no CParameter is just taken out, with no event and no Release.
  if (p == nullptr) return true;
  p->set_ParameterCollection(nullptr);
  // The list's reference keeps the parameter alive through the event.
  if (fire) Fire_OnDeleteParameter(parent, static_cast<IZelParameter*>(p));
  static_cast<IZelParameter*>(p)->Release();
  return true;
}

void CParameterCollection::releaseAll() {
  for (CParameterImpl* item : takeAll()) {
    if (auto* p = dynamic_cast<CParameter*>(item)) {
      // Detached before Release, which may destroy the parameter. No OnDeleteParameter is fired
      // here, unlike in removeParameter.
      p->set_ParameterCollection(nullptr);
      static_cast<IZelParameter*>(p)->Release();
    }
  }
}

zel::CXmlHandler* CParameterCollection::readParameter(const zel::StartElementEvent& event) {
  com::ComObject<CParameter>* p = nullptr;
  {
    CIdFromElement fromElement;
    if (FAILED(CreateHeld(&p))) return &zel::gNullHandler;
  }
  append(p);
  p->readIdAttribute(event);
  return p;
}

bool CParameterCollection::streamParameters(std::ostream& out, const std::string& tag, int depth) {
  return StreamItems(*this, out, tag, depth);
}

void CParameterCollection::fireChange(int dispid, CParameter* parameter) {
  if (owner_ == nullptr) return;
  IZelParameter* param = parameter;
  // The numbers are those in the last column of the property macros in CParameter.h and must stay
  // in step with them: Text carries 5 there, so 5 fires OnTextChange here.
  switch (dispid) {
    case 3: Fire_OnNameChange(owner_, param); break;
    case 4: Fire_OnValueChange(owner_, param); break;
    case 5: Fire_OnTextChange(owner_, param); break;
    case 6: Fire_OnUnitChange(owner_, param); break;
    default: break;
  }
}

HRESULT CParameterCollection::GetValueByName(BSTR Name, BSTR* pVal) {
  return Guard("GetValueByName", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    // An unknown name gives an empty text and S_OK, the same answer as a parameter whose value is
    // empty.
    const long i = indexOfName(com::BstrToUtf8(Name));
    const std::string value = i < 0 ? std::string() : static_cast<const CParameterImpl*>((*this)[i])->m_Value.get();
    *pVal = com::AllocBstr(value);
    return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
  });
}

HRESULT CParameterCollection::CopyFrom(IZelParameterCollection* Org, VARIANT vParam, VARIANT* Successful) {
  return Guard("CopyFrom", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    SetBool(Successful, false);
    LONG mode = 0;
    if (FAILED(ArgToI4(vParam, mode))) {
      LogLine(kLevelError, "CopyFrom", "param has wrong type");
      return S_OK;
    }
    // Mode 1 replaces, any other number appends: copying three parameters from another list onto
    // two leaves three with 1 and five with 0. The list is emptied before Org is tested, so a null
    // Org with mode 1 leaves it empty.
    if (mode == 1) releaseAll();
    VARIANT count;
    VariantInit(&count);
    LONG n = 0;
    if (Org == nullptr || FAILED(Org->get_Count(&count)) || FAILED(ArgToI4(count, n))) {
      VariantClear(&count);
      LogLine(kLevelError, "CopyFrom", "error getting count");
      return S_OK;
    }
    // Every parameter is copied; one that fails its own copy keeps the
    // answer FALSE (its line is logged by the parameter).
    bool all = true;
    for (LONG i = 0; i < n; ++i) {
      VARIANT index;
      SetI4(&index, i);
      IZelParameter* source = nullptr;
      if (FAILED(Org->GetAt(index, &source)) || source == nullptr) {
        LogLine(kLevelError, "CopyFrom", "error getting parameter");
        return S_OK;
      }
      com::ComObject<CParameter>* p = nullptr;
      if (FAILED(CreateHeld(&p))) {
        source->Release();
        LogLine(kLevelError, "CopyFrom", "error creating new parameter");
        return S_OK;
      }
      // Appended directly, so OnNewParameter is not fired, and a parameter whose copy fails part
      // way stays in the list.
      append(p);
      VARIANT ok;
      VariantInit(&ok);
      p->CopyFrom(source, &ok);
      source->Release();
      // When the copy ends before writing ok, it is still VT_EMPTY, which counts as a failure too.
      if (ok.vt != VT_BOOL || ok.boolVal == VARIANT_FALSE) all = false;
    }
    SetBool(Successful, all);
    return S_OK;
  });
}

}  // namespace quadrel
