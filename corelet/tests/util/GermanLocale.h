// The German-locale fixture of the common library's tests.
#pragma once

#include "testsupport/Locale.h"

class CoreletGermanLocale : public testsupport::GermanLocaleTest {};
