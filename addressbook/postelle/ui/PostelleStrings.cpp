#include "PostelleStrings.h"

#include "StringTable.h"

namespace postelle {

namespace {
// The texts of the mail program's window, its name replaced by the file the
// contacts come from.
constexpr addressbook::StringEntry kStrings[] = {
    {IDS_CAPTION, "Kontaktdatei-Schnittstelle"},
    {IDS_CHOOSE_FOLDER, "Bittte wählen Sie einen Kontakte-Ordner ( Knopf [...] )"},
    {IDS_NO_CONTACTS_FOLDER, "Der gewählte Ordner ist kein \"Kontakte\" Ordner."},
};
}  // namespace

QString Text(int id) { return addressbook::LookUpString(kStrings, id); }

}  // namespace postelle
