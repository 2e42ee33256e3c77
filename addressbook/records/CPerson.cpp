/*
 * Creates a person's lists and ties them and the text members to their field names. The lists are
 * made before the constructor's body, which dereferences them.
 */
#include "CPerson.h"

namespace addressbook {

CPerson::CPerson()
    : addresses_(std::make_shared<CAddressCollection>()),
      telecommunications_(std::make_shared<CTelecommunicationCollection>())
#if ADDRESSBOOK_CONTACT_NOTES
      ,
      contacts_(std::make_shared<CContactCollection>())
#endif
{
  addField("ADDRESS", address_);
  addField("FIRSTNAME", firstName_);
  addField("LASTNAME", lastName_);
  addField("MIDDLENAME", middleName_);
  addField("NAME", name_);
  addField("NICKNAME", nickName_);
  addField("EMAIL", email_);
  addField("NOTES", notes_);
  addField("COMPANY", company_);
  addField("JOBTITLE", jobTitle_);
  addField("DEPARTMENT", department_);
  addField("OFFICELOCATION", officeLocation_);
  // The list object itself is registered, not the shared pointer, so the pointer must be set by
  // now.
  addField("ADDRESSES", *addresses_);
  addField("TELECOMMUNICATIONS", *telecommunications_);
#if ADDRESSBOOK_CONTACT_NOTES
  addField("CONTACTS", *contacts_);
#endif
}

}  // namespace addressbook
