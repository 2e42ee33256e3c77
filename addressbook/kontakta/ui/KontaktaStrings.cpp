/*
 * Turns Strings.def into a constant table of ids and texts and answers lookups from it.
 */
#include "KontaktaStrings.h"

#include "StringTable.h"

namespace kontakta {

namespace {
#define KONTAKTA_STRING(id, text) {id, text},
constexpr addressbook::StringEntry kStrings[] = {
#include "Strings.def"
};
#undef KONTAKTA_STRING
}  // namespace

QString Text(int id) { return addressbook::LookUpString(kStrings, id); }

QString Prompt(int id) { return Text(id).section('\n', 0, 0); }
// Everything after the first break, empty without one.
QString ShortName(int id) { return Text(id).section('\n', 1); }

}  // namespace kontakta
