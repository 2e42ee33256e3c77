// The address book server's module: the manager and the record classes,
// each registered with its versioned and version-independent ProgID,
// "<coclass> Class" and the apartment model, and the type library 1.0;
// the windows over the book.
#include "CAddressManager.h"
#include "KontaktaWindows.h"
#include "RecordObjects.h"
#include "com/module.h"

namespace {

using namespace addressbook;

template <class T>
constexpr com::ObjectEntry Entry(const char* progId, const char* viProgId, const char* text) {
  return com::ObjectEntryOf<T>({.progId = progId, .viProgId = viProgId, .text = text});
}

// The windows serve OpenWindow and OpenDetailWindow once the library is loaded.
[[maybe_unused]] const bool kWindowsInstalled = (kontakta::InstallWindows(), true);

const com::ObjectEntry kObjects[] = {
    Entry<CAddressManager>("Kontakta.AddressManager.1", "Kontakta.AddressManager", "AddressManager Class"),
    Entry<CPersonObject>("Kontakta.Person.1", "Kontakta.Person", "Person Class"),
    Entry<CPersonCollectionObject>("Kontakta.PersonCollection.1", "Kontakta.PersonCollection",
                                   "PersonCollection Class"),
    Entry<CAddressObject>("Kontakta.Address.1", "Kontakta.Address", "Address Class"),
    Entry<CAddressCollectionObject>("Kontakta.AddressCollection.1", "Kontakta.AddressCollection",
                                    "AddressCollection Class"),
    Entry<CTelecommunicationObject>("Kontakta.Telecommunication.1", "Kontakta.Telecommunication",
                                    "Telecommunication Class"),
    Entry<CTelecommunicationCollectionObject>("Kontakta.TelecommunicationCollection.1",
                                              "Kontakta.TelecommunicationCollection",
                                              "TelecommunicationCollection Class"),
    Entry<CContactCollectionObject>("Kontakta.ContactCollection.1", "Kontakta.ContactCollection",
                                    "ContactCollection Class"),
    Entry<CContactObject>("Kontakta.Contact.1", "Kontakta.Contact", "Contact Class"),
};

}  // namespace

HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_KONTAKTALib, "KONTAKTALib", "Kontakta 1.0 Typbibliothek", 1, 0}))
