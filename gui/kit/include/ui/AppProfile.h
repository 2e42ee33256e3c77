// The running program's profile: HKEY_CURRENT_USER\Software\Halvemark\<the
// application's name>.
#pragma once

#include "hmqt/Profile.h"

hmqt::Profile AppProfile();
