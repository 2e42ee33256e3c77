// The date-and-time object: its one number through VARIANT puts.
#include <gtest/gtest.h>

#include "CDateAndTime.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace {

using com::ComPtr;
using com::Variant;

// Puts variants of several types into one date object and checks that each accepted value reads
// back as a plain VT_R8 number.
TEST(QuadrelDateAndTime, DateSourceIsANumberWhateverTheVariantBrought) {
  ComPtr<IZelDateAndTime> d;
  ASSERT_EQ(quadrel::CDateAndTime::CreateInstance(&d), S_OK);
  Variant v;
  ASSERT_EQ(d->get_DateSource(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 0.0);

  Variant date(38018.75);
  // Relabelling is enough, because a DATE is stored as a double in the same place.
  date.vt = VT_DATE;
  struct Case {
    Variant in;
    HRESULT result;
    double stored;  // what DateSource reads afterwards
  };
  const Case cases[] = {
      {date, S_OK, 38018.75},
      {Variant("kein Datum"), DISP_E_TYPEMISMATCH, 38018.75},  // refused: the old number stays
      {Variant(LONG{40000}), S_OK, 40000.0},
      {Variant("2.5"), S_OK, 2.5},
  };
  // All cases share one object and depend on their order: the refused text expects the 38018.75
  // left by the case before.
  for (const Case& c : cases) {
    EXPECT_EQ(d->put_DateSource(c.in), c.result);
    Variant out;
    ASSERT_EQ(d->get_DateSource(&out), S_OK);
    EXPECT_EQ(out.vt, VT_R8);
    EXPECT_EQ(out.dblVal, c.stored);
  }
}

}  // namespace
