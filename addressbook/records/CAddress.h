// One address of a person (element ADDRESS inside ADDRESSES).
#pragma once

#include "CRecord.h"
#include "CRecordCollection.h"
#include "corelet/CXmlBool.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"

namespace addressbook {

// One address whose values live in XML-aware members, while callers see plain int, bool and string
// through the accessors. The constructor registers these members by name, so a new member needs an
// addField call there as well. CAddressCollection makes addresses by id and finds the main one.
class CAddress : public CRecord {
 public:
  CAddress();
  int GetPlace() const { return place_; }
  void SetPlace(int v) { place_ = v; }
  const std::string& GetStreet() const { return street_; }
  void SetStreet(const std::string& v) { street_ = v; }
  const std::string& GetCity() const { return city_; }
  void SetCity(const std::string& v) { city_ = v; }
  const std::string& GetPostalCode() const { return postalCode_; }
  void SetPostalCode(const std::string& v) { postalCode_ = v; }
  const std::string& GetState() const { return state_; }
  void SetState(const std::string& v) { state_ = v; }
  const std::string& GetCountry() const { return country_; }
  void SetCountry(const std::string& v) { country_ = v; }
  bool GetMainAddress() const { return mainAddress_; }
  // Changes this address alone. Others keep their mark, so a caller moving the mark must clear the
  // old one, or FindMain may still return that.
  void SetMainAddress(bool v) { mainAddress_ = v; }

 private:
  zel::CXmlInteger place_{0};
  zel::CXmlString street_, city_, postalCode_, state_, country_;
  zel::CXmlBool mainAddress_{false};
};

class CAddressCollection : public CRecordCollection<CAddress> {
 public:
  CAddressCollection() : CRecordCollection("ADDRESS") {}
  CAddress* NewAddress(const std::string& id) { return New(id); }
  // The first address of the walk marked main, or none.
  CAddress* FindMain() const {
    return FindFirst([](const CAddress& a) { return a.GetMainAddress(); });
  }
};

}  // namespace addressbook
