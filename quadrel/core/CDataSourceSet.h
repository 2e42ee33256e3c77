// Values with source: where one quantity of the model comes from (one
// number, a text of monthly values or the id of a measurement channel),
// with a type text. The model stores the three texts as they are and never
// interprets them.
//
// CDataSourceSetImpl is the plain record (no XML handler of its own: its
// owner writes and reads it inside its own element with the codec below);
// CDataSourceSet is the automation object over it. An owner holds one
// CDataSourceSet per property (Owned<>), registers itself as a dependant
// of it, and copies it with CDataSourceSet::clone.
//
// The codec: a value with source is one empty element named after the
// owner's property tag, on one line at the owner's depth + 1:
//
//   <TAG CHANNELID="…" SINGLEVALUE="…" MONTHLYVALUES="…" TYPE="…"></TAG>
//
// MONTHLYVALUES only for owners that keep monthly values in the file. Texts
// are escaped; the number is written in the shortest form that reads back
// to the same double (C locale) and read like the C library's text to
// double conversion in the C locale ("" gives 0, "12x" gives 12). A missing
// attribute reads as an empty text (or 0).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "CCollectionImpl.h"
#include "CLink.h"
#include "CModelObject.h"
#include "CRootImpl.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlString.h"
#include "corelet/StartElementEvent.h"
#include "quadrel.h"

namespace quadrel {

class CDataSourceSetImpl {
 public:
  CDataSourceSetImpl() = default;
  CDataSourceSetImpl(const CDataSourceSetImpl&) = delete;
  CDataSourceSetImpl& operator=(const CDataSourceSetImpl&) = delete;
  virtual ~CDataSourceSetImpl() = default;

  // Tells every dependant (its own notifyDependents), in the order they were
  // added; an exception of one does not stop the others. A dependant that
  // has ended is no longer listed.
  virtual void notifyDependents();

  double singleValue() const { return m_SingleValue.get(); }
  const std::string& channelId() const { return m_ChannelId.get(); }
  const std::string& monthlyValues() const { return m_MonthlyValues.get(); }
  const std::string& type() const { return m_Type.get(); }
  void setSingleValue(double value) { m_SingleValue = value; }
  void setChannelId(std::string_view text) { m_ChannelId = std::string(text); }
  void setMonthlyValues(std::string_view text) { m_MonthlyValues = std::string(text); }
  void setType(std::string_view text) { m_Type = std::string(text); }

  // The building the value belongs to (marked modified on a change); none
  // marks nothing.
  void setRoot(CRootImpl* building) { building_.set(building); }
  CRootImpl* root() const { return building_.get(); }

  // Appends a dependant (no duplicate test; the list only grows, but an
  // object that ends leaves it).
  void addDependent(CRootImpl* object) { dependents_.push_back(object); }
  const std::vector<CRootImpl*>& dependents() const { return dependents_.items(); }

  // The four values: empty texts and 0; nothing marked, nobody told.
  void reset();
  // The four values of other, directly (nothing marked, nobody told).
  void copyValues(const CDataSourceSetImpl& other);

 protected:
  zel::CXmlDouble m_SingleValue;
  zel::CXmlString m_ChannelId;
  zel::CXmlString m_MonthlyValues;
  zel::CXmlString m_Type;

 private:
  CLink<CRootImpl> building_;
  CCollectionImpl<CRootImpl*> dependents_;
};

// The codec. withMonthlyValues: whether the owner keeps MONTHLYVALUES in
// its file (written third, read when present).
bool WriteValueWithSource(std::ostream& out, const std::string& tag, int depth, const CDataSourceSetImpl& value,
                          bool withMonthlyValues);
// A link with a value (an energy-source consumption relationship): the
// REFERENCE attribute (the target's GlobalId) first, then CHANNELID,
// SINGLEVALUE and TYPE.
bool WriteLinkWithSource(std::ostream& out, const std::string& tag, int depth, std::string_view reference,
                         const CDataSourceSetImpl& value);
void ReadValueWithSource(const zel::StartElementEvent& event, CDataSourceSetImpl& value, bool withMonthlyValues);
// The C library's text to double conversion in the C locale: leading
// blanks skipped, the longest number at the start taken, 0 when none.
double TextToDouble(std::string_view text);

class CDataSourceSet
    : public CModelObject<CDataSourceSet, CDataSourceSetImpl, ZelDataSourceSet, IZelDataSourceSet> {
 public:
  static constexpr const char* kClassName = "CDataSourceSet";

  // Texts: an equal text does nothing; another is stored, marks the
  // building with 2 and tells the dependants.
  HRESULT get_ChannelId(BSTR* pVal) override;
  HRESULT put_ChannelId(BSTR newVal) override;
  HRESULT get_Type(BSTR* pVal) override;
  HRESULT put_Type(BSTR newVal) override;
  HRESULT get_MonthlyValues(BSTR* pVal) override;
  HRESULT put_MonthlyValues(BSTR newVal) override;
  // The number: converted to VT_R8 (a failed conversion returns its code
  // and changes nothing); an equal number (exact) does nothing; another is
  // stored and marks the building with 2, telling nobody.
  HRESULT get_SingleValue(VARIANT* pVal) override;
  HRESULT put_SingleValue(VARIANT newVal) override;

  // A new set with the source's four values and the given building, no
  // dependants; one reference for the caller, null when it cannot be made.
  static CDataSourceSet* clone(const CDataSourceSetImpl& source, CRootImpl* building);

 private:
  HRESULT putText(zel::CXmlString& field, BSTR newVal);
};

}  // namespace quadrel
