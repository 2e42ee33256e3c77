/*
 * Builds, reads, copies, writes and measures the geometry items of a model. A table of five kinds
 * maps names and XML types to functions that create, clone and write an item, and the
 * sub-representation functions work through it by kind number. The COM classes own their points,
 * profiles and directions, while polylines and extruded solids also keep borrowed pointers to them
 * in their Impl bases for the calculations, so both must change together. Polylines cache their
 * vertex coordinates, so a change of the vertex list must be followed by verticesChanged. A
 * placement is computed from a space's profile, that space's own placement and its building.
 */
#include "CGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "CBuilding.h"
#include "corelet/CMathUtility.h"

namespace quadrel {

namespace {

template <class Com>
void ReleaseCom(Com* p) {
  if (p != nullptr) com::detail::DefaultUnknown(p)->Release();
}

// On success the reference taken at creation passes to the caller through out; on failure out
// stays null, so callers can test either the result or the pointer.
template <class Com>
HRESULT CreateKind(CGeometricRepresentationItemImpl** out) {
  *out = nullptr;
  com::ComObject<Com>* p = nullptr;
  HRESULT h = CreateHeld(&p);
  if (FAILED(h)) return h;
  *out = p;
  return S_OK;
}

// Returns null when the source is not of the class this table row stands for, as well as when the
// copy itself cannot be made.
template <class Com>
CGeometricRepresentationItemImpl* CloneKind(CGeometricRepresentationItemImpl& source) {
  auto* typed = dynamic_cast<typename Com::Impl_*>(&source);
  return typed ? Com::clone(*typed) : nullptr;
}

// Com has no part in the work, since streamElement is virtual; the parameter only gives the
// function the same form as its neighbours in the table macro.
template <class Com>
bool WriteKind(CGeometricRepresentationItemImpl& item, std::ostream& out, const std::string& tag, int depth) {
  return item.streamElement(out, tag, depth);
}

#define QUADREL_KIND(Com, name, type) RepresentationKind{name, type, &CreateKind<Com>, &CloneKind<Com>, &WriteKind<Com>}

// The row index is the kind number: the lookups return it and item->kind() indexes back into the
// table, so the rows must keep the order of the kind constants. With Polyline and CartesianPoint
// swapped, copying a polyline would run the point's CloneKind, whose cast fails, and the item
// would be missing from the copy.
const std::array<RepresentationKind, 5> kKinds = {
    QUADREL_KIND(CBoundingBox, "BoundingBox", "BOUNDINGBOX"),
    QUADREL_KIND(CPolyline, "Polyline", "POLYLINE"),
    QUADREL_KIND(CCartesianPoint, "CartesianPoint", "CARTESIANPOINT"),
    QUADREL_KIND(CExtrudedAreaSolid, "ExtrudedAreaSolid", "EXTRUDEDAREASOLID"),
    QUADREL_KIND(CSimpleSolid, "SimpleSolid", "SIMPLESOLID"),
};

#undef QUADREL_KIND

// r6: narrowed to single precision and rounded to 6 places.
double R6(double v) { return zel::CMathUtility::Round(static_cast<float>(v), 6); }

}  // namespace

// ------------------------------------------------------------ kinds
const std::array<RepresentationKind, 5>& RepresentationKinds() { return kKinds; }

// Exact, case-sensitive match on the mixed-case name: "Polyline" gives 1, while "POLYLINE" gives
// kNoKind and is found only by KindOfType.
int KindOfName(std::string_view name) {
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (name == kKinds[i].name) return static_cast<int>(i);
  return kNoKind;
}

int KindOfType(std::string_view type) {
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (type == kKinds[i].type) return static_cast<int>(i);
  return kNoKind;
}

// The view points into the static table, so it stays valid after the item is gone. It is empty for
// null and for an item without a kind.
std::string_view KindName(const CGeometricRepresentationItemImpl* item) {
  if (item == nullptr || item->kind() == kNoKind) return {};
  return kKinds[static_cast<std::size_t>(item->kind())].name;
}

// Gives back one reference. unknown() lends its pointer without counting, so the Release here
// pairs with the reference of creation or with the AddRef in ItemUnknown.
void ReleaseItem(CGeometricRepresentationItemImpl* item) {
  if (item != nullptr)
    if (IUnknown* u = item->unknown()) u->Release();
}

// The result carries a new reference that the caller must release; the item's holder keeps its
// own.
IUnknown* ItemUnknown(CGeometricRepresentationItemImpl* item) {
  if (item == nullptr) return nullptr;
  IUnknown* u = item->unknown();
  if (u != nullptr) u->AddRef();
  return u;
}

// The caller receives the item with its creation reference. Null means that TYPE names no kind or
// that the creation failed, and nothing is left to release in either case.
CGeometricRepresentationItemImpl* ReadNewItem(const zel::StartElementEvent& event) {
  const int kind = KindOfType(zel::CXmlHandler::getAttribute("TYPE", event));
  if (kind == kNoKind) return nullptr;
  CGeometricRepresentationItemImpl* item = nullptr;
  {
    // The braces limit this object's lifetime to the creation; it has ended before readIdAttribute
    // takes the id from the element.
    CIdFromElement fromElement;
    if (FAILED(kKinds[static_cast<std::size_t>(kind)].create(&item))) return nullptr;
  }
  item->readIdAttribute(event);
  return item;
}

// ------------------------------------------------------------ sub-representations
void CGeometricRepresentationItemImpl::set_Nesting(int nesting) {
  // Levels grow by one per step down: an item set to 2 puts its subs at 3 and theirs at 4. The
  // call is virtual, so an extruded solid among the subs also renumbers its profile.
  nesting_ = nesting;
  if (subs_ != nullptr)
    for (CGeometricRepresentationItemImpl* sub : subs_->items()) sub->set_Nesting(nesting + 1);
}

IUnknown* NewGeometricSubRepresentation(CGeometricRepresentationItemImpl& item, std::string_view name) {
  CGeometricRepresentationCollection* list = item.get_GeometricSubRepresentations();
  const int kind = KindOfName(name);
  // An item already at kMaxItemNesting takes no subs. The test comes before the creation, so a
  // refusal leaves nothing to release.
  if (list == nullptr || kind == kNoKind || item.nesting() >= item.kMaxItemNesting) return nullptr;
  CGeometricRepresentationItemImpl* sub = nullptr;
  if (FAILED(kKinds[static_cast<std::size_t>(kind)].create(&sub))) return nullptr;
  sub->set_Nesting(item.nesting() + 1);
  // The list keeps the creation reference; ItemUnknown then adds a second one for the caller.
  list->push_back(sub);
  return ItemUnknown(sub);
}

// Empties the list from the front. An item without a kind stops the loop with false: it and the
// items behind it stay, while those before it are already gone.
bool DeleteGeometricSubRepresentations(CGeometricRepresentationItemImpl& item) {
  CGeometricRepresentationCollection* list = item.get_GeometricSubRepresentations();
  if (list == nullptr) return true;
  while (!list->empty()) {
    CGeometricRepresentationItemImpl* sub = list->front();
    if (sub->kind() == kNoKind) return false;
    // The entry leaves the list before its release, because the release may destroy the object and
    // the list must not hold a dead pointer.
    list->erase(list->begin());
    ReleaseItem(sub);
  }
  return true;
}

// Appends deep copies to the target and keeps what it already has. Items without a kind or whose
// copy fails are skipped, so the target can end up with fewer subs than the source.
void CopyGeometricSubRepresentations(CGeometricRepresentationItemImpl& source,
                                     CGeometricRepresentationItemImpl& target) {
  CGeometricRepresentationCollection* from = source.get_GeometricSubRepresentations();
  CGeometricRepresentationCollection* to = target.get_GeometricSubRepresentations();
  if (from == nullptr || to == nullptr) return;
  for (CGeometricRepresentationItemImpl* sub : from->items()) {
    if (sub->kind() == kNoKind) continue;
    if (CGeometricRepresentationItemImpl* copy = kKinds[static_cast<std::size_t>(sub->kind())].clone(*sub)) {
      // The clone numbered its own subs before it had a place in the target, so the whole branch
      // is renumbered here. In a target at level 1 the copy gets 2 and its subs get 3.
      copy->set_Nesting(target.nesting() + 1);
      to->push_back(copy);
    }
  }
}

// Subs are written in list order, and the first failed write ends the output with false. An item
// without a kind is passed over, unlike in the delete, where it stops the work.
bool WriteGeometricSubRepresentations(CGeometricRepresentationItemImpl& item, std::ostream& out, int depth) {
  CGeometricRepresentationCollection* list = item.get_GeometricSubRepresentations();
  if (list == nullptr) return true;
  for (CGeometricRepresentationItemImpl* sub : list->items()) {
    if (sub->kind() == kNoKind) continue;
    if (!kKinds[static_cast<std::size_t>(sub->kind())].write(*sub, out, "GEOMETRICSUBREPRESENTATION", depth))
      return false;
  }
  return true;
}

// ------------------------------------------------------------ item list
void CGeometricRepresentationCollection::FinalRelease() { releaseHeld(); }

HRESULT CGeometricRepresentationCollection::get_Count(VARIANT* pVal) {
  return ListCount<CGeometricRepresentationCollection>(*this, pVal);
}

HRESULT CGeometricRepresentationCollection::GetAt(VARIANT Index, IUnknown** pVal) {
  return ListGetAt<CGeometricRepresentationCollection>(
      *this, Index, pVal, IZelGeometricRepresentationCollection::iid,
      [&](CGeometricRepresentationItemImpl* item, IUnknown** out) -> HRESULT {
        // An item without a kind is reported as an error instead of being handed out, so a
        // successful call yields an object of a known kind.
        if (item->kind() == kNoKind)
          return com::ReportError(GetObjectCLSID(), Text("GetAt", "Unknown object type"),
                                  IZelGeometricRepresentationCollection::iid);
        *out = ItemUnknown(item);
        return S_OK;
      });
}

// An unknown id is no error: the call succeeds and pVal stays null, so callers must test the
// pointer as well as the result.
HRESULT CGeometricRepresentationCollection::GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) {
  return Guard("GetWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CGeometricRepresentationItemImpl* item = withGlobalId(com::BstrToUtf8(GlobalId));
    if (item == nullptr) return S_OK;
    if (item->kind() == kNoKind) return ReportFailure("GetWithGlobalId", "Unknown object type!");
    *pVal = ItemUnknown(item);
    return S_OK;
  });
}

HRESULT CGeometricRepresentationCollection::GetRepresentationsAs(BSTR ElementType,
                                                                 IZelGeometricRepresentationCollection** pVal) {
  return Guard("GetRepresentationsAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // The type is checked before the new list is made, so an unknown name fails without creating
    // anything. A valid name with no matching item still yields a list, not null.
    const int kind = KindOfName(com::BstrToUtf8(ElementType));
    if (kind == kNoKind) return ReportFailure("GetSystemAs", "unknown GeometricRepresenatation type!");
    com::ComObject<CGeometricRepresentationCollection>* list = nullptr;
    if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
    list->holdFiltered(*this, [&](CGeometricRepresentationItemImpl* item) { return item->kind() == kind; });
    *pVal = list;  // the reference taken at its creation
    return S_OK;
  });
}

// ------------------------------------------------------------ points
double CCartesianPointImpl::distanceTo(const CCartesianPointImpl& other) const {
  // Uses Z as well, unlike the polyline's point tests: from (0, 0, 0) to (2, 3, 6) the result is
  // sqrt(4 + 9 + 36) = 7.
  const double dx = x() - other.x(), dy = y() - other.y(), dz = z() - other.z();
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

CCartesianPoint* CCartesianPoint::clone(CCartesianPointImpl& source) {
  CCartesianPoint* p = NewHeld<CCartesianPoint>();
  if (p == nullptr) return nullptr;
  p->copyValues(source);
  // IsSubstracted belongs to the base and is not in the point's own value list, so it is copied
  // separately.
  p->value_IsSubstracted() = source.value_IsSubstracted().get();
  CopyGeometricSubRepresentations(source, *p);
  return p;
}

CDirection* CDirection::clone(CDirectionImpl& source) {
  CDirection* p = NewHeld<CDirection>();
  if (p != nullptr) p->copyValues(source);
  return p;
}

// ------------------------------------------------------------ boxes
zel::CXmlHandler* CBoundingBox::readPart(const zel::StartElementEvent& event) {
  // Null tells the caller that the tag is none of this class's parts.
  if (getString(event) != "BOTTOMLEFTCORNER"sv) return nullptr;
  return ReadOwnedPart(corner_, event);
}

CBoundingBox* CBoundingBox::clone(CBoundingBoxImpl& source) {
  CBoundingBox* p = NewHeld<CBoundingBox>();
  if (p == nullptr) return nullptr;
  p->copyValues(source);
  p->value_IsSubstracted() = source.value_IsSubstracted().get();
  // The corner lives in the COM class, not in the Impl the parameter names, hence the cast. The
  // copy replaces the corner the new box was created with; without a source corner that one stays.
  if (auto* box = dynamic_cast<CBoundingBox*>(&source); box && box->corner())
    if (CCartesianPoint* corner = CCartesianPoint::clone(*box->corner())) p->corner_.Adopt(corner);
  CopyGeometricSubRepresentations(source, *p);
  return p;
}

// ------------------------------------------------------------ polylines
bool CPolylineImpl::calcArea(double& result) const {
  result = 0;
  if (vertices_ == nullptr || vertices_->size() < 2) return false;
  const auto& v = vertices_->items();
  const std::size_t n = v.size();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const CCartesianPointImpl* a = v[i];
    const CCartesianPointImpl* b = v[(i + 1) % n];
    sum += a->x() * b->y() - b->x() * a->y();
  }
  result = sum * 0.5;
  return true;
}

double CPolylineImpl::area() const {
  // A stored value other than 0 wins even if the vertices have changed since; 0 stands for "not
  // set" and leads to the computation, which may return a negative area.
  if (m_Area.get() != 0) return m_Area.get();
  double computed = 0;
  calcArea(computed);
  return computed;
}

// Each extent is the largest minus the smallest coordinate. The subtraction is done in double and
// only the difference is narrowed, so large coordinates lose no digits before it.
bool CPolylineImpl::getExtents(double& dx, double& dy, double& dz) const {
  dx = dy = dz = 0;
  if (vertices_ == nullptr || vertices_->size() < 2) return false;
  double minX = 1e8, minY = 1e8, minZ = 1e8, maxX = -1e8, maxY = -1e8, maxZ = -1e8;
  for (const CCartesianPointImpl* p : vertices_->items()) {
    if (p->x() < minX) minX = p->x();
    if (p->y() < minY) minY = p->y();
    if (p->z() < minZ) minZ = p->z();
    if (p->x() > maxX) maxX = p->x();
    if (p->y() > maxY) maxY = p->y();
    if (p->z() > maxZ) maxZ = p->z();
  }
  dx = zel::CMathUtility::Round(static_cast<float>(maxX - minX), 10);
  dy = zel::CMathUtility::Round(static_cast<float>(maxY - minY), 10);
  dz = zel::CMathUtility::Round(static_cast<float>(maxZ - minZ), 10);
  return true;
}

const CPolylineImpl::Coordinates& CPolylineImpl::coordinates() const {
  // Two things make the cache stale: a changed vertex list clears valid, and a changed coordinate
  // moves the shared epoch. The epoch is needed because a point does not tell the polylines that
  // use it.
  if (cache_.valid && cache_.epoch == values::CoordinateEpoch()) return cache_;
  cache_.x.clear();
  cache_.y.clear();
  if (vertices_ != nullptr) {
    cache_.x.reserve(vertices_->size());
    cache_.y.reserve(vertices_->size());
    for (const CCartesianPointImpl* p : vertices_->items()) {
      cache_.x.push_back(p->x());
      cache_.y.push_back(p->y());
    }
  }
  cache_.epoch = values::CoordinateEpoch();
  cache_.valid = true;
  return cache_;
}

// Works in X and Y only and in three steps: the boundary with tolerance, then ray crossings, then
// holes. A point on the outer boundary returns true in the first step, before any hole is looked
// at.
bool CPolylineImpl::containsPoint(const CCartesianPointImpl* point) const {
  if (point == nullptr || vertices_ == nullptr || vertices_->empty()) return false;
  constexpr double t = kTolerance;
  const Coordinates& c = coordinates();
  const std::size_t n = c.x.size();
  const double px = point->x(), py = point->y();
  // Boundary: the edges from p(i) back to p(i - 1).
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i == 0 ? n - 1 : i - 1;
    const double ax = c.x[i], ay = c.y[i], bx = c.x[j], by = c.y[j];
    // Both directions are tested because an edge may run either way. The box around the edge keeps
    // the line test below from accepting points on the edge's extension.
    const bool inX = (ax - t <= px && px <= bx + t) || (bx - t <= px && px <= ax + t);
    const bool inY = (ay - t <= py && py <= by + t) || (by - t <= py && py <= ay + t);
    if (!inX || !inY) continue;
    if (std::fabs(ax - px) < t && std::fabs(ay - py) < t) return true;
    if (std::fabs(bx - px) < t && std::fabs(by - py) < t) return true;
    const double dx = bx - ax, dy = by - ay, qx = px - ax, qy = py - ay;
    // The cross product is the distance from the line times the edge length, so the tolerance is
    // scaled by lengths too. For the edge (0,0) to (10,0) and the point (5, 0.0003) it is 0.003,
    // within 0.0004 * (10 + 5) = 0.006.
    if (std::fabs(qy * dx - qx * dy) <= t * (std::sqrt(dx * dx + dy * dy) + std::sqrt(qx * qx + qy * qy)))
      return true;
  }
  // Crossings of the ray towards +X.
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i == 0 ? n - 1 : i - 1;
    const double ax = c.x[i], ay = c.y[i], bx = c.x[j], by = c.y[j];
    const double lhs = (py - ay) * (bx - ax), rhs = (px - ax) * (by - ay);
    // One end of the edge counts and the other does not, so a ray through a shared vertex is not
    // counted twice, and horizontal edges never count. In the square (0,0) to (10,10) the point
    // (5,5) meets only the right edge, one toggle, so it is inside.
    if ((ay <= py && py < by && lhs > rhs) || (by <= py && py < ay && lhs < rhs)) inside = !inside;
  }
  if (!inside) return false;
  // Holes: the polyline sub-representations.
  if (CGeometricRepresentationCollection* subs = get_GeometricSubRepresentations())
    for (CGeometricRepresentationItemImpl* sub : subs->items())
      if (sub->kind() == kPolyline)
        if (static_cast<const CPolylineImpl*>(static_cast<CPolyline*>(sub))->containsPoint(point)) return false;
  return true;
}

// Only the first two vertices form the segment, yet three are required. Z is ignored. If the angle
// at an end is 90 degrees or more, that end is nearest; otherwise the foot of the perpendicular is
// used.
double CPolylineImpl::distanceToFirstSegment(const CCartesianPointImpl* point) const {
  constexpr double kNone = 10000;
  constexpr double t = kTolerance;
  static const double kHalfPi = std::numbers::pi * 0.5;
  if (point == nullptr || vertices_ == nullptr || vertices_->size() < 3) return kNone;
  const CCartesianPointImpl* a = (*vertices_)[0];
  const CCartesianPointImpl* b = (*vertices_)[1];
  if (a == nullptr || b == nullptr) return kNone;
  const double abx = b->x() - a->x(), aby = b->y() - a->y();
  if (std::fabs(abx) < t && std::fabs(aby) < t) return kNone;
  const double px = point->x(), py = point->y();
  if (std::fabs(px - a->x()) <= t && std::fabs(py - a->y()) <= t) return 0;
  if (std::fabs(px - b->x()) <= t && std::fabs(py - b->y()) <= t) return 0;
  auto angle = [](double ux, double uy, double vx, double vy, bool& ok) {
    const double lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    ok = lengths != 0;
    if (!ok) return 0.0;
    const double c = (ux * vx + uy * vy) / lengths;
    // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN; the limits
    // return the exact angle instead.
    if (c <= -1) return std::numbers::pi;
    if (c >= 1) return 0.0;
    return std::acos(c);
  };
  const double apx = px - a->x(), apy = py - a->y();
  const double bpx = px - b->x(), bpy = py - b->y();
  bool ok = true;
  const double atA = angle(abx, aby, apx, apy, ok);
  if (!ok) return kNone;
  const double atB = angle(-abx, -aby, bpx, bpy, ok);
  if (!ok) return kNone;
  // For the segment (0,0) to (10,0) and the point (13,4) the angle at b is obtuse, since its
  // cosine is -30/50, so the result is the distance to b, 5.
  if (atA >= kHalfPi) return std::sqrt(apx * apx + apy * apy);
  if (atB >= kHalfPi) return std::sqrt(bpx * bpx + bpy * bpy);
  const double ab2 = abx * abx + aby * aby;
  if (ab2 <= 0.0008 * 2 * std::sqrt(ab2)) return kNone;
  // s is the position of the foot along the segment, 0 at a and 1 at b. For (0,0) to (10,0) and
  // the point (4,3) it is 40/100 = 0.4, the foot is (4,0) and the distance 3.
  const double s = (apx * abx + apy * aby) / ab2;
  const double fx = a->x() + s * abx, fy = a->y() + s * aby;
  return std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy));
}

HRESULT CPolyline::makeParts() {
  if (HRESULT h = points_.Create(); FAILED(h)) return h;
  // The Impl base borrows the list that points_ owns, so the calculations can read it without
  // knowing the COM class.
  set_Vertices(points_.get());
  return S_OK;
}

// The borrowed pointer goes first so that it never outlives the list. A client may still hold the
// list from get_CartesianPoints, so takeAll empties it before the vertices are released.
void CPolyline::releaseParts() {
  set_Vertices(nullptr);
  if (points_)
    for (CCartesianPointImpl* p : points_->takeAll()) ReleaseCom(static_cast<CCartesianPoint*>(p));
  points_.reset();
}

CCartesianPoint* CPolyline::appendPoint() {
  CCartesianPoint* p = NewHeld<CCartesianPoint>();
  if (p != nullptr) {
    points_->push_back(p);
    // push_back goes straight to the list, past set_Vertices, so the coordinate cache must be
    // marked stale here.
    verticesChanged();
  }
  return p;
}

zel::CXmlHandler* CPolyline::readPart(const zel::StartElementEvent& event) {
  if (getString(event) != "CARTESIANPOINT"sv) return nullptr;
  CCartesianPoint* p = nullptr;
  {
    CIdFromElement fromElement;
    p = appendPoint();
  }
  // The tag is known but there is no point to fill, so the null handler is returned; a null
  // pointer would mean that the tag is not a part of the polyline.
  if (p == nullptr) return &zel::gNullHandler;
  p->readIdAttribute(event);
  return p;
}

bool CPolyline::writeParts(std::ostream& out, int depth) {
  for (CCartesianPointImpl* p : points_->items())
    if (!static_cast<CCartesianPoint*>(p)->streamElement(out, "CARTESIANPOINT", depth)) return false;
  return true;
}

HRESULT CPolyline::NewCartesianPoint(IZelCartesianPoint** pVal) {
  return Guard("NewCartesianPoint", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CCartesianPoint* p = appendPoint();
    if (p == nullptr) return E_OUTOFMEMORY;
    return HandOut(p, pVal);
  });
}

// Finds the vertex by GlobalId and not by pointer, so the argument need not be the polyline's own
// object. A null argument, an unreadable id and an id without a vertex all give S_OK with false.
HRESULT CPolyline::DeleteCartesianPoint(IZelCartesianPoint* CartesianPoint, VARIANT* pVal) {
  return Guard("DeleteCartesianPoint", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, false);
    if (CartesianPoint == nullptr) return S_OK;
    BSTR id = nullptr;
    if (FAILED(CartesianPoint->get_GlobalId(&id))) return S_OK;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    CCartesianPointImpl* vertex = points_->withGlobalId(text);
    if (vertex == nullptr) return S_OK;
    points_->remove(vertex);
    verticesChanged();
    // This gives back the list's reference and comes last, since the vertex may be destroyed by
    // it. A client that still holds the point keeps it alive, but it is no longer part of the
    // outline.
    ReleaseCom(static_cast<CCartesianPoint*>(vertex));
    SetBool(pVal, true);
    return S_OK;
  });
}

HRESULT CPolyline::NewCartesianPointEx(VARIANT vX, VARIANT vY, VARIANT vZ, IZelCartesianPoint** pVal) {
  return Guard("NewCartesianPointEx", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const VARIANT* args[] = {&vX, &vY, &vZ};
    const char* reasons[] = {"error getting X-Type", "error getting Y-Type", "error getting Z-Type"};
    VARIANT converted[3];
    // All three values are converted before a point is made, so a bad argument returns its error
    // and leaves the vertex list unchanged.
    for (int i = 0; i < 3; ++i) {
      VariantInit(&converted[i]);
      if (HRESULT h = VariantChangeType(&converted[i], args[i], 0, VT_R8); FAILED(h)) {
        LogLine(kLevelError, "NewCartesianPointEx", reasons[i]);
        return h;
      }
    }
    CCartesianPoint* p = appendPoint();
    if (p == nullptr) return E_OUTOFMEMORY;
    p->put_XCoor(converted[0]);
    p->put_YCoor(converted[1]);
    p->put_ZCoor(converted[2]);
    return HandOut(p, pVal);
  });
}

HRESULT CPolyline::get_Area(VARIANT* pVal) {
  return Guard("get_Area", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    values::R8::Put(pVal, area());
    return S_OK;
  });
}

// Stores an area that overrides the computed one; putting 0 makes get_Area compute from the
// vertices again.
HRESULT CPolyline::put_Area(VARIANT newVal) {
  return Guard("put_Area", [&] {
    return values::PutVariant<values::R8>(this, "put_Area", value_Area(), newVal, Setter::Plain, 0, 0);
  });
}

CPolyline* CPolyline::clone(CPolylineImpl& source) {
  CPolyline* p = NewHeld<CPolyline>();
  if (p == nullptr) return nullptr;
  p->copyFrom(source);
  if (source.vertices() != nullptr)
    for (CCartesianPointImpl* vertex : source.vertices()->items())
      if (CCartesianPoint* copy = CCartesianPoint::clone(*vertex)) p->points_->push_back(copy);
  // The copies were pushed directly into the list, so one call after the loop covers them all.
  p->verticesChanged();
  CopyGeometricSubRepresentations(source, *p);
  return p;
}

// ------------------------------------------------------------ extruded area solids
bool CExtrudedAreaSolidImpl::getExtents(double& dx, double& dy, double& dz) const {
  dx = dy = dz = 0;
  return profile_ != nullptr && profile_->getExtents(dx, dy, dz);
}

void CExtrudedAreaSolidImpl::set_Nesting(int nesting) {
  // The base renumbers the sub-representations; the profile is not in that list and needs its own
  // call.
  CGeometricRepresentationItemImpl::set_Nesting(nesting);
  if (profile_ != nullptr) profile_->set_Nesting(nesting + 1);
}

void CExtrudedAreaSolid::adoptProfile(CPolyline* profile) {
  profileCom_.Adopt(profile);
  // profile_ borrows the object that profileCom_ owns. Setting one without the other would leave
  // the calculations on the old profile, possibly after it was destroyed.
  profile_ = profile;
  if (profile_ != nullptr) profile_->set_Nesting(nesting() + 1);
}

HRESULT CExtrudedAreaSolid::makeParts() {
  if (HRESULT h = profileCom_.Create(); FAILED(h)) return h;
  profile_ = profileCom_.get();
  profile_->set_Nesting(nesting() + 1);
  return direction_.Create();
}

void CExtrudedAreaSolid::releaseParts() {
  profile_ = nullptr;
  profileCom_.reset();
  direction_.reset();
}

zel::CXmlHandler* CExtrudedAreaSolid::readPart(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "PROFILEDEFINITION"sv) {
    zel::CXmlHandler* h = ReadOwnedPart(profileCom_, event);
    // Reading works on the owning holder, which may then contain another object, so the borrowed
    // pointer and the nesting level are set again.
    profile_ = profileCom_.get();
    if (profile_ != nullptr) profile_->set_Nesting(nesting() + 1);
    return h;
  }
  if (tag == "DIRECTION"sv) return ReadOwnedPart(direction_, event);
  return nullptr;
}

// A missing part is skipped and does not count as a failure. The profile is written before the
// direction, and a failed profile keeps the direction from being written.
bool CExtrudedAreaSolid::writeParts(std::ostream& out, int depth) {
  return (!profileCom_ || profileCom_->streamElement(out, "PROFILEDEFINITION", depth)) &&
         (!direction_ || direction_->streamElement(out, "DIRECTION", depth));
}

HRESULT CExtrudedAreaSolid::get_Area(VARIANT* pVal) {
  return Guard("get_Area", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    // This is the profile's area with its rules: a stored value first, otherwise the signed
    // computed one. It is not multiplied by Height.
    values::R8::Put(pVal, profile_ ? profile_->area() : 0.0);
    return S_OK;
  });
}

CExtrudedAreaSolid* CExtrudedAreaSolid::clone(CExtrudedAreaSolidImpl& source) {
  CExtrudedAreaSolid* p = NewHeld<CExtrudedAreaSolid>();
  if (p == nullptr) return nullptr;
  p->copyFrom(source);
  if (auto* solid = dynamic_cast<CExtrudedAreaSolid*>(&source)) {
    if (solid->profileDefinition())
      if (CPolyline* copy = CPolyline::clone(*solid->profileDefinition())) p->adoptProfile(copy);
    if (solid->direction())
      if (CDirection* copy = CDirection::clone(*solid->direction())) p->direction_.Adopt(copy);
  }
  CopyGeometricSubRepresentations(source, *p);
  return p;
}

// ------------------------------------------------------------ simple solids
CSimpleSolid* CSimpleSolid::clone(CSimpleSolidImpl& source) {
  CSimpleSolid* p = NewHeld<CSimpleSolid>();
  if (p == nullptr) return nullptr;
  p->copyValues(source);
  p->value_IsSubstracted() = source.value_IsSubstracted().get();
  // Description belongs to the root and is missing from the solid's own value list, so it needs
  // its own copy.
  p->set_Description(source.get_Description().get());
  CopyGeometricSubRepresentations(source, *p);
  return p;
}

// ------------------------------------------------------------ placements
HRESULT CPlacement::FinalConstruct() {
  if (HRESULT h = location_.Create(); FAILED(h)) return h;
  if (HRESULT h = xRef_.Create(); FAILED(h)) return h;
  return yRef_.Create();
}

void CPlacement::FinalRelease() {
  location_.reset();
  xRef_.reset();
  yRef_.reset();
}

zel::CXmlHandler* CPlacement::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "LOCATION"sv) return ReadOwnedPart(location_, event);
  if (tag == "XREFDIRECTION"sv) return ReadOwnedPart(xRef_, event);
  if (tag == "YREFDIRECTION"sv) return ReadOwnedPart(yRef_, event);
  // Tags other than the three parts go to the base, which reads the placement's own values and
  // swallows the rest.
  return CPlacementImpl::startElement(event);
}

bool CPlacement::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CPlacementImpl::streamElement(out, tag, depth) && location_->streamElement(out, "LOCATION", depth + 1) &&
           xRef_->streamElement(out, "XREFDIRECTION", depth + 1) &&
           yRef_->streamElement(out, "YREFDIRECTION", depth + 1);
  });
}

CPlacement* CPlacement::clone(CPlacementImpl& source) {
  CPlacement* p = NewHeld<CPlacement>();
  if (p == nullptr) return nullptr;
  p->copyFrom(source);
  if (auto* placement = dynamic_cast<CPlacement*>(&source)) {
    if (CCartesianPoint* copy = CCartesianPoint::clone(*placement->location())) p->location_.Adopt(copy);
    if (CDirection* copy = CDirection::clone(*placement->xRefDirection())) p->xRef_.Adopt(copy);
    if (CDirection* copy = CDirection::clone(*placement->yRefDirection())) p->yRef_.Adopt(copy);
  }
  return p;
}

// Turns the space's outline clockwise by the north angle, takes the smallest X and Y, adds (X, Y),
// turns the result back and makes it relative to the space's location. With north 90, location
// (2,1), a 4 by 3 profile from (0,0) and (X, Y) = (1,1), the turned minimum is (1,-6), the target
// (2,-5), turned back (5,2), and the stored location (3,1).
bool CPlacement::calcTransformationStandard(double X, double Y, double ScaleX, double ScaleY, double Angle,
                                            CProductImpl* space) {
  static const double kHalfPi = std::numbers::pi * 0.5;
  static const double kDegreesPerRadian = 180 / std::numbers::pi;
  constexpr const char* kMethod = "calcTransformationStandard";
  try {
    if (space == nullptr) {
      LogLine(kLevelWarning, kMethod, "no space given");
      return false;
    }
    auto* spacePlacement = dynamic_cast<CPlacement*>(space->get_Placement());
    if (spacePlacement == nullptr) {
      LogLine(kLevelWarning, kMethod, "no placement given");
      return false;
    }
    CGeometricRepresentationItemImpl* representation = space->get_GeometricRepresentation();
    if (representation == nullptr) {
      Unexpected(kMethod);
      return false;
    }
    if (representation->kind() != kExtrudedAreaSolid) {
      LogLine(kLevelWarning, kMethod, "GeometricRepresentation is no ExtrudedAreaSolid");
      return false;
    }
    auto* building = dynamic_cast<CBuilding*>(space->get_Owner());
    if (building == nullptr || building->site() == nullptr || building->location() == nullptr) {
      Unexpected(kMethod);
      return false;
    }
    const CPolylineImpl* profile = static_cast<CExtrudedAreaSolid*>(representation)->profile();
    if (profile == nullptr || profile->vertices() == nullptr || profile->vertices()->empty()) {
      LogLine(kLevelWarning, kMethod, "profile has no vertices");
      return false;
    }
    const double rho = building->site()->trueNorth() / kDegreesPerRadian;
    const double ox = building->location()->longitude();
    const double oy = building->location()->latitude();
    const CCartesianPointImpl& l = *spacePlacement->location();

    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    for (const CCartesianPointImpl* q : profile->vertices()->items()) {
      const double px = R6(l.x() + q->x()), py = R6(l.y() + q->y());
      const double r = R6(std::sqrt(py * py + px * px));
      double phi = 0;
      if (r > 0) {
        // acos yields only 0 to 180 degrees, so the sign of py selects the lower half. The clamp
        // is needed because px and r are rounded separately and their ratio can pass 1. A point at
        // the origin has no direction and keeps 0.
        phi = std::acos(std::clamp(px / r, -1.0, 1.0));
        if (py < 0) phi = -phi;
      }
      const double turned = phi - rho;
      const double x = R6(r * std::cos(turned) + ox), y = R6(r * std::sin(turned) + oy);
      if (x < minX) minX = x;
      if (y < minY) minY = y;
    }
    // The building's offsets ox and oy, added to each corner above, are taken out again here, so u
    // and v are measured from the origin of the turned outline.
    const double u = minX + X - ox, v = minY + Y - oy;
    const bool uZero = ValuesEqual(u, 0), vZero = ValuesEqual(v, 0);
    int quadrant = 0;
    if (u >= 0 && v > 0)
      quadrant = 1;
    else if (u < 0 && v >= 0)
      quadrant = 2;
    else if (u <= 0 && v < 0)
      quadrant = 3;
    else if (u > 0 && v <= 0)
      quadrant = 4;
    double alpha = uZero ? kHalfPi + rho : std::atan(v / u) + rho;
    // atan covers only -90 to 90 degrees, so targets with negative u need half a turn more: u =
    // -1, v = 1 gives -45 + 180 = 135 degrees before the north angle.
    if (quadrant == 2 || quadrant == 3) alpha += std::numbers::pi;
    double d = 0;
    if (uZero)
      d = std::fabs(v);
    else if (vZero)
      d = std::fabs(u);
    else
      d = std::fabs(u / std::cos(alpha - rho));

    // The first write to the placement: the checks and the search for the minimum are done, so
    // their early returns leave the old values. Z of the location is not touched.
    CCartesianPoint& location = *location_.get();
    location.value_XCoor() = R6(d * std::cos(alpha) - l.x());
    location.value_YCoor() = R6(d * std::sin(alpha) - l.y());
    const double theta = Angle / kDegreesPerRadian;
    // The scale factors are stored as the lengths of the two directions, with Y a quarter turn
    // ahead of X. Angle 90 with scales 2 and 1 gives about (0, 2, 0) and (-1, 0, 0).
    xRef_->set(ScaleX * std::cos(theta), ScaleX * std::sin(theta), 0);
    yRef_->set(ScaleY * std::cos(theta + kHalfPi), ScaleY * std::sin(theta + kHalfPi), 0);
    return true;
  } catch (...) {
    Unexpected(kMethod);
    return false;
  }
}

}  // namespace quadrel
