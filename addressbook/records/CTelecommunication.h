// One telephone or fax entry of a person (element TELECOMMUNICATION).
#pragma once

#include "CRecord.h"
#include "CRecordCollection.h"
#include "addressbook.h"  // ZEL_TK_TYPE: ZEL_TK_FAX 1, ZEL_TK_PHONE 2
#include "corelet/CXmlBool.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"

namespace addressbook {

// Places of an entry: 1 private, 2 car, 3 mobile, 4 business; of an
// address: 1 private, 2 business.
enum { TK_PLACE_PRIVATE = 1, TK_PLACE_CAR = 2, TK_PLACE_MOBILE = 3, TK_PLACE_BUSINESS = 4 };
enum { ADDRESS_PLACE_PRIVATE = 1, ADDRESS_PLACE_BUSINESS = 2 };

class CTelecommunication : public CRecord {
 public:
  CTelecommunication();
  const std::string& GetNumber() const { return number_; }
  void SetNumber(const std::string& v) { number_ = v; }
  const std::string& GetNotes() const { return notes_; }
  void SetNotes(const std::string& v) { notes_ = v; }
  bool GetMainTC() const { return mainTC_; }
  void SetMainTC(bool v) { mainTC_ = v; }
  int GetType() const { return type_; }
  void SetType(int v) { type_ = v; }
  int GetPlace() const { return place_; }
  void SetPlace(int v) { place_ = v; }

 private:
  zel::CXmlString number_, notes_;
  zel::CXmlBool mainTC_{false};
  zel::CXmlInteger type_{0}, place_{0};
};

class CTelecommunicationCollection : public CRecordCollection<CTelecommunication> {
 public:
  CTelecommunicationCollection() : CRecordCollection("TELECOMMUNICATION") {}
  CTelecommunication* NewTelecommunication(const std::string& id) { return New(id); }
  // The first entry of the walk of that type marked main, or none.
  CTelecommunication* FindMain(int type) const {
    return FindFirst([type](const CTelecommunication& t) { return t.GetMainTC() && t.GetType() == type; });
  }
  // The first entry of the walk of that type and place, main or not.
  CTelecommunication* Find(int type, int place) const {
    return FindFirst([=](const CTelecommunication& t) { return t.GetType() == type && t.GetPlace() == place; });
  }
};

}  // namespace addressbook
