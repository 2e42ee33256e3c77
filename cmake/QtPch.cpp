// Empty: the targets built from this file only make the shared
// precompiled headers (see hm_qt_pch in Halvemark.cmake).
