// A person of the address book (element PERSON): the salutation, names and
// job texts, and the lists of addresses, telecommunication entries and (in
// the book with contact notes) contact notes. The person holds its lists
// for its whole life; a caller may keep one longer through its Share
// accessor.
#pragma once

#include <memory>

#include "CAddress.h"
#include "CRecord.h"
#include "CTelecommunication.h"
#include "corelet/CXmlString.h"
#if ADDRESSBOOK_CONTACT_NOTES
#include "CContact.h"
#endif

namespace addressbook {

class CPerson : public CRecord {
 public:
  CPerson();

#define ADDRESSBOOK_TEXT(Name, member)                                  \
  const std::string& Get##Name() const { return member; }               \
  void Set##Name(const std::string& v) { member = v; }
  ADDRESSBOOK_TEXT(Address, address_)
  ADDRESSBOOK_TEXT(FirstName, firstName_)
  ADDRESSBOOK_TEXT(LastName, lastName_)
  ADDRESSBOOK_TEXT(MiddleName, middleName_)
  ADDRESSBOOK_TEXT(Name, name_)
  ADDRESSBOOK_TEXT(NickName, nickName_)
  ADDRESSBOOK_TEXT(EMail, email_)
  ADDRESSBOOK_TEXT(Notes, notes_)
  ADDRESSBOOK_TEXT(Company, company_)
  ADDRESSBOOK_TEXT(JobTitle, jobTitle_)
  ADDRESSBOOK_TEXT(Department, department_)
  ADDRESSBOOK_TEXT(OfficeLocation, officeLocation_)
#undef ADDRESSBOOK_TEXT

  // The lists themselves, no reference added.
  CAddressCollection* GetAddresses() const { return addresses_.get(); }
  CTelecommunicationCollection* GetTelecommunications() const { return telecommunications_.get(); }
  std::shared_ptr<CAddressCollection> ShareAddresses() const { return addresses_; }
  std::shared_ptr<CTelecommunicationCollection> ShareTelecommunications() const {
    return telecommunications_;
  }
#if ADDRESSBOOK_CONTACT_NOTES
  CContactCollection* GetContacts() const { return contacts_.get(); }
  std::shared_ptr<CContactCollection> ShareContacts() const { return contacts_; }
#endif

 private:
  zel::CXmlString address_{"Herr"};
  zel::CXmlString firstName_, lastName_, middleName_, name_, nickName_, email_, notes_, company_,
      jobTitle_, department_, officeLocation_;
  std::shared_ptr<CAddressCollection> addresses_;
  std::shared_ptr<CTelecommunicationCollection> telecommunications_;
#if ADDRESSBOOK_CONTACT_NOTES
  std::shared_ptr<CContactCollection> contacts_;
#endif
};

}  // namespace addressbook
