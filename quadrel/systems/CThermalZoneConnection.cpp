/*
 * Exposes a directed link between two thermal zones, with its air rate, over COM, writes it as XML
 * and searches lists of such links. Both zone puts share one path: the given zone is reduced to
 * its GlobalId, looked up in the model and linked between two notices from the model. The air rate
 * comes from construction, reading or copying and ends up in one owning member each time. The
 * model link has to be in place before a put can change a zone.
 */
#include "CThermalZoneConnection.h"

#include "CThermalModel.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

// Null when the link is empty or leads to an object of another class, so callers have to test the
// result.
CThermalZone* CThermalZoneConnectionImpl::fromZone() const { return dynamic_cast<CThermalZone*>(from_.get()); }
CThermalZone* CThermalZoneConnectionImpl::toZone() const { return dynamic_cast<CThermalZone*>(to_.get()); }
CThermalModel* CThermalZoneConnectionImpl::thermalModel() const { return dynamic_cast<CThermalModel*>(model_.get()); }

// Having no zone counts as success with nothing handed out, whereas a missing air rate or model
// gives E_POINTER in the getters below. Callers must check the pointer as well as the result.
HRESULT CThermalZoneConnection::get_FromZone(IZelThermalZone** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return fromZone() ? HandOut(fromZone(), pVal) : S_OK;
}

HRESULT CThermalZoneConnection::get_ToZone(IZelThermalZone** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return toZone() ? HandOut(toZone(), pVal) : S_OK;
}

HRESULT CThermalZoneConnection::get_AirRate(IZelDataSourceSet** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return airRate_ ? airRate_.HandOut(pVal) : E_POINTER;
}

HRESULT CThermalZoneConnection::get_ThermalModel(IZelThermalModel** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return thermalModel() ? HandOut(thermalModel(), pVal) : E_POINTER;
}

HRESULT CThermalZoneConnection::putZone(const char* method, IZelThermalZone* zone, bool from) {
  return Guard(method, [&]() -> HRESULT {
    if (zone == nullptr) {
      LogLine(kLevelError, method, "invalid pointer");
      return E_POINTER;
    }
    BSTR text = nullptr;
    if (HRESULT h = zone->get_GlobalId(&text); FAILED(h)) return h;
    // The text is copied before the BSTR is freed, so the returns further down have nothing left
    // to release.
    const std::string id = com::BstrToUtf8(text);
    SysFreeString(text);
    // Putting the zone that is already linked ends here, without notices and without needing a
    // model.
    if (id == (from ? fromId() : toId())) return S_OK;
    CThermalModel* model = thermalModel();
    // The id is resolved through the model, so the model's own object gets linked and not the
    // caller's pointer. Without a model no new zone is accepted.
    CThermalZone* found = model ? model->zoneWithId(id) : nullptr;
    if (found == nullptr) {
      LogLine(kLevelError, method, "unknown pointer");
      return E_POINTER;
    }
    // The two notices must enclose the change: when FROM goes from zone A to zone B, fromId()
    // still gives A during this call and B during the second.
    model->fireConnection(false, this);
    if (from)
      setFromZone(found);
    else
      setToZone(found);
    model->fireConnection(true, this);
    return S_OK;
  });
}

zel::CXmlHandler* CThermalZoneConnection::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "AIRRATE"sv) {
    com::ComObject<CDataSourceSet>* set = nullptr;
    // Returning before Adopt leaves the previous air rate in place.
    if (FAILED(CreateHeld(&set))) return &zel::gNullHandler;
    ReadValueWithSource(event, *set, false);
    set->setRoot(get_Owner());
    airRate_.Adopt(set);
    return zel::gSwallowTagSet;
  }
  return CThermalZoneConnectionImpl::startElement(event);
}

bool CThermalZoneConnection::streamElement(std::ostream& out, const std::string& tag, int depth) {
  std::string line(static_cast<std::size_t>(depth), '\t');
  line.append("<").append(tag).append(" ID=\"");
  zel::CXmlText::appendEscaped(line, get_GlobalId().get(), true);
  line.append("\" FROM=\"");
  // An end without a zone has an empty id, and its attribute is still written, with nothing
  // between the quotes.
  zel::CXmlText::appendEscaped(line, fromId(), true);
  line.append("\" TO=\"");
  zel::CXmlText::appendEscaped(line, toId(), true);
  line.append("\">\n");
  out << line;
  if (airRate_) WriteValueWithSource(out, "AIRRATE", depth + 1, *airRate_, false);
  WriteEndTag(out, tag, depth);
  return true;
}

CThermalZoneConnection* CThermalZoneConnection::clone(const CThermalZoneConnection& source, CRootImpl* owner) {
  CThermalZoneConnection* copy = NewHeldWith<CThermalZoneConnection>([&](CThermalZoneConnection& c) {
    c.set_Owner(owner);
    // If the source has no air rate, the copy keeps what its own construction gave it.
    if (source.airRate_) c.airRate_.Adopt(CDataSourceSet::clone(*source.airRate_, owner));
    return true;
  });
  if (copy == nullptr) LogLine(kLevelError, "clone", "unexpected error creating connection");
  return copy;
}

// ------------------------------------------------------------ collection
HRESULT CThermalZoneConnectionCollection::get_Count(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetI4(pVal, static_cast<long>(size()));
  return S_OK;
}

HRESULT CThermalZoneConnectionCollection::GetAt(VARIANT Index, IZelThermalZoneConnection** pVal) {
  return Guard("GetAt", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG index = 0;
    if (FAILED(ArgToI4(Index, index))) return ReportFailure("GetAt", "index not of type I4");
    // Positions count from zero: with three connections 0 to 2 pass, while -1 and 3 are refused.
    // An empty list refuses every index.
    if (index < 0 || static_cast<std::size_t>(index) >= size()) return ReportFailure("GetAt", "index out of bound");
    auto* c = dynamic_cast<CThermalZoneConnection*>((*this)[static_cast<std::size_t>(index)]);
    return c ? HandOut(c, pVal) : S_OK;
  });
}

HRESULT CThermalZoneConnectionCollection::GetConnectionsAs(BSTR ZoneId, IZelThermalZoneConnectionCollection** newVal) {
  return Guard("GetConnectionsAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    // The result is a new list for each call, so connections added to this collection later do not
    // appear in it. Without a match it is empty, not null.
    com::ComObject<CThermalZoneConnectionCollection>* list = nullptr;
    if (FAILED(CreateHeld(&list))) return ReportFailure("GetConnectionsAs", "error creating instance");
    const std::string id = com::BstrToUtf8(ZoneId);
    // Either end may match, and one test per entry adds a connection once at most. For Z1 to Z2,
    // Z3 to Z1 and Z2 to Z3, asking for Z1 gives the first two.
    for (CThermalZoneConnectionImpl* c : items())
      if (c->fromId() == id || c->toId() == id) list->push_back(c);
    *newVal = list;  // the creation's reference goes to the caller
    return S_OK;
  });
}

HRESULT CThermalZoneConnectionCollection::GetWithGlobalId(BSTR GlobalId, IZelThermalZoneConnection** newVal) {
  return Guard("GetWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    auto* c = dynamic_cast<CThermalZoneConnection*>(withGlobalId(com::BstrToUtf8(GlobalId)));
    // An unknown id is not an error: the result is S_OK with no object.
    return c ? HandOut(c, newVal) : S_OK;
  });
}

HRESULT CThermalZoneConnectionCollection::get_ThermalModel(IZelThermalModel** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* model = dynamic_cast<CThermalModel*>(model_.get());
  return model ? HandOut(model, pVal) : S_OK;
}

// Direction matters: a connection from Z1 to Z2 is not found when asked for from Z2 to Z1.
CThermalZoneConnectionImpl* CThermalZoneConnectionCollection::between(std::string_view fromId,
                                                                      std::string_view toId) const {
  for (CThermalZoneConnectionImpl* c : items())
    if (c->fromId() == fromId && c->toId() == toId) return c;
  return nullptr;
}

}  // namespace quadrel
