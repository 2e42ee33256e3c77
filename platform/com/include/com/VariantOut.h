// VariantOut: the slot of a VARIANT that an out call writes (the value a
// generated client wrapper returns). Given a Variant by its address (`&v`)
// it releases what the holder held first, as the `&` of Bstr and ComPtr
// does, so a holder used again leaks nothing; given a bare VARIANT* it
// takes the slot as it is: by COM's rule an out slot may hold anything, so
// it is written, never read nor freed.
#pragma once

#include <cstddef>

#include "com/Variant.h"

namespace com {

class VariantOut {
 public:
  VariantOut(std::nullptr_t) noexcept {}
  VariantOut(VARIANT* slot) noexcept : p_(slot) {}
  VariantOut(Variant* holder) noexcept : p_(holder) {
    if (holder) holder->Clear();
  }
  operator VARIANT*() const noexcept { return p_; }

 private:
  VARIANT* p_ = nullptr;
};

}  // namespace com
