// The list control's type library: the generated interfaces of
// idl/tabulo.idl are compiled into this library (tabulo.cpp beside it).
#include "tabulo.h"
