// The acoustic-properties record: sound absorption per octave band (125 Hz
// to 4000 Hz) and the weighted absorption coefficient, as the element
// content of its holder (ACOUSTICPROPERTIES in the wall catalogues):
//
//   <ACOUSTICPROPERTIES>
//     <A125HZ>..</A125HZ> <A250HZ/> <A500HZ/> <A1000HZ/> <A2000HZ/> <A4000HZ/> <AW/>
//   </ACOUSTICPROPERTIES>
//
// A record created through its class id is an ordinary reference-counted
// object. A record held by a catalogue entry (wall material, wall layer,
// window type, door type, furniture configuration) is embedded in it: it
// is made and destroyed with its holder, and the references its interface
// hands out count on the holder. So a client that keeps the record keeps
// the holder alive, and the record never outlives it.
#pragma once

#include <memory>

#include "framework/Catalogue.h"

namespace presetto {

class CAcousticProps : public CatalogueEntry<CAcousticProps, AcousticProps, IZelAcousticProps> {
 public:
  CAcousticProps();

  PRESETTO_PROPERTY(A125Hz, VARIANT, a125_)
  PRESETTO_PROPERTY(A250Hz, VARIANT, a250_)
  PRESETTO_PROPERTY(A500Hz, VARIANT, a500_)
  PRESETTO_PROPERTY(A1000Hz, VARIANT, a1000_)
  PRESETTO_PROPERTY(A2000Hz, VARIANT, a2000_)
  PRESETTO_PROPERTY(A4000Hz, VARIANT, a4000_)
  PRESETTO_PROPERTY(AW, VARIANT, aw_)

  // Copies the seven values into target.
  void CopyValues(CAcousticProps& target) const;

 private:
  zel::CXmlDouble a125_, a250_, a500_, a1000_, a2000_, a4000_, aw_;
};

// An object that lives inside another one: its interfaces answer its own
// interface table, while AddRef and Release count on the holder (the
// holder's controlling unknown), so that no reference outlives the holder.
template <class T>
class EmbeddedObject final : public T {
 public:
  explicit EmbeddedObject(IUnknown* holder) : holder_(holder) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return com::detail::QueryInterfaceOf(static_cast<T*>(this), riid, ppv);
  }
  ULONG AddRef() override { return holder_->AddRef(); }
  ULONG Release() override { return holder_->Release(); }

 private:
  IUnknown* holder_;
};

// An entry that embeds an acoustic-properties record, written as its last
// child element ACOUSTICPROPERTIES (the entry's own fields come first, from
// its constructor).
template <class Derived, class Coclass, class IEntry>
class AcousticEntry : public CatalogueEntry<Derived, Coclass, IEntry> {
 public:
  HRESULT FinalConstruct() {
    HRESULT h = CreateAcoustic();
    if (FAILED(h)) return h;
    this->AddField("ACOUSTICPROPERTIES", *acoustic_);
    return S_OK;
  }
  CAcousticProps* acousticProperties() const { return acoustic_.get(); }

 protected:
  // Makes the record (an entry whose record is not its last child registers
  // the field itself).
  HRESULT CreateAcoustic() {
    // The record counts as a creation of its own for the failure tests.
    if (detail::g_failCreationAfter == 0) return E_OUTOFMEMORY;
    if (detail::g_failCreationAfter > 0) --detail::g_failCreationAfter;
    try {
      acoustic_ = std::make_unique<EmbeddedObject<CAcousticProps>>(this->GetControllingUnknown());
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  // The record's interface with a reference (counted on this entry).
  HRESULT HandOutAcoustic(IZelAcousticProps** pVal) const {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (!acoustic_) return E_FAIL;
    return acoustic_->QueryInterface(IZelAcousticProps::iid, reinterpret_cast<void**>(pVal));
  }

 private:
  std::unique_ptr<EmbeddedObject<CAcousticProps>> acoustic_;
};

// The hygrothermal values a material shares with the layers made from it:
// their fields and their automation accessors. Each class registers the
// fields in its own element order.
template <class Derived, class Coclass, class IEntry>
class MaterialValuesEntry : public AcousticEntry<Derived, Coclass, IEntry> {
 public:
  PRESETTO_PROPERTY(Lambda, VARIANT, lambda_)
  PRESETTO_PROPERTY(Mue, VARIANT, mue_)
  PRESETTO_PROPERTY(Mue2, VARIANT, mue2_)
  PRESETTO_PROPERTY(DisplayType, VARIANT, displayType_)
  PRESETTO_PROPERTY(Ro, VARIANT, ro_)
  PRESETTO_PROPERTY(SpecificHeatCapacity, VARIANT, heatCapacity_)
  PRESETTO_PROPERTY(Sd, VARIANT, sd_)
  PRESETTO_PROPERTY(Type, BSTR, type_)
  HRESULT get_AcousticProps(IZelAcousticProps** pVal) override { return this->HandOutAcoustic(pVal); }

 protected:
  zel::CXmlDouble lambda_;
  zel::CXmlDouble mue_;
  zel::CXmlDouble mue2_;
  zel::CXmlInteger displayType_;
  zel::CXmlDouble ro_;
  zel::CXmlDouble heatCapacity_;
  zel::CXmlDouble sd_;
  zel::CXmlString type_;
};

}  // namespace presetto
