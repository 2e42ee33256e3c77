// The wall diagram's type library: the generated interfaces of
// idl/lamello.idl are compiled into this library (lamello.cpp beside it).
#include "lamello.h"
