// The main program's string table (merulin/shell/resources/Strings.def).
#pragma once

#include <QString>

// The text of a string id; "" for an id the table does not hold.
QString LoadString(int id);
