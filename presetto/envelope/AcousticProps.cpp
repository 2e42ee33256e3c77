/*
 * Binds seven absorption values to their XML elements in file order and copies them one by one, so
 * a target record keeps its own name and field registrations.
 */
#include "envelope/AcousticProps.h"

namespace presetto {

CAcousticProps::CAcousticProps() {
  AddField("A125HZ", a125_);
  AddField("A250HZ", a250_);
  AddField("A500HZ", a500_);
  AddField("A1000HZ", a1000_);
  AddField("A2000HZ", a2000_);
  AddField("A4000HZ", a4000_);
  AddField("AW", aw_);
}

void CAcousticProps::CopyValues(CAcousticProps& target) const {
  target.a125_ = a125_.get();
  target.a250_ = a250_.get();
  target.a500_ = a500_.get();
  target.a1000_ = a1000_.get();
  target.a2000_ = a2000_.get();
  target.a4000_ = a4000_.get();
  target.aw_ = aw_.get();
}

}  // namespace presetto
