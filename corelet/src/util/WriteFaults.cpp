/*
 * Keeps one current set of write faults for the whole process, which a Scope replaces while it
 * lives; outside any Scope a default-constructed set applies.
 */
#include "corelet/WriteFaults.h"

#include <utility>

namespace zel {

namespace {

const WriteFaults*& Current() {
  static const WriteFaults* current = nullptr;
  return current;
}

}  // namespace

WriteFaults::Scope::Scope(WriteFaults faults)
    : previous_(Current()), faults_(std::make_unique<const WriteFaults>(std::move(faults))) {
  Current() = faults_.get();
}

// Scopes must end in reverse order, as each puts back the pointer it found.
WriteFaults::Scope::~Scope() { Current() = previous_; }

const WriteFaults& writeFaults() {
  static const WriteFaults none;
  const WriteFaults* current = Current();
  return current ? *current : none;
}

}  // namespace zel
