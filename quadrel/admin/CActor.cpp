/*
 * Writes an actor as an XML element and finds actors in a list by role or by position. The role
 * lookups share indexOfRole, a forward scan from a given index. GetWithRole turns its result into
 * an actor, while FindFirstRole and FindNextRole hand out the index, which the caller passes back
 * to continue. A search without a hit still succeeds, with a null actor or -1.
 */
#include "CActor.h"

namespace quadrel {

bool CActor::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CActorImpl::streamElement(out, tag, depth) && attributes()->streamAdditionalAttributes(out, depth + 1);
  });
}

long CActorCollection::indexOfRole(std::string_view role, long start) const {
  // A negative start is raised to 0 before the cast, which would otherwise make a huge unsigned
  // index of it.
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0L)); i < size(); ++i)
    if ((*this)[i]->m_ActingRole.get() == role) return static_cast<long>(i);
  return -1;
}

HRESULT CActorCollection::GetWithRole(BSTR Role, IZelActor** pVal) {
  return Guard("GetWithRole", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const long i = indexOfRole(com::BstrToUtf8(Role), 0);
    return i < 0 ? S_OK : itemAt(static_cast<std::size_t>(i), pVal);
  });
}

// The first member at that position; else, for a position inside the
// list, the member at that index.
HRESULT CActorCollection::GetWithPosition(VARIANT vPosition, IZelActor** pVal) {
  return Guard("GetWithPosition", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG position = 0;
    if (HRESULT h = ArgToI4(vPosition, position); FAILED(h)) return h;
    // With positions 10, 0 and 20, a request for 0 finds the second actor here; 2 matches none and
    // falls through to index 2, the third.
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->m_Position.get() == position) return itemAt(i, pVal);
    if (position >= 0 && static_cast<std::size_t>(position) < size())
      return itemAt(static_cast<std::size_t>(position), pVal);
    return S_OK;
  });
}

HRESULT CActorCollection::FindFirstRole(BSTR Name, VARIANT* Index) {
  return Guard("FindFirstRole", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Index); FAILED(h)) return h;
    SetI4(Index, indexOfRole(com::BstrToUtf8(Name), 0));
    return S_OK;
  });
}

HRESULT CActorCollection::FindNextRole(VARIANT CurrentIndex, BSTR Name, VARIANT* Index) {
  return Guard("FindNextRole", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Index); FAILED(h)) return h;
    LONG current = 0;
    long found = -1;
    // -1 is let in and starts the scan at 0. In a list of three, 2 gives 3 < 3, so the answer
    // stays -1. The long long sum can't overflow for the largest LONG.
    if (SUCCEEDED(ArgToI4(CurrentIndex, current)) && current >= -1 &&
        static_cast<long long>(current) + 1 < static_cast<long long>(size()))
      found = indexOfRole(com::BstrToUtf8(Name), current + 1);
    SetI4(Index, found);
    return S_OK;
  });
}

}  // namespace quadrel
