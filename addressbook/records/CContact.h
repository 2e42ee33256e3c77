// A note of one contact with a person (element CONTACT); only the book with
// contact notes (ADDRESSBOOK_CONTACT_NOTES) has them.
#pragma once

#include "CRecord.h"
#include "CRecordCollection.h"
#include "corelet/CXmlDateTime.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"

namespace addressbook {

class CContact : public CRecord {
 public:
  CContact();
  int GetType() const { return type_; }
  void SetType(int v) { type_ = v; }
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& v) { text_ = v; }
  zel::CDateTime GetTimestamp() const { return timestamp_; }
  void SetTimestamp(const zel::CDateTime& v) { timestamp_ = v; }

 private:
  zel::CXmlInteger type_{0};
  zel::CXmlString text_;
  zel::CXmlDateTime timestamp_;
};

class CContactCollection : public CRecordCollection<CContact> {
 public:
  CContactCollection() : CRecordCollection("CONTACT") {}
  CContact* NewContact(const std::string& id) { return New(id); }
  void DeleteContact(const std::string& id) { Delete(id); }
};

}  // namespace addressbook
