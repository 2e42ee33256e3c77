// Formula evaluator on arbitrary input: must never crash, overflow the
// stack or succeed with a value that is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "corelet/NuvEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zel::NuvEvaluator evaluator;
  const bool accepted = evaluator.SetNewExpression(text);
  double result = 0;
  const int ok = evaluator.evaluate(result, nullptr, false);
  if ((ok != 0) != accepted) std::abort();
  if (ok != 0 && !std::isfinite(result)) std::abort();
  return 0;
}
