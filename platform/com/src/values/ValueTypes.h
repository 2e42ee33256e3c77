// Internal helpers shared by the VARIANT and SAFEARRAY code: which value
// types exist, how large they are, and how one value of a type is copied
// and released.
#pragma once

#include <cstddef>

#include "com/types.h"

namespace com::values {

// The byte size of one value of a base type (VT_BSTR and the interface
// types are pointers, VT_VARIANT a whole VARIANT); 0 for a type that has no
// storage of its own or that this runtime does not support (VT_EMPTY,
// VT_NULL, VT_DECIMAL, VT_RECORD, ...).
std::size_t ValueSize(VARTYPE base);

// Whether vt is a type a VARIANT may carry: a supported base type, possibly
// with VT_ARRAY or VT_BYREF (VT_VARIANT only with one of them; VT_EMPTY and
// VT_NULL only plain).
bool IsValidVariantType(VARTYPE vt);

// Releases `count` values of base type vt stored at `data` (frees BSTRs,
// releases interfaces, clears VARIANTs); plain numbers need nothing.
void ReleaseValues(VARTYPE vt, void* data, std::size_t count);

// Deep-copies `count` values of base type vt from `src` into the zeroed
// storage `dst`. On failure everything already copied is released again and
// `dst` is zeroed.
HRESULT CopyValues(VARTYPE vt, const void* src, void* dst, std::size_t count);

}  // namespace com::values
