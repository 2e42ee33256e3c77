/*
 * Reads and sets single hours in a tariff's hour mask and manages the tariffs a supply connection
 * holds. Hours 1 to 24 become positions 0 to 23 of the mask text. The list holds one reference to
 * each tariff, taken over from creation or cloning and given up on removal. Adding or deleting a
 * tariff marks the owner passed in; copying does not mark it here.
 */
#include "CTariff.h"

namespace quadrel {

namespace {
constexpr std::size_t kHours = 24;
}  // namespace

HRESULT CTariff::SetValidAt(VARIANT vTimeOfDay, VARIANT vValid) {
  return Guard("SetValidAt", [&]() -> HRESULT {
    LONG hour = 0;
    if (FAILED(ArgToI4(vTimeOfDay, hour))) return ReportFailure("SetValidAt", "invalid vTimeOfDay");
    bool valid = false;
    if (FAILED(ArgToBool(vValid, valid))) return ReportFailure("SetValidAt", "invalid vValid");
    // Checked before the subtraction below: hour 0 would otherwise turn into a huge unsigned
    // position.
    if (hour < 1 || hour > static_cast<LONG>(kHours))
      return ReportFailure("SetValidAt", "vTimeOfDay out of range [1..24]");
    std::string mask = m_DurationLimits.get();
    // On an empty mask, setting hour 3 valid gives 001 followed by 21 zeros; characters past the
    // 24th in a longer mask stay as they are.
    if (mask.size() < kHours) mask.append(kHours - mask.size(), '0');
    mask[static_cast<std::size_t>(hour - 1)] = valid ? '1' : '0';
    m_DurationLimits = mask;
    return S_OK;
  });
}

HRESULT CTariff::IsValidAt(VARIANT vTimeOfDay, VARIANT* pValid) {
  return Guard("IsValidAt", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pValid); FAILED(h)) return h;
    LONG hour = 0;
    if (FAILED(ArgToI4(vTimeOfDay, hour))) return ReportFailure("IsValidAt", "invalid vTimeOfDay");
    if (hour < 1 || hour > static_cast<LONG>(kHours))
      return ReportFailure("IsValidAt", "vTimeOfDay out of range [1..24]");
    const std::string& mask = m_DurationLimits.get();
    const auto at = static_cast<std::size_t>(hour - 1);
    // The text can be shorter than 24 characters, so the position is tested first: with the mask
    // 01, hour 2 is valid and hour 3 is not.
    SetBool(pValid, at < mask.size() && mask[at] == '1');
    return S_OK;
  });
}

HRESULT CTariff::put_GlobalId(BSTR newVal) {
  return Guard("put_GlobalId", [&]() -> HRESULT {
    const std::string id = com::BstrToUtf8(newVal);
    if (id == get_GlobalId().get()) return S_OK;
    set_GlobalId(id);
    markModified(1);
    return S_OK;
  });
}

CTariff* CTariff::clone(const CTariffImpl& source, CRootImpl* owner) {
  return NewHeldWith<CTariff>([&](CTariff& copy) {
    copy.copyFrom(source);
    copy.set_Owner(owner);
    return true;
  });
}

// ------------------------------------------------------------ CTariffList
HRESULT CTariffList::newTariff(CRootImpl* owner, BSTR name, IZelTariff** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (!tariffs_) return E_FAIL;
  com::ComObject<CTariff>* tariff = nullptr;
  if (HRESULT h = CreateHeld(&tariff); FAILED(h)) return h;
  tariff->set_Name(com::BstrToUtf8(name));
  tariff->set_Owner(owner);
  HRESULT h = HandOut(static_cast<CTariff*>(tariff), pVal);
  if (FAILED(h)) {
    // The caller gets no tariff, so the reference from CreateHeld is given up here; the list and
    // the owner are still untouched.
    ReleaseItem<CTariff>(static_cast<CTariffImpl*>(tariff));
    return h;
  }
  tariffs_->push_back(tariff);
  if (owner != nullptr) owner->markModified(1);
  return h;
}

HRESULT CTariffList::deleteTariff(CRootImpl* owner, IZelTariff* tariff, VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (tariff == nullptr) return E_POINTER;
  // Set early so that the exits for a missing list and an unknown GlobalId answer false with S_OK.
  SetBool(IsDeleted, false);
  if (!tariffs_) return S_OK;
  BSTR id = nullptr;
  if (HRESULT h = tariff->get_GlobalId(&id); FAILED(h)) return h;
  const std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  CTariffImpl* found = tariffs_->withGlobalId(text);
  if (found == nullptr) return S_OK;
  tariffs_->remove(found);
  ReleaseItem<CTariff>(found);
  if (owner != nullptr) owner->markModified(1);
  SetBool(IsDeleted, true);
  return S_OK;
}

bool CTariffList::copyFrom(const CTariffList& source, CRootImpl* owner) {
  if (!tariffs_) return false;
  ReleaseItems<CTariff>(*tariffs_);
  if (!source.tariffs_) return true;
  for (CTariffImpl* tariff : source.tariffs_->items()) {
    CTariff* copy = CTariff::clone(*tariff, owner);
    // Copies made before the failure stay in the list; the false result makes
    // CSupplyConnection::clone give up the new connection.
    if (copy == nullptr) return false;
    tariffs_->push_back(copy);
  }
  return true;
}

zel::CXmlHandler* CTariffList::read(CRootImpl* owner, const zel::StartElementEvent& event) {
  if (!tariffs_) return zel::gSwallowTagSet;
  return ReadNewChild<CTariff>(owner, event, *tariffs_);
}

bool CTariffList::write(std::ostream& out, int depth) const {
  // A missing list counts as nothing to write, not as an error.
  return !tariffs_ || StreamItems(*tariffs_, out, "TARIFF", depth);
}

}  // namespace quadrel
