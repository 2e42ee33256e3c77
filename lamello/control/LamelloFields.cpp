/*
 * Reads and sets the hybrid mark of layer records for both COM classes, which pass their own
 * method name for the log. Neither function invalidates the model.
 */
#include "LamelloFields.h"

#include "corelet/CMonitor.h"

namespace lamello {

namespace {
void LogOutOfRange(const char* name, int index, int count) {
  // The "max" printed is the record count, one more than the highest valid index: five records and
  // index 5 log "index 5 out of range (max: 5)".
  const std::string text = std::string(name) + " - index " + std::to_string(index) + " out of range (max: " +
                           std::to_string(count) + ")";
  zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, text.c_str());
}
}  // namespace

BOOL GetHybrid(const CDrawing& model, int index, const char* getName) {
  const int count = static_cast<int>(model.layers.size());
  // On an empty model a negative index becomes 0, which still fails the range check, and the log
  // shows the index as passed.
  const int i = index < 0 ? 0 : index;
  if (i >= count) {
    LogOutOfRange(getName, index, count);
    return FALSE;
  }
  return model.layers[static_cast<std::size_t>(i)].hybrid ? TRUE : FALSE;
}

void SetHybrid(CDrawing& model, int index, bool value, const char* setName) {
  const int count = static_cast<int>(model.layers.size());
  if (index < 0) {
    for (CLayerRecord& r : model.layers) r.hybrid = value;
  } else if (index >= count) {
    LogOutOfRange(setName, index, count);
  } else {
    model.layers[static_cast<std::size_t>(index)].hybrid = value;
  }
}

}  // namespace lamello
