// The main program's string table (gui/kit/resources/Strings.def).
#pragma once

#include <QString>

namespace guikit {

// The text of a string id; "" for an id the table does not hold.
QString LoadString(int id);

}  // namespace guikit
