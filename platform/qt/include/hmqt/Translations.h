// Qt's own texts (the file choosers' "Suchen in" and "Abbrechen", the
// standard buttons, the edit menus of text fields) in the language the
// programs speak: Qt's translation catalogue of the program's locale,
// installed once per application. Every program calls it at start-up.
#pragma once

#include <QtCore/QLocale>

namespace hmqt {

// The locale of the suite's programs: German (Germany).
QLocale ProgramLocale();

// Installs Qt's translations of its own texts ("qtbase" of locale from
// Qt's translations folder) into the running application. True when they
// are in place (also when an earlier call put them there); false without
// an application or without a catalogue for the locale (a level-3 line
// names the folder).
bool InstallQtTranslations(const QLocale& locale = ProgramLocale());

}  // namespace hmqt
