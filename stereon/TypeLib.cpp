// The 3D view control's type library: the generated interfaces of
// idl/stereon.idl are compiled into this library (stereon.cpp beside it).
#include "stereon.h"
