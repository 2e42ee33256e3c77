// The window- and door-type catalogues share one design: named types with
// their thermal, glazing, surface and acoustic values, and a nested
// catalogue of usages (the requirement a type is checked against) that is
// written first inside the same part file:
//
//   <WINDOWTYPES>                        (DOORTYPES)
//     <WINDOWUSAGES>                     every usage, also when there is none
//       <WINDOWUSAGE NAME="..."> TEXT PREFIX KMAX </WINDOWUSAGE>
//     </WINDOWUSAGES>
//     <WINDOWTYPE NAME="..."> ... </WINDOWTYPE>
//   </WINDOWTYPES>
//
// A type with the Default flag (a shipped type) is written only while the
// with-default flag is set, which is false after construction and after
// every SaveEx. Reading feeds every usage block into the one usage
// catalogue (the first usage of a name wins) and skips every other element
// (a DOORTYPE in a window file, for one). Emptying or re-reading the types
// leaves the usages alone. A usage block or a type that cannot be written
// fails the whole write, so a save never replaces the file with a part of
// the catalogue.
//
// A family is one traits row (tags, class name of its log lines, entry and
// usage classes); see WindowType.h and DoorType.h.
#pragma once

#include <ostream>
#include <string>

#include "envelope/AcousticProps.h"
#include "framework/Catalogue.h"

namespace presetto {

template <class Derived, class Traits>
class TypeCatalogue
    : public CatalogueCollection<Derived, typename Traits::Coclass, typename Traits::Interface,
                                 typename Traits::Entry> {
 public:
  using Usages = typename Traits::Usages;
  static constexpr CollectionTags kTags{Traits::kRootTag, Traits::kItemTag, false};

  // Restore and Flush log under the catalogue's own class name
  // ("CWindowTypeCollection::Restore - no filename set").
  static constexpr const char* kLogClass = Traits::kClassName;

  HRESULT FinalConstruct() { return OwnAll({usages_.Create()}); }

  Usages* usages() const { return usages_.get(); }

 protected:
  // The usage catalogue with a reference for the caller.
  template <class Q>
  HRESULT HandOutUsages(Q** pVal) const {
    return usages_.HandOut(pVal);
  }

  zel::CXmlHandler* startOtherElement(const zel::StartElementEvent& event) override {
    if (this->getString(event) == Traits::kUsagesTag) return usages_.get();
    return zel::gSwallowTagSet;
  }
  bool streamBeforeEntries(std::ostream& out, int depth) override {
    return usages_->streamElement(out, Traits::kUsagesTag, depth);
  }

 private:
  Owned<Usages> usages_;
};

// The values a window type and a door type share, with their automation
// accessors. Each class registers the fields in its own element order.
template <class Derived, class Coclass, class IEntry>
class OpeningTypeEntry : public AcousticEntry<Derived, Coclass, IEntry> {
 public:
  PRESETTO_PROPERTY(Description, BSTR, description_)
  PRESETTO_PROPERTY(Categorie, BSTR, categorie_)
  PRESETTO_PROPERTY(k_Value, VARIANT, kValue_)
  PRESETTO_PROPERTY(e_Value, VARIANT, eValue_)
  PRESETTO_PROPERTY(Image, BSTR, image_)
  PRESETTO_PROPERTY(Exponent, VARIANT, exponent_)
  PRESETTO_PROPERTY(GlazingTranslucence, VARIANT, glazingTranslucence_)
  PRESETTO_PROPERTY(GlazingFraction, VARIANT, glazingFraction_)
  PRESETTO_PROPERTY(ReportText, BSTR, reportText_)
  PRESETTO_PROPERTY(ConvectiveFraction, VARIANT, convectiveFraction_)
  PRESETTO_PROPERTY(InternalConvectiveSurfaceCoefficient, VARIANT, internalConvective_)
  PRESETTO_PROPERTY(InternalTotalSurfaceCoefficient, VARIANT, internalTotal_)
  PRESETTO_PROPERTY(ExternalTotalSurfaceCoefficient, VARIANT, externalTotal_)
  PRESETTO_PROPERTY(InternalEmissivity, VARIANT, internalEmissivity_)
  PRESETTO_PROPERTY(ExternalEmissivity, VARIANT, externalEmissivity_)
  PRESETTO_PROPERTY(BeamRadiationTransmittanceD65, VARIANT, beamTransmittance_)
  HRESULT get_AcousticProps(IZelAcousticProps** pVal) override { return this->HandOutAcoustic(pVal); }

 protected:
  zel::CXmlString description_;
  zel::CXmlString categorie_;
  zel::CXmlDouble kValue_{0.0};
  zel::CXmlDouble eValue_{0.0};
  zel::CXmlString image_;
  zel::CXmlDouble exponent_{0.0};
  zel::CXmlDouble glazingTranslucence_{0.0};
  zel::CXmlDouble glazingFraction_{0.0};
  zel::CXmlString reportText_;
  zel::CXmlDouble convectiveFraction_{0.0};
  zel::CXmlDouble internalConvective_{0.0};
  // Constructed without a value: the XML double's own initial value (0).
  zel::CXmlDouble internalTotal_;
  zel::CXmlDouble externalTotal_;
  zel::CXmlDouble internalEmissivity_;
  zel::CXmlDouble externalEmissivity_;
  zel::CXmlDouble beamTransmittance_;
};

// A usage of window or door types: a text naming the requirement, a prefix
// and the largest U-value allowed (KMAX).
template <class Derived, class Coclass, class IEntry>
class UsageEntry : public CatalogueEntry<Derived, Coclass, IEntry> {
 public:
  UsageEntry() {
    this->AddField("TEXT", text_);
    this->AddField("PREFIX", prefix_);
    this->AddField("KMAX", kmax_);
  }
  PRESETTO_PROPERTY(Text, BSTR, text_)
  PRESETTO_PROPERTY(Prefix, BSTR, prefix_)
  PRESETTO_PROPERTY(Kmax, VARIANT, kmax_)

 private:
  zel::CXmlString text_;
  zel::CXmlString prefix_;
  zel::CXmlDouble kmax_{0.0};
};

}  // namespace presetto
