// The building's envelope elements in its XML element: each element under
// the tag of its class, then the element links (the windows and doors set
// into walls and roofs), read back through one table of tags that also
// says which open flags leave a kind out.
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CCoveringDoor.h"
#include "CEnvelopeElement.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

namespace {

constexpr int kIgnoreElements = 2;  // no element and no element link
constexpr int kStoreyOnly = 4;      // walls, windows and doors only

struct ElementTag {
  const char* tag;
  int skippedBy;  // open flags that leave the kind out
  CEnvelopeRecord* (*create)();
  bool (*is)(CRootImpl* element);
  // The windows and doors set into the element (walls and roofs), in
  // their order.
  void (*openings)(CRootImpl* element, std::vector<CRootImpl*>& out);
  // TO of an element link: sets the opening into the host.
  bool (*addOpening)(CRootImpl* host, CElementImpl* opening);
};

template <class T>
ElementTag Row(const char* tag, int skippedBy) {
  return ElementTag{
      tag,
      skippedBy,
      []() -> CEnvelopeRecord* {
        com::ComObject<T>* made = nullptr;
        {
          CIdFromElement fromElement;
          if (FAILED(CreateHeld(&made))) return nullptr;
        }
        return made;
      },
      [](CRootImpl* element) { return dynamic_cast<T*>(element) != nullptr; },
      [](CRootImpl* element, std::vector<CRootImpl*>& out) {
        auto* e = dynamic_cast<T*>(element);
        if (e != nullptr && e->relationships() != nullptr)
          for (CElementRelationshipImpl* r : e->relationships()->items()) out.push_back(r->get_Element());
      },
      [](CRootImpl* host, CElementImpl* opening) {
        if constexpr (T::kHoldsOpenings) {
          auto* h = dynamic_cast<T*>(host);
          return h != nullptr && h->addElement(opening);
        } else {
          return false;
        }
      },
  };
}

const std::vector<ElementTag>& ElementTags() {
  static const std::vector<ElementTag> rows = {
      Row<CWall>("WALL", kIgnoreElements),
      Row<CSlabFloor>("SLABFLOOR", kIgnoreElements | kStoreyOnly),
      Row<CWindow>("WINDOW", kIgnoreElements),
      Row<CDoor>("DOOR", kIgnoreElements),
      Row<CRoof>("ROOF", kIgnoreElements | kStoreyOnly),
      Row<CCovering>("COVERING", kIgnoreElements | kStoreyOnly),
      Row<CThermalBridge>("THERMALBRIDGE", kIgnoreElements | kStoreyOnly),
  };
  return rows;
}

const ElementTag* TagOf(CRootImpl* element) {
  for (const ElementTag& row : ElementTags())
    if (row.is(element)) return &row;
  return nullptr;
}

// Space, other space or host: something other than the building holds it.
bool Related(CRootImpl* element) {
  auto* e = dynamic_cast<CBuildingElementImpl*>(element);
  return e != nullptr && (e->get_Space() != nullptr || e->get_OtherSpace() != nullptr ||
                          e->get_RelatedElement() != nullptr);
}

}  // namespace

bool HeldByBuilding(CRootImpl* element) { return TagOf(element) != nullptr && !Related(element); }

zel::CXmlHandler* CBuilding::readElementChild(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "ELEMENTLINK"sv) {
    if ((openFlags() & kIgnoreElements) != 0) return &zel::gNullHandler;
    CRootImpl* to = findReadElement(getAttribute(event, "TO"));
    CRootImpl* from = findReadElement(getAttribute(event, "FROM"));
    if (to == nullptr || from == nullptr) {
      LogLine(kLevelError, "startElement", "ELEMENTLINK not resolved");
      return CBuildingImpl::startElement(event);
    }
    const ElementTag* host = TagOf(to);
    if (host == nullptr || (std::string_view(host->tag) != "WALL" && std::string_view(host->tag) != "ROOF")) {
      LogLine(kLevelError, "startElement", "ELEMENTLINK to an element that is neither wall nor roof");
      return CBuildingImpl::startElement(event);
    }
    host->addOpening(to, dynamic_cast<CElementImpl*>(from));
    return zel::gSwallowTagSet;
  }
  for (const ElementTag& row : ElementTags()) {
    if (tag != row.tag) continue;
    if ((openFlags() & row.skippedBy) != 0) return &zel::gNullHandler;
    CEnvelopeRecord* element = row.create();
    if (element == nullptr) return &zel::gNullHandler;
    element->readIdAttribute(event);
    element->set_BuildingCfg(buildingCfg_.get());
    buildingElements().push_back(element);
    indexReadElement(element);
    readElements_.push_back(element);
    return element;
  }
  return nullptr;
}

bool CBuilding::endElement() {
  // The read's own reference goes where a space or host holds the element;
  // one nobody holds stays with the building. Every element links to the
  // configuration the building has now (a later BUILDINGCFG replaced the
  // one the first elements were given).
  std::vector<CRootImpl*> read;
  read.swap(readElements_);
  clearReadIndex();
  for (CRootImpl* e : buildingElements().items())
    if (auto* record = dynamic_cast<CEnvelopeRecord*>(e)) record->set_BuildingCfg(buildingCfg_.get());
  for (CRootImpl* e : read)
    if (Related(e)) static_cast<CElementImpl*>(e)->unknown()->Release();
  return CBuildingImpl::endElement();
}

bool CBuilding::writeElements(std::ostream& out, int depth) {
  const std::vector<CRootImpl*> elements(buildingElements().items().begin(), buildingElements().items().end());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ElementTag* row = TagOf(elements[i]);
    if (row == nullptr) {
      LogLine(kLevelError, "streamElement", "unknown type for element");
      return false;
    }
    try {
      if (!elements[i]->streamElement(out, row->tag, depth)) return false;
    } catch (...) {
      LogLine(kLevelError, "streamElement",
              "error streaming element nr " + std::to_string(i + 1) + " from " + std::to_string(elements.size()));
    }
  }
  for (CRootImpl* host : elements) {
    std::vector<CRootImpl*> openings;
    TagOf(host)->openings(host, openings);
    for (CRootImpl* opening : openings) {
      if (opening == nullptr) continue;
      std::string line(static_cast<std::size_t>(depth), '\t');
      line.append("<ELEMENTLINK FROM=\"");
      zel::CXmlText::appendEscaped(line, opening->get_GlobalId().get(), true);
      line.append("\" TO=\"");
      zel::CXmlText::appendEscaped(line, host->get_GlobalId().get(), true);
      line.append("\"></ELEMENTLINK>\n");
      if (!(out << line)) return false;
    }
  }
  return true;
}

void CBuilding::removeElementsWithoutSpace() {
  auto isGone = [](CRootImpl* element) {
    if (s_isOpeningWithoutSpace != nullptr) return s_isOpeningWithoutSpace(element);
    const ElementTag* row = TagOf(element);
    if (row == nullptr || (row->skippedBy & kStoreyOnly) != 0) return false;
    auto* e = dynamic_cast<CBuildingElementImpl*>(element);
    return e != nullptr && e->get_Space() == nullptr && e->get_OtherSpace() == nullptr;
  };
  std::vector<CRootImpl*> gone;
  for (CRootImpl* element : buildingElements().items())
    if (isGone(element)) gone.push_back(element);
  // Out of the list first; then the building gives back what it alone
  // holds (a wall's release gives back the openings set into it).
  std::vector<CRootImpl*> held;
  for (CRootImpl* element : gone) {
    buildingElements().remove(element);
    if (s_releaseElement != nullptr)
      s_releaseElement(element);
    else if (HeldByBuilding(element))
      held.push_back(element);
  }
  for (CRootImpl* element : held) static_cast<CElementImpl*>(element)->unknown()->Release();
}

}  // namespace quadrel
