// Empty: the targets built from this file only make the shared Qt
// precompiled header (see hm_qt_pch in Halvemark.cmake).
